/*
 * Tests the agent's startup-item triage: each launch-agent plist that appears in a watched folder,
 * and each login item that appears between polls, raises one newStartupItem alert naming the
 * application it runs. Launch agents are compared against a snapshot taken at start, and the
 * isStartupProtectionEnabled switch gates the comparisons, so changes made while it is false
 * surface on the next pass. Helpers plant plists whose Program lies inside a named .app, and
 * reportedItem reads an alert's item. Later tests drive StartupItemTriage directly with a counting
 * snapshot source, a flooded watcher, hostile entries, and a test clock for the login-item poll.
 */
#include "AgentTest.h"
#include "FloodedWatcher.h"

#include "Agent/AlertNotifications.h"
#include "Agent/StartupItemAlert.h"
#include "Agent/StartupItemTriage.h"
#include "Foundation/Settings.h"
#include "HostileEntries.h"
#include "Controls/HandCursorButton.h"
#include "Platform/Tools/ToolProcess.h"
#include "Platform/Values/PropertyList.h"
#include "Startup/LaunchOnStartup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

namespace fs = std::filesystem;
namespace K = SettingsKey;
using namespace std::chrono_literals;
using testsupport::homeFolder;
using testsupport::underRoot;

namespace {

using StartupItemTriageTest = AgentTest;

// The path an alert is expected to report for `name`. It is built the same way as the plist's
// Program, so the two always agree.
std::string applicationPath(const std::string& name)
{
    return underRoot("/Applications/" + name + ".app").string();
}

// A launch-agent plist whose program lies in the application `name`.
fs::path plantLaunchAgent(const fs::path& folder, const std::string& name)
{
    // File name and Label share com.example.name, so each name gives a distinct item. Program
    // points inside applicationPath(name), and the alert names that application, not the plist.
    const auto path = folder / ("com.example." + name + ".plist");
    const platform::Value plist(platform::Dictionary{
        {"Label", "com.example." + name},
        {"Program", applicationPath(name) + "/Contents/MacOS/" + name},
        {"RunAtLoad", true}});
    // The folder may not exist yet in a fresh home, and writing into a missing folder would fail
    // the check that follows.
    fs::create_directories(folder);
    EXPECT_TRUE(platform::writePropertyListFile(path.string(), plist));
    return path;
}

// Built once from homeFolder() at static initialisation. Tests use it both as the watched folder
// and as the target of moves.
const fs::path userAgents = homeFolder() / "Library/LaunchAgents";

// A bundle of the product's own, wherever the user keeps it.
fs::path plantOwnBundle(const fs::path& bundle, const std::string& identifier)
{
    // Only Contents/MacOS and an Info.plist carrying `identifier` are made. The identifier is all
    // that marks the bundle as the product's own.
    fs::create_directories(bundle / "Contents/MacOS");
    EXPECT_TRUE(platform::writePropertyListFile((bundle / "Contents/Info.plist").string(),
                                                platform::Dictionary{{"CFBundleIdentifier", identifier}}));
    return bundle;
}

std::string reportedItem(const platform::Notification& post)
{
    // Unwraps the string stored under newStartupItem. Every caller passes posts recorded for that
    // notification.
    return *post.value<std::string>(AlertKey::newStartupItem);
}

TEST_F(StartupItemTriageTest, ALaunchAgentWrittenRaisesOneAlertUnlessTheSwitchIsFalse)
{
    // Only an explicit false turns protection off. An absent value, true, and a non-bool string
    // such as "no" all leave alerting on.
    for (const auto& [stored, alerted] : std::vector<std::pair<platform::Value, bool>>{
             {platform::Value(), true}, {true, true}, {"no", true}, {false, false}}) {
        // Each pass runs the fixture's SetUp and TearDown itself, so the stored value, the
        // recorder and the agent start fresh for each case.
        SetUp();
        setSuiteValue(K::isStartupProtectionEnabled, stored);
        widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
        startAgent();
        plantLaunchAgent(userAgents, "Tool");
        if (alerted) {
            ASSERT_TRUE(waitForPosts(alerts, 1));
            // After the first post, the test settles and then counts again, proving that no second
            // alert follows.
            settle();
            ASSERT_EQ(alerts.received().size(), 1u);
            EXPECT_EQ(reportedItem(alerts.received().front()), applicationPath("Tool"));
            EXPECT_EQ(*alerts.received().front().value<std::string>(AlertKey::startupType), "Launch Agent");
        } else {
            // With no alert to wait for, a fixed 500 ms gives a wrong alert time to arrive.
            settle(500ms);
            EXPECT_TRUE(alerts.received().empty());
        }
        TearDown();
    }
}

TEST_F(StartupItemTriageTest, AnItemReplacedByAnotherRaisesNothingAndARemovedItemIsNeverReportedAsNew)
{
    const auto first = plantLaunchAgent(userAgents, "Alpha");
    const auto second = plantLaunchAgent(underRoot("/Library/LaunchDaemons"), "Beta");
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    startAgent();

    // The renamed file still runs Alpha's application, so the set of compared items does not
    // change and no alert is expected.
    fs::rename(first, userAgents / "com.example.Gamma.plist"); // one removed, one added
    settle(500ms);
    EXPECT_TRUE(alerts.received().empty());

    // While the switch is off nothing is compared or refreshed; the next pass sees
    // the daemon gone and two new agents.
    setSuiteValue(K::isStartupProtectionEnabled, false);
    fs::remove(second);
    plantLaunchAgent(underRoot("/Library/LaunchAgents"), "Delta");
    settle();
    setSuiteValue(K::isStartupProtectionEnabled, true);
    // Planting Epsilon with the switch back on triggers a pass against the snapshot from before
    // the switch went off. Delta is new there too, and the removal of Beta raises nothing.
    plantLaunchAgent(userAgents, "Epsilon");
    ASSERT_TRUE(waitForPosts(alerts, 2));
    settle();
    std::set<std::string> reported;
    for (const auto& post : alerts.received())
        reported.insert(reportedItem(post));
    EXPECT_EQ(alerts.received().size(), 2u);
    // Compared as sets because the order of the two alerts is not fixed.
    EXPECT_EQ(reported, (std::set{applicationPath("Delta"), applicationPath("Epsilon")}));
}

// Three plists moved in by one mv: each is alerted, and the alert shows them one
// after another ("1 of 3" to "3 of 3").
// Moves the plists into the user's launch-agent folder with one mv, as a copy from elsewhere does.
void moveIntoUserAgents(std::vector<std::string> plists)
{
    // mv takes its destination last, so the folder is appended after the sources and one process
    // moves all of them.
    plists.push_back(userAgents.string());
    auto move = platform::ToolProcess::launch("/bin/mv", plists, platform::ToolProcess::Capture::Nothing);
    ASSERT_TRUE(move);
    ASSERT_EQ(move->waitForExit(), 0);
}

TEST_F(StartupItemTriageTest, ThreePlistsMovedInAtOnceAreEachAlertedInTurn)
{
    const auto staging = homeFolder() / "Staging";
    std::vector<std::string> moved;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        moved.push_back(plantLaunchAgent(staging, name).string());
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    startAgent();
    moveIntoUserAgents(moved);
    ASSERT_TRUE(waitForPosts(alerts, 3));
    settle();
    EXPECT_EQ(alerts.received().size(), 3u);

    // The startup-item alert controller is taken from the delegate's alert windows. A dynamic_cast
    // on a reference throws std::bad_cast if the controller is of another type.
    auto& alert = dynamic_cast<ViewControllerRT&>(*delegate->alertWindows().windowController(AlertKind::startupItem));
    std::set<QString> shown;
    // Each Close shows the next queued alert, so place k reads "k of 3", and three closes empty
    // the queue. The shown bundle names are gathered in a set because their order is not fixed.
    for (int place = 1; place <= 3; ++place) {
        ASSERT_TRUE(alert.isVisible()) << place;
        EXPECT_EQ(alert.queuePlace().text(), QString("%1 of 3").arg(place));
        shown.insert(alert.lblStartupItem->text());
        widgettest::click(*alert.btnClose);
    }
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(shown, (std::set<QString>{"Alpha.app", "Beta.app", "Gamma.app"}));
}

// Launch agents made and removed again before their alerts are shown: their
// waiting alerts are dropped; the one shown stays, and so does the alert of an
// item still there.
TEST_F(StartupItemTriageTest, AlertsWaitingForLaunchAgentsGoneAgainAreDropped)
{
    const auto staging = homeFolder() / "Staging";
    std::vector<std::string> moved;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        moved.push_back(plantLaunchAgent(staging, name).string());
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    startAgent();
    moveIntoUserAgents(moved);
    ASSERT_TRUE(waitForPosts(alerts, 4));
    settle();
    auto& alert = dynamic_cast<ViewControllerRT&>(*delegate->alertWindows().windowController(AlertKind::startupItem));
    ASSERT_EQ(alert.queuePlace().text(), "1 of 4");
    const QString shownFirst = alert.lblStartupItem->text();
    // kept is never the item shown first: if Delta is shown, Gamma is kept. Every plist but kept's
    // is then deleted, the shown one's included. The two alerts waiting for deleted items drop,
    // while the shown alert stays, taking the queue from "1 of 4" to "1 of 2".
    const std::string kept = shownFirst == "Delta.app" ? "Gamma" : "Delta";
    for (const auto& plist : fs::directory_iterator(userAgents))
        if (plist.path().filename().string().find(kept) == std::string::npos)
            fs::remove(plist.path());

    // The waiting alerts drop only on a later comparison, so the main loop runs for up to 10 s
    // until the place text changes.
    EXPECT_TRUE(platform::dispatch::runMainLoopUntil([&] { return alert.queuePlace().text() == "1 of 2"; }, 10s))
        << alert.queuePlace().text().toStdString();
    EXPECT_EQ(alert.lblStartupItem->text(), shownFirst);
    widgettest::click(*alert.btnClose);
    // Once the first alert is closed, kept's alert is the only one left, now in second place.
    EXPECT_EQ(alert.lblStartupItem->text().toStdString(), kept + ".app");
    EXPECT_EQ(alert.queuePlace().text(), "2 of 2");
}

TEST_F(StartupItemTriageTest, ADSStoreChangeNeitherAlertsNorRefreshesTheSnapshot)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    startAgent();
    // Protection is off while Tool is planted, so Tool raises nothing at that point.
    setSuiteValue(K::isStartupProtectionEnabled, false);
    plantLaunchAgent(userAgents, "Tool");
    settle();
    setSuiteValue(K::isStartupProtectionEnabled, true);
    // A .DS_Store event triggers no comparison, so even with protection back on, Tool is not
    // reported yet.
    testsupport::plantFile(userAgents / ".DS_Store");
    settle(500ms);
    EXPECT_TRUE(alerts.received().empty());
    testsupport::plantFile(userAgents / "notes.txt"); // any other event compares: the agent is new
    ASSERT_TRUE(waitForPosts(alerts, 1));
    EXPECT_EQ(reportedItem(alerts.received().front()), applicationPath("Tool"));
}

