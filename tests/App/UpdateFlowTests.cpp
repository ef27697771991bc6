#include "AppShellTest.h"
#include "DesktopSession.h"

#include "App/AppDelegate.h"
#include "Foundation/Settings.h"
#include "Platform/Authorization/AuthorizationAgent.h"
#include "Platform/Tools/ToolProcess.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Values/PropertyList.h"
#include "RealUser.h"
#include "StandInPkexec.h"
#include "TestAnew.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The application's updater is set up once a process, and an installed update ends
// the application: each flow runs in a process of its own.
using UpdateFlow = AppShellTest;

// Runs "sleep" of the relaunch shell as a stub that marks the relaunch, while it lives.
class RelaunchMark {
public:
    explicit RelaunchMark(const fs::path& stubs) : mark_(stubs / "relaunched"), pathBefore_(std::getenv("PATH"))
    {
        testsupport::plantFile(stubs / "sleep", "#!/bin/sh\ntouch '" + mark_.string() + "'\n");
        fs::permissions(stubs / "sleep", fs::perms(0755));
        ::setenv("PATH", (stubs.string() + ":" + pathBefore_).c_str(), 1);
    }
    RelaunchMark(const RelaunchMark&) = delete;
    RelaunchMark& operator=(const RelaunchMark&) = delete;
    ~RelaunchMark() { ::setenv("PATH", pathBefore_.c_str(), 1); }

    bool relaunched() const
    {
        std::this_thread::sleep_for(500ms); // a relaunch shell would have run its first step by now
        return fs::exists(mark_);
    }

private:
    fs::path mark_;
    std::string pathBefore_;
};

TEST_F(UpdateFlow, AutomaticInstallDownloadsTheNewReleaseAndSchedulesTheRelaunch)
{
    if (!testsupport::inProcessOfItsOwn())
        return;
    publishSmallRelease();
    AppDelegate& delegate = AppDelegate::shared();
    delegate.setUpUpdates();
    ASSERT_TRUE(delegate.updater);
    EXPECT_FALSE(delegate.updater->automaticallyChecksForUpdates());
    testing::internal::CaptureStdout();
    delegate.autoInstallUpdates();
    EXPECT_EQ(delegate.updater->delegate(), &delegate);
    ASSERT_TRUE(waitUntil([&] { return !delegate.updater->downloadedBundlePath().empty(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "download hoga\ndownload hua\n");
    EXPECT_TRUE(delegate.updater->installUpdatesIfAvailable());
    EXPECT_EQ(platform::Bundle(bundle.string()).objectForInfoDictionaryKey("CFBundleVersion")->asText()[0], std::string("2.0"));
}

// A downloaded release that fails to install is said in one line and ends nothing: no
// relaunch is started.
TEST_F(UpdateFlow, AFailedInstallStartsNoRelaunch)
{
    if (!testsupport::inProcessOfItsOwn())
        return;
    publishSmallRelease();
    AppDelegate& delegate = AppDelegate::shared();
    delegate.setUpUpdates();
    delegate.autoInstallUpdates();
    ASSERT_TRUE(waitUntil([&] { return !delegate.updater->downloadedBundlePath().empty(); }));
    const fs::path release = delegate.updater->downloadedBundlePath();
    fs::remove(platform::Bundle(release.string()).executablePath()); // no sound bundle any more
    const RelaunchMark relaunch(testsupport::platformRootFolder() / "stubs");

    testing::internal::CaptureStdout();
    delegate.callTerminate();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "The update was not installed: its executable is missing, a link or not executable.\n");
    EXPECT_FALSE(relaunch.relaunched());
    EXPECT_NE(*platform::Bundle(bundle.string()).objectForInfoDictionaryKey("CFBundleVersion")->asText(), "2.0");
}

// On an administrator's installation, run by a real user, the release the launch's
// check downloaded is installed before anything quits. Declined at the dialog, or
// refused by the elevation tool or by the raised install tool, it is said in one line
// and the application goes on running, with no relaunch; a later check of the same
// run neither downloads that release again nor asks again.
TEST_F(UpdateFlow, ADeclinedAdministratorsInstallLeavesTheApplicationRunningAndIsNotAskedAgain)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing a user takes root";
    if (!testsupport::inProcessOfItsOwn())
        return;
    struct Case {
        const char* name;
        platform::AuthorizationAnswer answer;
        std::string elevationTool; // what the stand-in elevation tool does
        std::string said;
    };
    const Case cases[] = {
        {"Cancel on the dialog", platform::AuthorizationAnswer::Cancel, "",
         "an administrator\u2019s rights were not given"},
        {"the password dismissed", platform::AuthorizationAnswer::Grant, "exit 126",
         "the administrator\u2019s password was not given"},
        {"the password refused", platform::AuthorizationAnswer::Grant, "exit 127",
         "the administrator\u2019s password was not accepted"},
        {"the raised tool refuses", platform::AuthorizationAnswer::Grant,
         "echo 'privileged-install: it holds more bytes than an update may' >&2; exit 1",
         "it holds more bytes than an update may"},
    };
    fs::permissions(testsupport::platformRootFolder(), fs::perms(0755)); // others may enter, as "/"
    testsupport::RealUserThread::giveToUser(testsupport::homeFolder());
    const RelaunchMark relaunch(testsupport::platformRootFolder() / "stubs");
    // The relaunch shell would mark it as the user.
    testsupport::RealUserThread::giveToUser(testsupport::platformRootFolder() / "stubs");
    AppDelegate& delegate = AppDelegate::shared();
    delegate.setUpUpdates();
    ASSERT_TRUE(delegate.updater);
    int version = 2;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        publishSmallRelease(std::to_string(version++) + ".0"); // a release of its own for each case
        testsupport::StandInPkexec elevation(each.elevationTool);
        fs::permissions(elevation.path().parent_path(), fs::perms(0755));
        fs::permissions(elevation.path(), fs::perms(0755));
        int asked = 0;
        platform::AuthorizationAgent::setPrompt([&](const platform::AuthorizationRequest&) {
            ++asked;
            return each.answer;
        });
        std::string printed;
        {
            testsupport::RealUserThread user;
            ASSERT_TRUE(user.isSet());
            testing::internal::CaptureStdout();
            delegate.autoInstallUpdates(); // the install comes 5 seconds after the download
            const bool installTried = platform::dispatch::runMainLoopUntil(
                [&] { return asked == 1 && delegate.updater->downloadedArchivePath().empty(); }, 30s);
            delegate.autoInstallUpdates(); // a later check of the same run
            waitUntil([&] { return !delegate.updater->updateInProgress(); });
            printed = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(installTried) << printed;
        }
        platform::AuthorizationAgent::reset();
        EXPECT_EQ(printed, "download hoga\ndownload hua\nThe update was not installed: " + each.said + ".\n");
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(relaunch.relaunched());
    }
    fs::permissions(testsupport::platformRootFolder(), fs::perms::owner_all);
}

