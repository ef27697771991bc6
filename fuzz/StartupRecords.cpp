// The records of the startup items the user switched off, kept in the user's
// settings: each rebuilt as a launch agent and as a login item (the job's plist
// looked up by the stored label, the application behind it resolved), and its
// stored form rebuilt again.

#include "ScratchRoot.h"

#include "Platform/Root/PlatformRoot.h"
#include "Platform/Values/PropertyList.h"
#include "Startup/LaunchAgent.h"
#include "Startup/LoginItem.h"

namespace {

// The job a stored label may name, in the user's launch agents; the global
// launch agents' folder is there and empty.
void plantLaunchAgent()
{
    std::filesystem::create_directories(platform::hostPath("/Library/LaunchAgents"));
    const std::string job = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Label</key><string>com.example.agent</string>
<key>ProgramArguments</key><array><string>/Applications/Example.app/Contents/MacOS/Example</string></array>
<key>RunAtLoad</key><true/></dict></plist>
)";
    fuzzing::writeInput(platform::homeDirectory() + "/Library/LaunchAgents/com.example.agent.plist",
                        reinterpret_cast<const std::uint8_t*>(job.data()), job.size());
}

void rebuild(const platform::Dictionary& record)
{
    (void)LaunchAgent(LaunchAgent(record).record());
    (void)LoginItem(LoginItem(record).record());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool planted = (fuzzing::scratchRoot(), plantLaunchAgent(), true);
    (void)planted;
    const auto plist = platform::parsePropertyList(platform::Data(data, data + size));
    if (!plist || !plist->asArray())
        return 0;
    for (const auto& entry : *plist->asArray())
        if (entry.asDictionary())
            rebuild(*entry.asDictionary());
    return 0;
}