// The launch-agent snapshots a triage takes: how many, and the most at once.
struct CountedSnapshots {
    // Counts every call to the source.
    std::atomic<int> taken = 0;
    // The number of snapshots in progress right now.
    std::atomic<int> underWay = 0;
    // The highest value underWay has reached.
    std::atomic<int> mostAtOnce = 0;

    // Returns a LaunchAgentSource that wraps launchAgentSnapshot with the three counters.
    LaunchAgentSource source()
    {
        return [this] {
            ++taken;
            const int atOnce = ++underWay;
            // Raises mostAtOnce to atOnce unless it already holds more. When compare_exchange_weak
            // fails, `most` is reloaded with the current value and the loop checks again, so
            // concurrent callers never lower the maximum.
            for (int most = mostAtOnce; atOnce > most && !mostAtOnce.compare_exchange_weak(most, atOnce);)
                ;
            // The real snapshot runs between the increment and the decrement, so underWay counts
            // only snapshots under way.
            auto agents = launchAgentSnapshot();
            --underWay;
            return agents;
        };
    }
};

TEST_F(StartupItemTriageTest, ABurstOfLaunchAgentsIsComparedOneSnapshotAtATimeAndEachIsAlertedOnce)
{
    // 300 staged plists plus one planted later make 301 new agents. The test requires fewer than
    // 30 snapshots in all, so comparisons must serve many events each.
    constexpr int burst = 300;
    const auto staging = testsupport::homeFolder() / "Staging";
    std::vector<fs::path> staged;
    for (int i = 0; i < burst; ++i)
        staged.push_back(plantLaunchAgent(staging, "Burst" + std::to_string(1000 + i)));
    CountedSnapshots snapshots;
    const auto windows = std::make_shared<AlertWindows>();
    // The triage is built directly with the counting source, so every snapshot it takes is
    // counted.
    const auto triage = std::make_shared<StartupItemTriage>(windows, systemClock, snapshots.source());
    // The snapshot is taken before the watcher starts, so the staged plists are absent from it.
    triage->takeSnapshots();
    FileWatcher watcher({userAgents.string()});
    watcher.callback = [&](const FileWatcherEvent& event) { triage->launchAgentFolderEvent(event); };
    watcher.start();
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    for (const auto& path : staged)
        fs::rename(path, userAgents / path.filename());
    ASSERT_TRUE(waitForPosts(alerts, 1));
    // Planted after the first alert. Its alert shows that the comparisons queued for the burst
    // have got past it.
    plantLaunchAgent(userAgents, "Last");
    const auto lastAlerted = [&] {
        return std::ranges::any_of(alerts.received(), [](const auto& post) { return reportedItem(post) == applicationPath("Last"); });
    };
    EXPECT_TRUE(platform::dispatch::runMainLoopUntil(lastAlerted, 30s));
    settle(1s); // room for the comparisons still queued, if any
    watcher.stop();
    triage->stop();
    // A most of 1 means no two snapshots ever overlapped.
    EXPECT_EQ(snapshots.mostAtOnce, 1);
    EXPECT_LT(snapshots.taken, 30) << "one snapshot at start-up, then a few for " << burst + 1 << " events";
    std::set<std::string> reported;
    for (const auto& post : alerts.received())
        reported.insert(reportedItem(post));
    EXPECT_EQ(alerts.received().size(), burst + 1u) << "each new agent once";
    EXPECT_EQ(reported.size(), burst + 1u);
}

