// The agent under floods. A burst of launch-agent plists moved into
// ~/Library/LaunchAgents at once, then one more 1 s later: against the agent
// program (started as launchd starts it), its CPU seconds until it is idle again
// and its peak memory growth; in this process, the time from the last plist's
// move to its alert. And 20,000 files moved into ~/Downloads, then one matching
// rename: the rename's alert latency. The burst size is the argument. And a
// process exchanging a file and a FIFO in ~/Downloads in a loop: the latency of
// a closure posted on the main queue meanwhile, and of a matching rename's alert.
// And 100,000 files made in ~/Documents, by tar into 1,000 folders or one by one
// into one folder: the agent program's CPU seconds beside those of the maker, in
// the same run. And three floods of 20,000 launch-agent plists moved in and
// removed again: the agent program's resident growth after each.
#include "AgentBenchWorld.h"
#include "EntrySwapper.h"
#include "ProcessTime.h"

#include "Agent/AlertNotifications.h"
#include "Agent/AppDelegate.h"
#include "Detection/SharedLists.h"
#include "Foundation/Settings.h"
#include "Foundation/UserPaths.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Reachability/NetworkReachability.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Tools/ToolProcess.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int runs = 5;
constexpr int downloadFloodSize = 20'000;

fs::path home()
{
    return platform::homeDirectory();
}

fs::path userLaunchAgents()
{
    return home() / "Library/LaunchAgents";
}

fs::path staging()
{
    return home() / "Partial";
}

// The root with both protections on.
void prepareRoot()
{
    prepareAgentRoot();
    appGroupDefaults()->setBool(SettingsKey::isStartupProtectionEnabled, true);
    appGroupDefaults()->setBool(SettingsKey::isActiveProtectionEnabled, true);
}

// The same, for an agent run in this process.
void prepareRootForAgentHere()
{
    prepareRoot();
    platform::Bundle::setMainBundlePath(BG_AGENT_BUNDLE);
    platform::forceReachabilityFlags(platform::ReachabilityFlags{});
}

std::string toolPath(const std::string& name)
{
    return platform::hostPath("/Applications") + "/" + name + ".app/Contents/MacOS/" + name;
}

// A small valid launch-agent plist in the staging folder; its path.
fs::path stageLaunchAgent(const std::string& name)
{
    const auto path = staging() / ("com.example." + name + ".plist");
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        << "<key>Label</key><string>com.example." << name << "</string>"
                        << "<key>Program</key><string>" << toolPath(name) << "</string>"
                        << "<key>RunAtLoad</key><true/></dict></plist>\n";
    return path;
}

std::vector<fs::path> stageBurst(std::int64_t size)
{
    std::vector<fs::path> staged;
    for (std::int64_t i = 0; i < size; ++i)
        staged.push_back(stageLaunchAgent("Burst" + std::to_string(i)));
    return staged;
}

void moveInto(const std::vector<fs::path>& staged, const fs::path& folder)
{
    for (const auto& path : staged)
        fs::rename(path, folder / path.filename());
}