TEST_F(UpdateFlow, CheckOnlyFindsTheReleaseWithoutDownloading)
{
    if (!testsupport::inProcessOfItsOwn())
        return;
    publishSmallRelease();
    AppDelegate& delegate = AppDelegate::shared();
    delegate.setUpUpdates();
    delegate.updater->setDelegate(nullptr); // the process's one updater may have one from an earlier check
    delegate.checkForUpdate();
    EXPECT_TRUE(delegate.updater->automaticallyChecksForUpdates());
    EXPECT_EQ(delegate.updater->delegate(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !delegate.updater->updateInProgress(); }));
    ASSERT_TRUE(delegate.updater->foundUpdate());
    EXPECT_TRUE(delegate.updater->downloadedBundlePath().empty());
}

// Whether the process has ended (gone, or a zombie not yet reaped).
bool hasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto state = line.rfind(") ");
    return state == std::string::npos || line.at(state + 2) == 'Z';
}

// An application an administrator installed (root's, in a folder of root's), run by a
// real user on a system with no way to ask for an administrator's rights, with
// automatic updates on: the launch's check says in one line that the release can only
// be installed by an administrator, downloads nothing and never quits for it.
TEST_F(UpdateFlow, AnApplicationNobodyHereCanReplaceNeitherDownloadsNorQuits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing a user takes root";
    publishSmallRelease();
    standardDefaults().setBool(SettingsKey::firstRun, false); // the check comes 5 seconds after launch
    standardDefaults().setBool(SettingsKey::automaticallyUpdateBG, true);
    fs::permissions(testsupport::platformRootFolder(), fs::perms(0755)); // others may enter, as "/"
    testsupport::RealUserThread::giveToUser(testsupport::homeFolder());
    // A copy of its own: work that earlier tests of this process left queued acts on the main bundle.
    const fs::path installed = testsupport::underRoot("/Applications/Installed By An Administrator.app");
    fs::copy(bundle, installed, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path log = testsupport::homeFolder() / "application.log";
    auto application = platform::ToolProcess::launch(
        "/bin/sh",
        {"-c",
         "exec setpriv --reuid=65534 --regid=65534 --clear-groups env PLATFORM_USER=\"$2\" "
         "BG_TEST_ELEVATION_TOOL=\"$3\" BG_NETWORK_REACHABLE=0 \"$0\" > \"$1\" 2>&1",
         (installed / "Contents/MacOS/Bastion Guardpoint").string(), log.string(), platform::userName(),
         (testsupport::platformRootFolder() / "no-pkexec").string()},
        platform::ToolProcess::Capture::Nothing);
    ASSERT_TRUE(application);
    const std::string line = "Version 2.0 can only be installed by an administrator.\n";
    const bool said = platform::dispatch::runMainLoopUntil(
        [&] { return testsupport::readFileText(log).find(line) != std::string::npos; }, 30s);
    // A downloaded release would have ended it 5 seconds later.
    const bool ended = platform::dispatch::runMainLoopUntil([&] { return hasEnded(application->pid()); }, 8s);
    ::kill(application->pid(), SIGKILL);
    application->waitForExit();
    testsupport::endSessionProcesses(); // the agent it started, as the user
    fs::permissions(testsupport::platformRootFolder(), fs::perms::owner_all);
    const std::string printed = testsupport::readFileText(log);
    EXPECT_TRUE(said) << printed;
    EXPECT_FALSE(ended) << printed;
    EXPECT_EQ(printed.find("download"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(line), printed.rfind(line)) << "one check: " << printed;
}

// The relaunch command hands the bundle's path to "open" as one argument, whatever it
// holds, once the application's instance lock is free.
TEST_F(UpdateFlow, RelaunchPassesTheBundlePathUntouched)
{
    const fs::path stubs = testsupport::platformRootFolder() / "stubs";
    fs::create_directories(stubs);
    const fs::path opened = stubs / "opened";
    std::ofstream(stubs / "open") << "#!/bin/sh\nprintf '%s' \"$*\" > '" << opened.string() << "'\n";
    std::ofstream(stubs / "sleep") << "#!/bin/sh\nexit 0\n";
    for (const char* stub : {"open", "sleep"})
        fs::permissions(stubs / stub, fs::perms::owner_all);
    const std::string path = testsupport::platformRootFolder().string() + "/Odd \"$(touch pwned)\" `x`; $HOME.app";
    const std::string lock = testsupport::platformRootFolder().string() + "/Odd $(touch pwned).lock";

    const std::vector<std::string> arguments = relaunchArguments(path, lock);
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[1], "sleep 4; flock -w 60 \"$2\" true; open \"$1\"");
    ::setenv("PATH", (stubs.string() + ":" + std::getenv("PATH")).c_str(), 1);
    auto shell = platform::ToolProcess::launch("/bin/sh", arguments, platform::ToolProcess::Capture::Nothing);
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->waitForExit(), 0);
    EXPECT_EQ(testsupport::readFileText(opened), path);
    EXPECT_FALSE(fs::exists("pwned"));
}

