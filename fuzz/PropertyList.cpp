// The property-list reader (XML and binary, told apart by the bytes, with its
// nesting, value and size bounds), and the writer on what it read, as a settings
// store writes back what it loaded.

#include "Platform/Values/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = platform::parsePropertyList(platform::Data(data, data + size));
    if (value) {
        (void)platform::serializePropertyList(*value, platform::PropertyListFormat::Xml);
        (void)platform::serializePropertyList(*value, platform::PropertyListFormat::Binary);
    }
    return 0;
}
