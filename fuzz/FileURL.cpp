// A file URL as stored in the login items and the startup records, files of the
// user's: parsed, its path decoded, and that path made a URL again.

#include "Platform/LoginItems/FileURL.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto url = platform::FileURL::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!url)
        return 0;
    (void)url->lastPathComponent();
    (void)url->pathExtension();
    const auto again = platform::FileURL::parse(platform::FileURL::fromPath(url->path()).absoluteString());
    if (!again || again->path() != url->path())
        std::abort();
    return 0;
}
