/*
 * Tests of the service management layer: jobs are submitted with SMJobSubmit, seen through
 * SMJobCopyDictionary, SMCopyAllJobDictionaries and the JobRegistry records their supervisors
 * write, and removed with SMJobRemove. The LaunchdTest fixture supplies waitForPID, processExists,
 * waitUntil and playUnprivilegedProcess. Most tests take a job's process ID and its supervisor's
 * process ID from the registry record, then check processes by ID. Several tests judge whether a
 * supervisor sleeps by comparing its context switch counts across a pause. Credentials, throttle
 * delays and the console user are tested as plain functions with no job started.
 */
#include "Platform/Launchd/ConsoleUser.h"
#include "Platform/Launchd/JobProcess.h"
#include "Platform/Launchd/JobRegistry.h"
#include "Platform/Launchd/ServiceManagement.h"
#include "Platform/Launchd/LaunchdTestFixture.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Workspace/ProcessStat.h"
#include "ProcessStatus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

using platform::Array;
using platform::Dictionary;
using platform::LaunchdDomain;
using platform::Value;

namespace {

// Fixture whose one helper builds the long-running job most tests submit.
class ServiceManagement : public testsupport::LaunchdTest {
protected:

    // The job runs /bin/sleep 30 at load, so its process outlives every wait in these tests and
    // ends only when a removal stops it.
    static Dictionary sleeper(const std::string& label)
    {
        return {{"Label", label}, {"ProgramArguments", Array{"/bin/sleep", "30"}}, {"RunAtLoad", true}};
    }
};

// A null authorization is enough in the User domain. Passing true to SMJobRemove waits for the job
// to end, so the process can be checked right after it returns with no polling.
TEST_F(ServiceManagement, JobRunsAtLoadAndRemovalStopsIt)
{
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    const auto pid = waitForPID(LaunchdDomain::User, "com.example.sleeper");
    ASSERT_TRUE(pid);
    EXPECT_TRUE(processExists(*pid));

    ASSERT_TRUE(platform::SMJobRemove(LaunchdDomain::User, "com.example.sleeper", nullptr, true, nullptr));
    EXPECT_FALSE(processExists(*pid));
    // Once removed, the label is no longer found, so an empty optional comes back.
    EXPECT_FALSE(platform::SMJobCopyDictionary(LaunchdDomain::User, "com.example.sleeper"));
}

// The supervisor rewrites its job's record (atomically) whenever the job starts or
// ends: a reader meanwhile still finds the job loaded.
TEST_F(ServiceManagement, AJobWhoseRecordIsReplacedWhileItIsReadStaysLoaded)
{
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    ASSERT_TRUE(waitForPID(LaunchdDomain::User, "com.example.sleeper"));
    const auto registry = platform::launchd::JobRegistry::forDomain(LaunchdDomain::User);
    // The record read here is the one the thread writes back over and over, so the contents never
    // change; only the replacement itself is under test.
    const auto record = registry.read("com.example.sleeper");
    ASSERT_TRUE(record);
    std::atomic<bool> reading = true;
    std::thread supervisorWrites([&] {
        while (reading)
            (void)registry.write("com.example.sleeper", *record);
    });
    int jobsRead = 0;
    // All 1000 reads must find the job; any read that sees the record missing or cut short lowers
    // the count.
    for (int read = 0; read < 1000; ++read)
        jobsRead += platform::SMJobCopyDictionary(LaunchdDomain::User, "com.example.sleeper").has_value();
    reading = false;
    supervisorWrites.join();
    EXPECT_EQ(jobsRead, 1000);
}

TEST_F(ServiceManagement, RemovalWithoutWaitingUnlistsTheJobAtOnceAndStopsItSoon)
{
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    const auto pid = waitForPID(LaunchdDomain::User, "com.example.sleeper");
    ASSERT_TRUE(pid);

    // With false the call returns before the process has ended, so the job must be unlisted at
    // once while its end is awaited below.
    ASSERT_TRUE(platform::SMJobRemove(LaunchdDomain::User, "com.example.sleeper", nullptr, false, nullptr));
    EXPECT_FALSE(platform::SMJobCopyDictionary(LaunchdDomain::User, "com.example.sleeper"));
    EXPECT_TRUE(platform::SMCopyAllJobDictionaries(LaunchdDomain::User).empty());
    platform::Error again;
    // The label is already gone, so a second removal fails with ESRCH.
    EXPECT_FALSE(platform::SMJobRemove(LaunchdDomain::User, "com.example.sleeper", nullptr, false, &again));
    EXPECT_EQ(again.code, ESRCH);
    EXPECT_TRUE(waitUntil([&] { return !processExists(*pid); }));

    // The same label can be submitted again while the old process may still be ending; the new
    // start must have a different process ID.
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    const auto next = waitForPID(LaunchdDomain::User, "com.example.sleeper");
    ASSERT_TRUE(next);
    EXPECT_NE(*next, *pid);
}

TEST_F(ServiceManagement, SupervisorOfARunningJobSleepsUntilSomethingChanges)
{
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    ASSERT_TRUE(waitForPID(LaunchdDomain::User, "com.example.sleeper"));
    // The supervisor's process ID is optional in the record; it is asserted present before use.
    const auto supervisor =
        platform::launchd::JobRegistry::forDomain(LaunchdDomain::User).read("com.example.sleeper")->supervisorPid;
    ASSERT_TRUE(supervisor);
    // Once settled after starting the job, it is not woken at all while nothing happens.
    auto quietFor = [&](std::chrono::milliseconds span) {
        // Equal counts before and after the pause mean the supervisor was never scheduled during
        // it.
        const auto before = testsupport::contextSwitches(*supervisor);
        std::this_thread::sleep_for(span);
        return testsupport::contextSwitches(*supervisor) == before;
    };
    // First wait for some 100 ms window with no switches, which is when the supervisor has settled
    // after starting the job; only then is the longer 500 ms window demanded.
    EXPECT_TRUE(waitUntil([&] { return quietFor(std::chrono::milliseconds(100)); }));
    EXPECT_TRUE(quietFor(std::chrono::milliseconds(500)));
    ASSERT_TRUE(platform::SMJobRemove(LaunchdDomain::User, "com.example.sleeper", nullptr, true, nullptr));
    // Removing the job also ends its supervisor.
    EXPECT_TRUE(waitUntil([&] { return !processExists(*supervisor); }));
}

// A kept-alive job whose program is missing, with ThrottleInterval 0, is not tried
// again at once: its supervisor sleeps as an idle one does. The idle supervisor is
// not woken by that job, nor by writes of another job's record.
TEST_F(ServiceManagement, AFailingJobDoesNotSpinAndOtherJobsRecordsWakeNoSupervisor)
{
    const auto registry = platform::launchd::JobRegistry::forDomain(LaunchdDomain::User);
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    ASSERT_TRUE(waitForPID(LaunchdDomain::User, "com.example.sleeper"));
    // The program path does not exist and no throttle applies, so without a floor on the restart
    // delay this supervisor would retry in a tight loop.
    const Dictionary failing{{"Label", "com.example.missing"},
                             {"ProgramArguments", Array{testsupport::underRoot("/private/tmp/none").string()}},
                             {"KeepAlive", true},
                             {"ThrottleInterval", 0}};
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, failing, nullptr, nullptr));
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.other"), nullptr, nullptr));
    ASSERT_TRUE(waitForPID(LaunchdDomain::User, "com.example.other"));
    // Both supervisors' process IDs are read after the other job is running, so all three
    // supervisors have started.
    const long long idle = *registry.read("com.example.sleeper")->supervisorPid;
    const long long busy = *registry.read("com.example.missing")->supervisorPid;
    // One sum of both supervisors' switches; any wake of either one changes it.
    const auto switches = [&] { return testsupport::contextSwitches(idle) + testsupport::contextSwitches(busy); };
    long long before = switches();
    // Polls in 100 ms steps; each step stores the latest count in before, which is the baseline
    // for the check after the writes.
    EXPECT_TRUE(waitUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::exchange(before, switches()) == before;
    })) << "both settle";

    const auto other = *registry.read("com.example.other");
    // Twenty writes, each under the registry lock and 50 ms apart, make about one second of
    // another job's record changes.
    for (int write = 0; write < 20; ++write) {
        const auto guard = registry.lock();
        ASSERT_TRUE(registry.write("com.example.other", other));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(switches(), before) << "neither woken in 1 s of another job's writes";
    // 127 << 8 is the wait status of a process that exited with code 127, the code stored when the
    // program could not be run.
    EXPECT_EQ(registry.read("com.example.missing")->lastExitStatus, 127 << 8);
    // The job is kept alive, so its supervisor is still responsible for it and has not finished.
    EXPECT_FALSE(registry.read("com.example.missing")->supervisorFinished);
}

