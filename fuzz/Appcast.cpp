// The update feed as the server sends it: whether it is a feed, its newest
// release, and that release's version against the running one.

#include "Platform/Sparkle/Appcast.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string feed(reinterpret_cast<const char*>(data), size);
    if (!platform::isAppcast(feed))
        return 0;
    const auto newest = platform::newestAppcastItem(feed);
    // Which of two versions is newer does not depend on the order they are asked in.
    if (newest && platform::compareVersions(newest->versionString, "1.0.0") !=
                      -platform::compareVersions("1.0.0", newest->versionString))
        std::abort();
    return 0;
}
