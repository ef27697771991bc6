// A settings file of the user's: its values read, and one setting written over
// it as the programs write theirs, which must then read back.

#include "ScratchRoot.h"

#include "Platform/Defaults/UserDefaults.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzzing::scratchRoot() / "Preferences/com.example.settings.plist";
    std::filesystem::remove(path.string() + ".corrupt");
    fuzzing::writeInput(path, data, size);
    platform::UserDefaults defaults(path.string());
    (void)defaults.dictionaryRepresentation();
    (void)defaults.real("ScanCount");
    if (!defaults.setInteger("Launches", 7) || platform::UserDefaults(path.string()).integer("Launches") != 7)
        std::abort();
    return 0;
}