// A supervisor that has ended takes the job with it, whether its PID is gone or,
// after a restart of the machine, names another process: the job is not listed,
// and submitting it again starts it anew.
TEST_F(ServiceManagement, AJobWhoseSupervisorHasEndedIsNotLoadedAndASubmitStartsItAnew)
{
    using platform::launchd::JobRecord;
    const auto registry = platform::launchd::JobRegistry::forDomain(LaunchdDomain::User);
    const std::string label = "com.example.sleeper";
    struct Case {
        std::string name;
        std::function<void(JobRecord&)> afterTheSupervisorIsGone;
    };
    // Three ways a supervisor can be gone; each case edits the record after the kill, and the
    // edited record is written back as if left behind.
    for (const auto& [name, afterTheSupervisorIsGone] : std::vector<Case>{
             {"killed", [](JobRecord&) {}},
             {"its PID now another process's", [](JobRecord& record) { record.supervisorPid = ::getpid(); }},
             {"none recorded, its start having failed",
              [](JobRecord& record) {
                  record.supervisorPid.reset();
                  record.supervisorStartTime.reset();
                  record.pid.reset();
              }},
         }) {
        ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper(label), nullptr, nullptr)) << name;
        const auto pid = waitForPID(LaunchdDomain::User, label);
        ASSERT_TRUE(pid) << name;
        // Both the supervisor and the job are killed, so nothing tidies up the record.
        auto record = *registry.read(label);
        ::kill(static_cast<pid_t>(*record.supervisorPid), SIGKILL);
        ::kill(static_cast<pid_t>(*pid), SIGKILL);
        // runningProcessStartTime gives nothing once no process has that ID, which is when the
        // kill has taken effect.
        ASSERT_TRUE(waitUntil([&] { return !platform::runningProcessStartTime(*record.supervisorPid); })) << name;
        // The second case records the test's own live process ID while keeping the old
        // supervisor's start time, so the recorded ID names a running process that is not the
        // supervisor.
        afterTheSupervisorIsGone(record);
        ASSERT_TRUE(registry.write(label, record));

        EXPECT_FALSE(platform::SMJobCopyDictionary(LaunchdDomain::User, label)) << name;
        EXPECT_TRUE(platform::SMCopyAllJobDictionaries(LaunchdDomain::User).empty()) << name;
        ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper(label), nullptr, nullptr)) << name;
        // The third argument asks for a process ID other than the killed job's, so a stale ID in
        // the record cannot satisfy the wait.
        const auto next = waitForPID(LaunchdDomain::User, label, *pid);
        ASSERT_TRUE(next) << name;
        EXPECT_TRUE(processExists(*next)) << name;
        // Removing the job frees the label for the next case's submit.
        ASSERT_TRUE(platform::SMJobRemove(LaunchdDomain::User, label, nullptr, true, nullptr)) << name;
    }
}

