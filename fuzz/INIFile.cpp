// The definitions index as the update server sends it: the INI file read from
// where it was downloaded, and the version it offers read as a number.

#include "ScratchRoot.h"

#include "Detection/TextValues.h"
#include "Foundation/INIParser.h"

#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzzing::scratchRoot() / "bgx.ini";
    fuzzing::writeInput(path, data, size);
    try {
        const INIParser parser(path.string());
        const auto section = parser.sections().find("act");
        if (section != parser.sections().end())
            if (const auto version = section->second.find("version"); version != section->second.end())
                (void)parseDouble(version->second);
    } catch (const INIParser::Error&) {
    } catch (const std::system_error&) {
    }
    return 0;
}
