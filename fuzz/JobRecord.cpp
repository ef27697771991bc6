// The user's launchd domain keeps its jobs' records in the user's own Library: a
// record read and judged as the supervisor and launchctl judge it, and the same
// bytes read as the domain's disabled overrides.

#include "ScratchRoot.h"

#include "Platform/Launchd/JobRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::scratchRoot();
    using platform::launchd::JobRegistry;
    const JobRegistry registry = JobRegistry::forDomain(platform::LaunchdDomain::User);
    fuzzing::writeInput(registry.folder() / "com.example.job.job", data, size);
    fuzzing::writeInput(registry.folder() / "overrides.plist", data, size);
    if (const auto record = registry.read("com.example.job")) {
        (void)record->isLoadedWithNothingRunning();
        (void)record->lastStartFailedWithNothingRunning();
        (void)record->runningSupervisorExecutable();
    }
    (void)registry.disabledOverride("com.example.job");
    return 0;
}