// A launch agent made while a flood overflows the system's queue has no event
// of its own: the rescan after the flood compares the folders and alerts it.
TEST_F(StartupItemTriageTest, AfterAnOverflowTheRescanAlertsALaunchAgentMadeMeanwhile)
{
    const auto windows = std::make_shared<AlertWindows>();
    const auto triage = std::make_shared<StartupItemTriage>(windows);
    triage->takeSnapshots();
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    {
        // The watcher lives only in this block, so it is gone before triage->stop runs.
        FloodedWatcher watcher(userAgents,
                               [&](const FileWatcherEvent& event) { triage->launchAgentFolderEvent(event); });
        watcher.flood([&] { plantLaunchAgent(userAgents, "Tool"); });
        EXPECT_TRUE(waitForPosts(alerts, 1));
    }
    triage->stop();
    ASSERT_EQ(alerts.received().size(), 1u);
    EXPECT_EQ(reportedItem(alerts.received().front()), applicationPath("Tool"));
}

// Neither at start-up nor later does a FIFO, a socket, a link to a device, a huge
// plist or one whose tags hide its depth hold the agent up: each is skipped with one line, and a well-formed
// plist beside them is alerted.
TEST_F(StartupItemTriageTest, HostileEntriesAreSkippedAndAWellFormedPlistBesideThemIsAlerted)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    // stdout is captured before the start-up snapshot, so the lines that snapshot prints for
    // skipped entries are included.
    testing::internal::CaptureStdout();
    const testsupport::HostileEntries atStart(userAgents, "start");
    startAgent(); // returns: the start-up snapshot read past them
    plantLaunchAgent(userAgents, "Tool");
    ASSERT_TRUE(waitForPosts(alerts, 1));
    // Made after Tool's alert, so these entries meet a later comparison rather than the start-up
    // snapshot.
    const testsupport::HostileEntries later(userAgents, "later");
    settle();
    plantLaunchAgent(userAgents, "Other");
    ASSERT_TRUE(waitForPosts(alerts, 2));
    settle();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(alerts.received().size(), 2u);
    EXPECT_EQ(reportedItem(alerts.received()[0]), applicationPath("Tool"));
    EXPECT_EQ(reportedItem(alerts.received()[1]), applicationPath("Other"));
    for (const auto* entries : {&atStart, &later})
        for (const auto& [path, refusal] : entries->entries())
            EXPECT_THAT(output, testing::HasSubstr("\"" + path.string() + "\" " + refusal)) << path;
}