// The supervisor's tool cannot run (not executable, as mid-update): the submit
// fails and says why, nothing stays registered, and the next submit starts the job.
TEST_F(ServiceManagement, ASupervisorThatCannotStartFailsTheSubmitAndLeavesNoRecord)
{
    platform::Error error;
    {
        // The supervisor's tool stays unrunnable only while broken is in scope; the submit after
        // the block runs with it restored.
        const testsupport::UnrunnableSupervisor broken;
        EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, &error));
        EXPECT_THAT(error.localizedDescription, testing::HasSubstr(broken.tool().string()));
    }
    // EACCES is the reason the tool could not be executed.
    EXPECT_EQ(error.code, EACCES);
    // No record means a failed start registers nothing that would block the next submit with
    // EEXIST.
    EXPECT_FALSE(platform::launchd::JobRegistry::forDomain(LaunchdDomain::User).read("com.example.sleeper"));

    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, sleeper("com.example.sleeper"), nullptr, nullptr));
    EXPECT_TRUE(waitForPID(LaunchdDomain::User, "com.example.sleeper"));
}

// A job that ran at load and ended, or whose program cannot run, stays loaded
// once its supervisor is done with it, as launchd keeps it.
TEST_F(ServiceManagement, AJobItsSupervisorIsDoneWithStaysLoaded)
{
    const auto registry = platform::launchd::JobRegistry::forDomain(LaunchdDomain::User);
    for (const auto& [label, program] : {std::pair{"com.example.once-at-load", "/bin/true"},
                                         std::pair{"com.example.cannot-run", "/nonexistent/tool"}}) {
        const Dictionary job{{"Label", label}, {"Program", program}, {"RunAtLoad", true}};
        ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, job, nullptr, nullptr)) << label;
        // A structured binding cannot be captured by name before C++20, so label is copied in by
        // an init-capture. A record with no supervisor process ID means the supervisor has
        // finished with the job.
        ASSERT_TRUE(waitUntil([&registry, label = label] {
            const auto record = registry.read(label);
            return record && !record->supervisorPid;
        })) << label;
        EXPECT_TRUE(platform::SMJobCopyDictionary(LaunchdDomain::User, label)) << label;
        platform::Error error;
        // The job is still loaded, so a second submit of it fails with EEXIST.
        EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::User, job, nullptr, &error)) << label;
        EXPECT_EQ(error.code, EEXIST) << label;
    }
}