void emptyFolder(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double worst(const std::vector<double>& values)
{
    return *std::ranges::max_element(values);
}

void reportMedianAndWorst(benchmark::State& state, const std::string& name, const std::vector<double>& values)
{
    state.counters[name + "_median"] = median(values);
    state.counters[name + "_worst"] = worst(values);
}

// The resident size of another process, in megabytes.
double residentMegabytesOf(pid_t pid)
{
    const auto fields = platform::processStatFields(pid); // field 24 of stat, the resident pages
    if (fields.size() < 22)
        return 0;
    return std::stod(fields[21]) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Samples the process until a whole second passes with less than 20 ms of CPU.
struct IdleWatch {
    pid_t pid;
    double startCpu = cpuSecondsOf(pid);
    double baselineMegabytes = residentMegabytesOf(pid);
    double peakMegabytes = baselineMegabytes;

    // Seconds from `start` until idle (gives up after `limit`).
    double waitUntilIdle(Clock::time_point start, std::chrono::seconds limit)
    {
        double windowCpu = cpuSecondsOf(pid);
        auto windowStart = Clock::now();
        while (Clock::now() - start < limit) {
            std::this_thread::sleep_for(50ms);
            peakMegabytes = std::max(peakMegabytes, residentMegabytesOf(pid));
            if (Clock::now() - windowStart < 1s)
                continue;
            const double cpu = cpuSecondsOf(pid);
            if (cpu - windowCpu < 0.02)
                return std::chrono::duration<double>(windowStart - start).count();
            windowCpu = cpu;
            windowStart = Clock::now();
        }
        return std::chrono::duration<double>(limit).count();
    }
};

// The agent program, started as launchd starts it and idle after its start-up
// and the records load; ended (SIGTERM) with the object.
class IdleAgentProgram {
public:
    IdleAgentProgram()
        : process_(platform::ToolProcess::launch(std::string(BG_AGENT_BUNDLE) + "/Contents/MacOS/ActiveGuardSentinelWarden",
                                                 {}, platform::ToolProcess::Capture::Nothing))
    {
        if (!process_)
            std::abort();
        IdleWatch(pid()).waitUntilIdle(Clock::now(), 30s);
    }
    ~IdleAgentProgram()
    {
        ::kill(pid(), SIGTERM);
        process_->waitForExit();
    }
    IdleAgentProgram(const IdleAgentProgram&) = delete;
    IdleAgentProgram& operator=(const IdleAgentProgram&) = delete;

    pid_t pid() const { return process_->pid(); }

private:
    std::optional<platform::ToolProcess> process_;
};

void BM_LaunchAgentBurstAgentProcess(benchmark::State& state)
{
    prepareRoot();
    ::setenv("BG_NETWORK_REACHABLE", "0", 1);
    std::vector<double> cpu, idle, growth;
    for (auto _ : state) {
        emptyFolder(userLaunchAgents());
        const auto burst = stageBurst(state.range(0));
        const auto last = stageLaunchAgent("Last");
        const IdleAgentProgram agent;
        IdleWatch watch{agent.pid()};
        const auto start = Clock::now();
        moveInto(burst, userLaunchAgents());
        std::this_thread::sleep_for(1s);
        moveInto({last}, userLaunchAgents());
        idle.push_back(watch.waitUntilIdle(start, 1200s));
        cpu.push_back(cpuSecondsOf(agent.pid()) - watch.startCpu);
        growth.push_back(watch.peakMegabytes - watch.baselineMegabytes);
        state.SetIterationTime(idle.back());
    }
    reportMedianAndWorst(state, "agent_cpu_s", cpu);
    reportMedianAndWorst(state, "idle_after_s", idle);
    reportMedianAndWorst(state, "memory_growth_MB", growth);
}
BENCHMARK(BM_LaunchAgentBurstAgentProcess)->Arg(100)->Arg(2000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(runs);

constexpr int floods = 3;

// A flood of launch-agent plists moved into ~/Library/LaunchAgents and removed
// again, three times: the agent program's resident growth over its start after
// each removal. A flood leaves nothing behind when the three stay level.
void BM_LaunchAgentFloodsAgentMemory(benchmark::State& state)
{
    prepareRoot();
    ::setenv("BG_NETWORK_REACHABLE", "0", 1);
    std::vector<std::vector<double>> growth(floods);
    for (auto _ : state) {
        emptyFolder(userLaunchAgents());
        const IdleAgentProgram agent;
        IdleWatch watch{agent.pid()};
        const auto start = Clock::now();
        for (auto& afterFlood : growth) {
            moveInto(stageBurst(state.range(0)), userLaunchAgents());
            watch.waitUntilIdle(Clock::now(), 600s);
            emptyFolder(userLaunchAgents());
            watch.waitUntilIdle(Clock::now(), 600s);
            afterFlood.push_back(residentMegabytesOf(agent.pid()) - watch.baselineMegabytes);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    for (int flood = 0; flood < floods; ++flood)
        reportMedianAndWorst(state, "growth_after_flood" + std::to_string(flood + 1) + "_MB", growth[flood]);
}
BENCHMARK(BM_LaunchAgentFloodsAgentMemory)->Arg(20'000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

constexpr int extractedFolders = 1'000;
constexpr int extractedFilesPerFolder = 100;

double cpuSeconds(const rusage& usage)
{
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waits for the child; the CPU seconds it used.
double cpuSecondsOfChild(pid_t child)
{
    rusage usage{};
    int status = 0;
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return cpuSeconds(usage);
}

// Runs the program named first (found on the PATH) to its successful end: its CPU seconds.
double runTool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        std::abort();
    return cpuSecondsOfChild(child);
}

// An archive of extractedFolders folders of extractedFilesPerFolder small files,
// made once in the staging folder.
const fs::path& extractionArchive()
{
    static const fs::path archive = [] {
        const fs::path tree = staging() / "tree";
        for (int folder = 0; folder < extractedFolders; ++folder) {
            const fs::path made = tree / ("folder" + std::to_string(folder));
            fs::create_directories(made);
            for (int file = 0; file < extractedFilesPerFolder; ++file)
                std::ofstream(made / ("file" + std::to_string(file) + ".txt")) << "x";
        }
        const fs::path made = staging() / "tree.tar";
        runTool({"tar", "-cf", made.string(), "-C", tree.string(), "."});
        fs::remove_all(tree);
        return made;
    }();
    return archive;
}

// tar extracting the archive into `folder`: its CPU seconds.
double extractWithTar(const fs::path& folder)
{
    return runTool({"tar", "-xf", extractionArchive().string(), "-C", folder.string()});
}

// A child process making the files one by one in `folder`: its CPU seconds.
double makeOneByOne(const fs::path& folder)
{
    const std::string into = folder.string() + "/file";
    const pid_t child = ::fork();
    if (child == 0) {
        for (int file = 0; file < extractedFolders * extractedFilesPerFolder; ++file) {
            const int made = ::open((into + std::to_string(file)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (made < 0 || ::write(made, "x", 1) != 1)
                ::_exit(1);
            ::close(made);
        }
        ::_exit(0);
    }
    return cpuSecondsOfChild(child);
}

// Argument 0: tar into 1,000 folders; 1: one by one into one folder.
void BM_DocumentsExtractionCost(benchmark::State& state)
{
    prepareRoot();
    ::setenv("BG_NETWORK_REACHABLE", "0", 1);
    const fs::path documents = home() / "Documents";
    const auto make = state.range(0) == 0 ? extractWithTar : makeOneByOne;
    extractionArchive();
    std::vector<double> agentCpu, makerCpu, ratio;
    for (auto _ : state) {
        emptyFolder(documents);
        const IdleAgentProgram agent;
        IdleWatch watch{agent.pid()};
        const auto start = Clock::now();
        makerCpu.push_back(make(documents));
        watch.waitUntilIdle(start, 600s);
        agentCpu.push_back(cpuSecondsOf(agent.pid()) - watch.startCpu);
        ratio.push_back(agentCpu.back() / makerCpu.back());
        state.SetIterationTime(agentCpu.back());
    }
    reportMedianAndWorst(state, "agent_cpu_s", agentCpu);
    reportMedianAndWorst(state, "maker_cpu_s", makerCpu);
    reportMedianAndWorst(state, "agent_to_maker", ratio);
}
BENCHMARK(BM_DocumentsExtractionCost)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// Pumps the main queue until a "NewStartupItem" names `item`; seconds from `start`.
double secondsUntilAlertNaming(const std::string& item, Clock::time_point start, std::chrono::seconds limit)
{
    std::optional<Clock::time_point> alerted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        AlertNotification::newStartupItem, [&](const platform::Notification& post) {
            if (const auto* named = post.value<std::string>(AlertKey::newStartupItem); named && *named == item)
                alerted = Clock::now();
        });
    platform::dispatch::runMainLoopUntil([&] { return alerted.has_value(); }, limit);
    return std::chrono::duration<double>(alerted.value_or(Clock::now()) - start).count();
}

void BM_LaunchAgentBurstLastAlert(benchmark::State& state)
{
    prepareRootForAgentHere();
    std::vector<double> latency;
    for (auto _ : state) {
        emptyFolder(userLaunchAgents());
        const auto burst = stageBurst(state.range(0));
        const auto last = stageLaunchAgent("Last");
        auto delegate = std::make_unique<AppDelegate>();
        delegate->startAgent();
        platform::dispatch::runMainLoopFor(500ms);
        moveInto(burst, userLaunchAgents());
        platform::dispatch::runMainLoopFor(1s);
        const auto moved = Clock::now();
        moveInto({last}, userLaunchAgents());
        latency.push_back(secondsUntilAlertNaming(fs::path(toolPath("Last")).parent_path().parent_path().parent_path(),
                                                  moved, 1200s));
        delegate.reset();
        state.SetIterationTime(latency.back());
    }
    reportMedianAndWorst(state, "last_alert_s", latency);
}
BENCHMARK(BM_LaunchAgentBurstLastAlert)->Arg(100)->Arg(2000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(runs);

// A matching download staged outside ~/Downloads, and the time of its alert.
struct StagedDownload {
    fs::path partial = staging() / "SnapfyreInstaller.dmg.part";
    fs::path download = home() / "Downloads/SnapfyreInstaller.dmg";
    std::optional<Clock::time_point> alerted;
    platform::ObservationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        AlertNotification::newDownloadedItem, [this](const platform::Notification& post) {
            if (const auto* named = post.value<std::string>(AlertKey::newDownloadedItem); named && *named == download)
                alerted = Clock::now();
        });

    StagedDownload() { std::ofstream(partial) << "installer"; }

    // Renames it in as a browser does; seconds until its alert (60 when none came).
    double secondsUntilAlertAfterRename()
    {
        const auto renamed = Clock::now();
        fs::rename(partial, download);
        platform::dispatch::runMainLoopUntil([&] { return alerted.has_value(); }, 60s);
        return std::chrono::duration<double>(alerted.value_or(Clock::now()) - renamed).count();
    }
};

// The agent run in this process, once its records are loaded.
std::unique_ptr<AppDelegate> startAgentHere()
{
    auto delegate = std::make_unique<AppDelegate>();
    delegate->startAgent();
    platform::dispatch::runMainLoopUntil([] { return !malwareRecords().empty(); }, 10s);
    return delegate;
}

void BM_DownloadFloodRenameAlert(benchmark::State& state)
{
    prepareRootForAgentHere();
    std::vector<double> latency;
    for (auto _ : state) {
        emptyFolder(home() / "Downloads");
        standardDefaults().removeObject(SettingsKey::newDownloadPathsWithNags);
        std::vector<fs::path> flood;
        for (int i = 0; i < downloadFloodSize; ++i) {
            flood.push_back(staging() / ("file" + std::to_string(i) + ".txt"));
            std::ofstream(flood.back()) << "x";
        }
        StagedDownload staged;
        auto delegate = startAgentHere();
        moveInto(flood, home() / "Downloads");
        latency.push_back(staged.secondsUntilAlertAfterRename());
        platform::dispatch::runMainLoopFor(2s); // the flood's matches end before the next run
        delegate.reset();
        state.SetIterationTime(latency.back());
    }
    reportMedianAndWorst(state, "rename_alert_s", latency);
}
BENCHMARK(BM_DownloadFloodRenameAlert)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(runs);

// Seconds until a closure posted on the main queue now has run (the limit when it has not).
double secondsUntilPostedClosureRuns(std::chrono::seconds limit)
{
    const auto posted = Clock::now();
    auto ran = std::make_shared<std::optional<Clock::time_point>>();
    platform::dispatch::asyncMain([ran] { *ran = Clock::now(); });
    platform::dispatch::runMainLoopUntil([&] { return ran->has_value(); }, limit);
    return std::chrono::duration<double>(ran->value_or(Clock::now()) - posted).count();
}

void BM_DownloadSwapperFlood(benchmark::State& state)
{
    prepareRootForAgentHere();
    constexpr int closuresPerRun = 200;
    std::vector<double> closure, alert;
    for (auto _ : state) {
        emptyFolder(home() / "Downloads");
        standardDefaults().removeObject(SettingsKey::newDownloadPathsWithNags);
        std::ofstream(home() / "Downloads/swapped-file.txt") << "text";
        ::mkfifo((home() / "Downloads/swapped-fifo").c_str(), 0600);
        StagedDownload staged;
        auto delegate = startAgentHere();
        {
            const testsupport::EntrySwapper swapper(home() / "Downloads/swapped-file.txt", home() / "Downloads/swapped-fifo");
            platform::dispatch::runMainLoopFor(1s);
            for (int i = 0; i < closuresPerRun; ++i)
                closure.push_back(secondsUntilPostedClosureRuns(60s));
            alert.push_back(staged.secondsUntilAlertAfterRename());
        }
        platform::dispatch::runMainLoopFor(1s);
        delegate.reset();
        state.SetIterationTime(alert.back());
    }
    reportMedianAndWorst(state, "posted_closure_s", closure);
    reportMedianAndWorst(state, "rename_alert_s", alert);
}
BENCHMARK(BM_DownloadSwapperFlood)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(runs);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarksInBenchRoot(argc, argv);
}