// Launch agents that loaders skipping the prolog read, dropped in one after the
// other: one that begins with a byte-order mark, one whose DOCTYPE leaves a quote open.
TEST_F(StartupItemTriageTest, LaunchAgentsWithALenientlyReadPrologAreAlerted)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::pair<std::string, std::string> prologs[] = {
        {"Marked", "\xEF\xBB\xBF" + declaration},
        {"Quoted", declaration + "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN \"http://www.apple.com/DTDs/"
                                 "PropertyList-1.0.dtd\">\n"},
    };
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    startAgent();
    for (const auto& [name, prolog] : prologs) {
        testsupport::plantFile(userAgents / ("com.example." + name + ".plist"),
                               prolog + "<plist version=\"1.0\"><dict><key>Label</key><string>com.example." + name +
                                   "</string><key>Program</key><string>" + applicationPath(name) + "/Contents/MacOS/" +
                                   name + "</string><key>RunAtLoad</key><true/></dict></plist>\n");
        // Each plant waits for one post more than already received, so Marked is alerted before
        // Quoted is planted.
        ASSERT_TRUE(waitForPosts(alerts, alerts.received().size() + 1)) << name;
    }
    settle();
    ASSERT_EQ(alerts.received().size(), 2u);
    EXPECT_EQ(reportedItem(alerts.received()[0]), applicationPath("Marked"));
    EXPECT_EQ(reportedItem(alerts.received()[1]), applicationPath("Quoted"));
}