// A kept-alive job whose program cannot be started (not there yet, or not
// runnable for one start) stays loaded and is tried again, no sooner than 10 s
// after the failed start whatever its throttle interval, until it runs. Both
// cases wait out the 10 s together.
TEST_F(ServiceManagement, AKeptAliveJobWhoseProgramCannotStartIsTriedAgainUntilItRuns)
{
    namespace fs = std::filesystem;
    const auto registry = platform::launchd::JobRegistry::forDomain(LaunchdDomain::User);
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> breakIt;
    };
    // The first case leaves the program path empty; the second plants a script readable and
    // writable by its owner but not executable.
    const std::vector<Case> cases{
        {"not there yet", [](const fs::path&) {}},
        {"without its run bit",
         [](const fs::path& program) {
             testsupport::plantFile(program, "#!/bin/sh\nexec sleep 30\n");
             fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
         }},
    };
    const auto labelOf = [](std::size_t index) { return "com.example.late" + std::to_string(index); };
    const auto programOf = [](std::size_t index) {
        return testsupport::underRoot("/private/tmp/late-tool" + std::to_string(index));
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& [name, breakIt] = cases[index];
        breakIt(programOf(index));
        // ThrottleInterval is 1, well under the 10 s floor a failed start must wait.
        const Dictionary job{{"Label", labelOf(index)},
                             {"ProgramArguments", Array{programOf(index).string()}},
                             {"KeepAlive", true},
                             {"ThrottleInterval", 1}};
        ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, job, nullptr, nullptr)) << name;
        // lastExitStatus 127 << 8 shows a start was tried and the program could not be run.
        const auto failed = [&] { return registry.read(labelOf(index))->lastExitStatus == 127 << 8; };
        ASSERT_TRUE(waitUntil(failed)) << name;
        EXPECT_FALSE(registry.read(labelOf(index))->supervisorFinished) << name;
        ASSERT_TRUE(platform::SMJobCopyDictionary(LaunchdDomain::User, labelOf(index))) << name;
    }
    // Both programs are made runnable only after both jobs have failed, so the two wait out the
    // floor together.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        testsupport::plantFile(programOf(index), "#!/bin/sh\nexec sleep 30\n");
        fs::permissions(programOf(index), fs::perms::owner_all);
    }
    // The main loop runs 5 s; at that point neither job should have a process ID, proving the 1 s
    // throttle was not used after a failed start.
    platform::dispatch::runMainLoopFor(std::chrono::seconds(5));
    for (std::size_t index = 0; index < cases.size(); ++index)
        EXPECT_FALSE(registry.read(labelOf(index))->pid) << cases[index].name << ": not tried again within 5 s";
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& name = cases[index].name;
        const auto running = [&] { return registry.read(labelOf(index))->pid.has_value(); };
        // Another 10 s of the main loop is allowed, so the retry lands after the 10 s floor but
        // before the limit.
        ASSERT_TRUE(platform::dispatch::runMainLoopUntil(running, std::chrono::seconds(10))) << name << ": tried again";
        EXPECT_TRUE(processExists(*registry.read(labelOf(index))->pid)) << name;
        ASSERT_TRUE(platform::SMJobRemove(LaunchdDomain::User, labelOf(index), nullptr, true, nullptr)) << name;
    }
}

