// A launchd job made from a property list a user's process can write (a plist of
// ~/Library/LaunchAgents): its keys, calendar schedules, description and archive.

#include "ScratchRoot.h"

#include "Helper/LDLaunchCtl/LDLaunchJob.h"
#include "Platform/Values/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::scratchRoot();
    const auto plist = platform::parsePropertyList(platform::Data(data, data + size));
    if (!plist || !plist->asDictionary())
        return 0;
    const LDLaunchJob job = LDLaunchJob::jobFromDictionary(*plist->asDictionary(), LDLaunchDomain::userLaunchAgent);
#define LD_READ_KEY(name, kind) (void)job.name();
    LD_LAUNCH_JOB_KEYS(LD_READ_KEY)
#undef LD_READ_KEY
    for (const auto& schedule : job.StartCalendarIntervalArray())
        (void)schedule.description();
    (void)job.executablePath();
    (void)job.description();
    (void)LDLaunchJob::initWithCoder(job.encodeWithCoder()).dictionary();
    return 0;
}