// The agent's own launch agent, written beside another one: only the other is new.
TEST_F(StartupItemTriageTest, TheAgentsOwnLaunchAgentIsNeverAlerted)
{
    const auto agent = plantOwnBundle(homeFolder() / "Library/Application Support/Bastion Guardpoint/"
                                                     "ActiveGuardSentinelWarden.app",
                                      "com.tarnwicklabs.activeguardsentinelwarden");
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    startAgent();
    fs::create_directories(userAgents);
    // The plist's ProgramArguments open the agent bundle planted above, which carries the agent's
    // own identifier.
    ASSERT_TRUE(platform::writePropertyListFile(
        (userAgents / "com.tarnwicklabs.activeguardsentinelwarden.plist").string(),
        platform::Dictionary{{"Label", "com.tarnwicklabs.activeguardsentinelwarden"},
                             {"ProgramArguments", platform::Array{"/usr/bin/open", "-F", "-g", agent.string()}},
                             {"KeepAlive", true},
                             {"RunAtLoad", true}}));
    // 500 ms lets the write of the agent's own plist be compared before Tool arrives as the only
    // alert.
    settle(500ms);
    plantLaunchAgent(userAgents, "Tool");
    ASSERT_TRUE(waitForPosts(alerts, 1));
    settle();
    ASSERT_EQ(alerts.received().size(), 1u);
    EXPECT_EQ(reportedItem(alerts.received().front()), applicationPath("Tool"));
}

// The login-items poll, with a clock of the test's.
class LoginItemsPollTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        fs::create_directories(applicationPath("Helper"));
        // helper is the login item the tests add and expect to see alerted.
        helper = platform::FileURL::fromPath(applicationPath("Helper"));
    }

    // A fresh triage whose snapshot lacks the helper, which is then added.
    std::shared_ptr<StartupItemTriage> addHelperAfterSnapshot(platform::Date now)
    {
        // The helper is taken off login items before the snapshot, whose clock always returns
        // `now`. Adding it afterwards makes it new to the next poll.
        setLaunchOnStartup(false, helper);
        auto triage = std::make_shared<StartupItemTriage>(windows, [now] { return now; });
        triage->takeSnapshots();
        setLaunchOnStartup(true, helper);
        return triage;
    }

    std::shared_ptr<AlertWindows> windows = std::make_shared<AlertWindows>();
    // A placeholder until SetUp assigns the Helper application's URL.
    platform::FileURL helper = platform::FileURL::fromPath("/");
};

// Within a second, as the application stores it: the stored date keeps its fraction.
const platform::Date reEnabledAt = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + 10h + 500ms;