TEST_F(ServiceManagement, KeepAliveStartsTheJobAgainUntilRemoved)
{
    // The shell exits with code 3 after 0.2 s; KeepAlive with no throttle starts it again each
    // time.
    const Dictionary job{{"Label", "com.example.flaky"},
                         {"ProgramArguments", Array{"/bin/sh", "-c", "sleep 0.2; exit 3"}},
                         {"KeepAlive", true},
                         {"ThrottleInterval", 0}};
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, job, nullptr, nullptr));
    const auto first = waitForPID(LaunchdDomain::User, "com.example.flaky");
    ASSERT_TRUE(first);
    // Waiting for a process ID other than the first proves the job was started again.
    const auto second = waitForPID(LaunchdDomain::User, "com.example.flaky", *first);
    ASSERT_TRUE(second);
    // The dictionary reports the exit in wait status form: code 3 becomes 3 << 8.
    EXPECT_EQ(platform::SMJobCopyDictionary(LaunchdDomain::User, "com.example.flaky")->at("LastExitStatus"),
              Value(3 << 8));
    ASSERT_TRUE(platform::SMJobRemove(LaunchdDomain::User, "com.example.flaky", nullptr, true, nullptr));
    EXPECT_FALSE(processExists(*second));
}

TEST_F(ServiceManagement, OneShotRunsToItsEndBeforeSubmitReturnsAndStaysRegistered)
{
    // From here on the test acts as an unprivileged process, so the System domain needs an
    // authorization.
    playUnprivilegedProcess();
    const auto marker = testsupport::underRoot("/private/tmp/one-shot-ran");
    std::filesystem::create_directories(marker.parent_path());
    const Dictionary job{{"Label", "com.example.once"},
                         {"ProgramArguments", Array{"/bin/sh", "-c", "sleep 0.2; touch '" + marker.string() + "'"}},
                         {"RunAtLoad", true},
                         {"LaunchOnlyOnce", true}};
    platform::Error refused;
    // Without an authorization the System domain refuses the submit with EPERM.
    EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::System, job, nullptr, &refused));
    EXPECT_EQ(refused.code, EPERM);

    // The authorization agent is told to grant, so AuthorizationCreate succeeds for the job's
    // label.
    platform::AuthorizationAgent::setPolicy(platform::AuthorizationAnswer::Grant);
    const platform::AuthorizationRights rights{{"com.example.once", "", 0}};
    platform::AuthorizationRef authorization = nullptr;
    ASSERT_EQ(platform::AuthorizationCreate(&rights, nullptr, 3, &authorization), 0);
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::System, job, authorization, nullptr));
    // The marker exists as soon as the submit returns: a LaunchOnlyOnce job at load is run to its
    // end, including the 0.2 s sleep, before the call comes back.
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(platform::SMJobCopyDictionary(LaunchdDomain::System, "com.example.once")->at("LastExitStatus"), Value(0));

    platform::Error duplicate;
    // The one-shot job stays registered, so submitting it again fails with the full EEXIST error.
    EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::System, job, authorization, &duplicate));
    EXPECT_EQ(duplicate, (platform::Error{"CFErrorDomainLaunchd", EEXIST, "File exists"}));
    (void)platform::AuthorizationFree(authorization, 0);
}

