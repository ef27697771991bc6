// The fields of a signature record as the definitions database stores them: an
// enciphered column deciphered (and a folder text expanded), a stored number read,
// and a text enciphered as the database build does read back the same.

#include "Detection/DatabaseManagerReader.h"
#include "Detection/FieldCipher.h"
#include "Detection/TextValues.h"
#include "Platform/Values/Utf8.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const auto field = decipherField(data, static_cast<int>(size)))
        (void)expandFolderText(*field, "joe");
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)parseInteger(text);
    (void)parseDouble(text);
    if (platform::isUtf8(text)) {
        const Bytes stored = encipherField(text);
        if (decipherField(stored.data(), static_cast<int>(stored.size())) != text)
            std::abort();
    }
    return 0;
}