TEST_F(LoginItemsPollTest, AnItemTheApplicationReEnabledIsSilentForTenSeconds)
{
    struct Case {
        std::chrono::milliseconds sinceReEnable;
        std::string storedPath;
        bool alerted;
    };
    // With the stored date at 10:00:00.500, an offset of 10.9 s stays silent and 11 s alerts. A
    // clock 5 s before the stored date is silent too. A stored path that differs only by a
    // trailing slash does not match the helper, so it alerts at once.
    for (const auto& [since, storedPath, alerted] : std::vector<Case>{
             {9'900ms, helper.path(), false},
             {10s, helper.path(), false},
             {10'900ms, helper.path(), false},
             {11s, helper.path(), true},
             {-5s, helper.path(), false},
             {0s, helper.path() + "/", true}, // another path
         }) {
        setSuiteValue(K::startupItemEnabledPathAGSQ, storedPath);
        setSuiteValue(K::startupItemEnabledDateAGSQ, reEnabledAt);
        widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
        // The triage is used for a single poll. Its alert is waited for rather than checked at
        // once.
        addHelperAfterSnapshot(reEnabledAt + since)->pollLoginItems();
        if (alerted) {
            ASSERT_TRUE(waitForPosts(alerts, 1)) << since.count();
            EXPECT_EQ(reportedItem(alerts.received().front()), helper.path());
            EXPECT_EQ(*alerts.received().front().value<std::string>(AlertKey::startupType), "Login Item");
        } else {
            // Waits 1.5 s, as the other login-item tests do for a poll to end, before concluding
            // that nothing came.
            settle(1500ms);
            EXPECT_TRUE(alerts.received().empty()) << since.count();
        }
    }
}

// Two login items added between two polls are both alerted, save the one the
// application has just re-enabled.
TEST_F(LoginItemsPollTest, LoginItemsAddedTogetherAreEachAlertedSaveOneJustReEnabled)
{
    fs::create_directories(applicationPath("Other"));
    const auto other = platform::FileURL::fromPath(applicationPath("Other"));
    // At 5 s the helper is still within its silent window, so only Other alerts. At 20 s both do.
    for (const auto& [since, expected] : std::vector<std::pair<std::chrono::seconds, std::set<std::string>>>{
             {5s, {other.path()}}, {20s, {helper.path(), other.path()}}}) {
        // Other is taken off login items before each snapshot, so it is new in both passes.
        setLaunchOnStartup(false, other);
        setSuiteValue(K::startupItemEnabledPathAGSQ, helper.path());
        setSuiteValue(K::startupItemEnabledDateAGSQ, reEnabledAt);
        widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
        const auto triage = addHelperAfterSnapshot(reEnabledAt + since);
        setLaunchOnStartup(true, other);
        triage->pollLoginItems();
        ASSERT_TRUE(waitForPosts(alerts, expected.size())) << since.count();
        settle(1500ms);
        std::set<std::string> reported;
        for (const auto& post : alerts.received())
            reported.insert(reportedItem(post));
        EXPECT_EQ(alerts.received().size(), expected.size()) << since.count();
        EXPECT_EQ(reported, expected) << since.count();
    }
}

// The application, moved into a subfolder, and the agent as login items beside
// another application: only the other is new.
TEST_F(LoginItemsPollTest, TheProductsOwnApplicationAndAgentAreNeverAlertedAsNewLoginItems)
{
    const auto application =
        plantOwnBundle(applicationPath("Security/Tools/Bastion Guardpoint"), "com.tarnwicklabs.bastionguardpoint");
    const auto agent = plantOwnBundle(homeFolder() / "Library/Application Support/Bastion Guardpoint/"
                                                     "ActiveGuardSentinelWarden.app",
                                      "com.tarnwicklabs.activeguardsentinelwarden");
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    auto triage = std::make_shared<StartupItemTriage>(windows);
    triage->takeSnapshots();
    // Of the three login items, only the helper is neither the product's application nor its
    // agent.
    for (const auto& bundle : {application, agent, fs::path(applicationPath("Helper"))})
        setLaunchOnStartup(true, platform::FileURL::fromPath(bundle.string()));
    triage->pollLoginItems();
    ASSERT_TRUE(waitForPosts(alerts, 1));
    settle(1500ms);
    ASSERT_EQ(alerts.received().size(), 1u);
    EXPECT_EQ(reportedItem(alerts.received().front()), helper.path());
}

// The agent ends at once: a poll still in its delay ends there, alerting nothing.
TEST_F(LoginItemsPollTest, APollInItsDelayWhenTheTriageStopsEndsWithoutAlerting)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    const auto triage = addHelperAfterSnapshot(std::chrono::system_clock::now());
    triage->pollLoginItems();
    // 100 ms places stop inside the poll's delay, before the poll would alert.
    settle(100ms); // the poll is under way
    triage->stop();
    settle(1500ms);
    EXPECT_TRUE(alerts.received().empty());
}

TEST_F(LoginItemsPollTest, ThePollStaysIdleWhileTheSwitchIsFalseAndCatchesUpAfterwards)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newStartupItem);
    // With the switch off, the first poll does nothing, so the helper is still new when the switch
    // comes back on.
    setSuiteValue(K::isStartupProtectionEnabled, false);
    const auto triage = addHelperAfterSnapshot(std::chrono::system_clock::now());
    triage->pollLoginItems();
    settle(1500ms);
    EXPECT_TRUE(alerts.received().empty());

    setSuiteValue(K::isStartupProtectionEnabled, true);
    triage->pollLoginItems();
    triage->pollLoginItems(); // dropped: the first poll is still running
    ASSERT_TRUE(waitForPosts(alerts, 1));
    settle(1500ms);
    EXPECT_EQ(alerts.received().size(), 1u);
}

} // namespace