TEST_F(ServiceManagement, RefusesBadJobsAndUnknownLabels)
{
    platform::Error error;
    // A job with a label but neither Program nor ProgramArguments has nothing to run and is
    // refused with EINVAL.
    EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::User, {{"Label", "com.example.nothing-to-run"}}, nullptr, &error));
    EXPECT_EQ(error.code, EINVAL);
    // A label with a path separator and dots, a newline, a tab or a DEL character is refused with
    // EINVAL, as each submit is tried in turn.
    for (const char* label : {"../escape", "com.example.two\nlines", "com.example.tab\there", "com.example.del\x7f"}) {
        EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::User, {{"Label", label}, {"Program", "/bin/true"}},
                                           nullptr, &error))
            << label;
        EXPECT_EQ(error.code, EINVAL) << label;
    }
    // None of the refused submits left a job registered.
    EXPECT_TRUE(platform::SMCopyAllJobDictionaries(LaunchdDomain::User).empty());
    EXPECT_FALSE(platform::SMJobRemove(LaunchdDomain::User, "com.example.unknown", nullptr, true, &error));
    EXPECT_EQ(error, (platform::Error{"CFErrorDomainLaunchd", ESRCH, "No such process"}));
}

// Who the job's process becomes, from the plist's names; a name that names nobody is refused.
TEST_F(ServiceManagement, AJobsCredentialsComeFromItsUserNameGroupNameAndInitGroups)
{
    using platform::launchd::JobCredentials;
    // Each case gives the plist keys and the credentials expected; an empty optional means that
    // part of the identity is left as it is.
    struct Case {
        Dictionary names;
        std::optional<uid_t> uid;
        std::optional<gid_t> gid;
        std::optional<std::vector<gid_t>> groups;
    };
    // A UserName alone sets the user's group and its one supplementary group; a GroupName sets the
    // group and the supplementary list to it; a GroupName alone leaves the user unset.
    const std::vector<Case> cases{
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{{"UserName", "nobody"}}, 65534, 65534, std::vector<gid_t>{65534}},
        {{{"UserName", "nobody"}, {"GroupName", "root"}}, 65534, 0, std::vector<gid_t>{0}},
        {{{"UserName", "root"}, {"InitGroups", true}}, 0, 0, std::vector<gid_t>{0}},
        {{{"GroupName", "nogroup"}}, std::nullopt, 65534, std::nullopt},
    };
    for (const auto& [names, uid, gid, groups] : cases) {
        // credentialsOfJob returns the credentials or a message; the message is shown if the
        // assertion fails.
        const auto credentials = platform::launchd::credentialsOfJob(names);
        const auto* taken = std::get_if<JobCredentials>(&credentials);
        ASSERT_TRUE(taken) << std::get<std::string>(credentials);
        EXPECT_EQ(taken->uid, uid);
        EXPECT_EQ(taken->gid, gid);
        EXPECT_EQ(taken->groups, groups);
    }
    // An unknown user or group name fails the submit with EINVAL and an exact message naming the
    // key and the value.
    for (const auto& [key, said] : {std::pair{"UserName", "UserName \"bg-nobody-at-all\" names no user"},
                                    std::pair{"GroupName", "GroupName \"bg-nobody-at-all\" names no group"}}) {
        Dictionary job = sleeper("com.example.unknown-name");
        job[key] = "bg-nobody-at-all";
        platform::Error error;
        EXPECT_FALSE(platform::SMJobSubmit(LaunchdDomain::User, job, nullptr, &error));
        EXPECT_EQ(error, (platform::Error{"CFErrorDomainLaunchd", EINVAL, said}));
    }
    // Neither refused submit registered a job.
    EXPECT_TRUE(platform::SMCopyAllJobDictionaries(LaunchdDomain::User).empty());
}