// How a session ends the application: a signal to it, or its display going away.
struct SessionEnd {
    const char* name;
    int signalNumber;  // sent to the application; 0: the display server is ended instead
    int expectedExit;  // Qt ends a program that lost its display with exit status 1
};

void PrintTo(const SessionEnd& end, std::ostream* stream)
{
    *stream << end.name;
}

class SessionEndFlow : public UpdateFlow, public testing::WithParamInterface<SessionEnd> {};

// A logout or a session stop ends the application with SIGTERM or SIGHUP, or takes
// its display away: the release it has downloaded is installed on the way out.
TEST_P(SessionEndFlow, TheDownloadedReleaseIsInstalled)
{
    const SessionEnd& end = GetParam();
    std::optional<platform::ToolProcess> display;
    std::string displayNumber;
    if (end.signalNumber == 0) {
        // A display server of its own, on a free display it names once it is ready.
        display = platform::ToolProcess::launch("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"},
                                                platform::ToolProcess::Capture::Output);
        if (!display)
            GTEST_SKIP() << "no Xvfb";
        display->readOutput([&](std::string_view chunk) {
            displayNumber.append(chunk);
            return displayNumber.find('\n') == std::string::npos;
        });
        displayNumber.erase(displayNumber.find_last_not_of('\n') + 1);
        if (displayNumber.empty()) {
            ::kill(display->pid(), SIGKILL);
            FAIL() << "Xvfb named no display";
        }
    }
    publishSmallRelease();
    standardDefaults().setBool(SettingsKey::firstRun, false); // the release is fetched 5 seconds after launch
    const fs::path log = testsupport::platformRootFolder() / "application.log";
    const std::string platformPlugin = display ? "QT_QPA_PLATFORM=xcb DISPLAY=:" + displayNumber : "";
    auto application = platform::ToolProcess::launch(
        "/bin/sh",
        {"-c", "exec env BG_NETWORK_REACHABLE=0 $2 \"$0\" > \"$1\" 2>&1",
         (bundle / "Contents/MacOS/Bastion Guardpoint").string(), log.string(), platformPlugin},
        platform::ToolProcess::Capture::Nothing);
    ASSERT_TRUE(application);
    // The relaunch it schedules comes 5 seconds after the download: the end is first.
    const bool downloaded = platform::dispatch::runMainLoopUntil(
        [&] { return testsupport::readFileText(log).find("download hua\n") != std::string::npos; }, 30s);
    if (!downloaded)
        ::kill(application->pid(), SIGKILL);
    else if (display)
        ::kill(display->pid(), SIGKILL);
    else
        ::kill(application->pid(), end.signalNumber);
    const int status = application->waitForExit();
    if (display) {
        ::kill(display->pid(), SIGKILL);
        display->waitForExit();
    }
    ASSERT_TRUE(downloaded) << testsupport::readFileText(log);
    EXPECT_EQ(status, end.expectedExit) << testsupport::readFileText(log);
    EXPECT_EQ(*platform::Bundle(bundle.string()).objectForInfoDictionaryKey("CFBundleVersion")->asText(), "2.0");
}

INSTANTIATE_TEST_SUITE_P(UpdateFlow, SessionEndFlow,
                         testing::Values(SessionEnd{"SIGTERM", SIGTERM, 0}, SessionEnd{"SIGHUP", SIGHUP, 0},
                                         SessionEnd{"DisplayGone", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
