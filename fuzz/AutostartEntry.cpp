// The freedesktop autostart entry a user's process can write: each launch reads
// the desktop's off switches from the entry there and writes the entry anew.

#include "ScratchRoot.h"

#include "Platform/LoginItems/AutostartEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::scratchRoot();
    fuzzing::writeInput(platform::loginSessionEntryPath(), data, size);
    // A tool only root can change, as the installed agent's copy is.
    if (!platform::writeLoginSessionEntry("/bin/true"))
        std::abort();
    return 0;
}