// In a mount namespace of its own, /etc/group is a copy that adds a group whose member
// list takes 64 KB: the job's GroupName names it.
TEST_F(ServiceManagement, AGroupOfAMemberListLongerThanTheFirstBufferNamesItsGroup)
{
    const auto groupFile = testsupport::platformRootFolder() / "group";
    std::string members;
    // Names member0, member1 and so on, joined by commas, are added until the list reaches 64 KB.
    for (int i = 0; members.size() < (64u << 10); ++i)
        members += (i ? ",member" : "member") + std::to_string(i);
    testsupport::plantFile(groupFile, "root:x:0:\nbg-crowded:x:4242:" + members + "\n");
    // The mount change is made in a forked child so that the test process keeps the real
    // /etc/group.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Marking the root mount private keeps the bind mount from reaching other namespaces; any
        // failure exits with 77, read below as a skip.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(groupFile.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        // The child ends with _exit and reports only by its exit code: 0 when the group resolves
        // to 4242, 1 otherwise.
        const auto credentials = platform::launchd::credentialsOfJob({{"GroupName", "bg-crowded"}});
        const auto* taken = std::get_if<platform::launchd::JobCredentials>(&credentials);
        ::_exit(taken && taken->gid == gid_t{4242} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A throttle of more seconds than a steady clock's time can be ahead by stays a long
// wait (the wait's end wrapped round would restart a failing job at once).
TEST_F(ServiceManagement, AThrottleTooLongForTheClockIsALongWait)
{
    const auto inAYear = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
    // 10 billion seconds is over 300 years; the largest long long is also tried.
    for (const long long seconds : {10'000'000'000LL, std::numeric_limits<long long>::max()}) {
        const Dictionary job{{"ThrottleInterval", seconds}};
        // Both the normal delay and the delay after a failed start must reach past a year from
        // now.
        for (const bool startFailed : {false, true})
            EXPECT_GT(std::chrono::steady_clock::now() + platform::launchd::restartDelay(job, startFailed), inAYear)
                << seconds;
    }
}

TEST_F(ServiceManagement, DomainsAreSeparateAndListedByLabel)
{
    // Submitted as b then a, with no RunAtLoad.
    const Dictionary idle{{"Label", "com.example.b"}, {"Program", "/bin/true"}};
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, idle, nullptr, nullptr));
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, {{"Label", "com.example.a"}, {"Program", "/bin/true"}},
                                      nullptr, nullptr));
    const auto all = platform::SMCopyAllJobDictionaries(LaunchdDomain::User);
    // The listing is ordered by label, so com.example.a comes first although it was submitted
    // second.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(*all[0].find("Label"), Value("com.example.a"));
    EXPECT_EQ(*all[1].find("LastExitStatus"), Value(0));
    // The System domain sees none of the User domain's jobs.
    EXPECT_TRUE(platform::SMCopyAllJobDictionaries(LaunchdDomain::System).empty());
}

TEST_F(ServiceManagement, ConsoleUserIsTheLoginNameUnlessSet)
{
    // With nothing set, the console user is the login name.
    EXPECT_EQ(platform::consoleUser(), platform::userName());
    platform::setConsoleUser("loginwindow");
    EXPECT_EQ(platform::consoleUser(), "loginwindow");
    // Setting an empty optional means no console user at all, which differs from the reset below
    // that returns to the login name.
    platform::setConsoleUser(std::nullopt);
    EXPECT_FALSE(platform::consoleUser());
    platform::resetConsoleUser();
    EXPECT_EQ(platform::consoleUser(), platform::userName());
}

} // namespace
