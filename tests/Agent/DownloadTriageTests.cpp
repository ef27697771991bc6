#include "AgentTest.h"
#include "EntrySwapper.h"
#include "FloodedWatcher.h"
#include "FullWatchTable.h"

#include "Agent/AlertNotifications.h"
#include "Agent/AlertedDownloads.h"
#include "Agent/DownloadTriage.h"
#include "Detection/SharedLists.h"
#include "Foundation/Settings.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Foundation/UserPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
namespace K = SettingsKey;
using testsupport::homeFolder;

namespace {

using DownloadTriageTest = AgentTest;

std::vector<std::string> alertedPaths()
{
    std::vector<std::string> paths;
    if (const auto stored = standardDefaults().array(K::newDownloadPathsWithNags))
        for (const auto& entry : *stored)
            paths.push_back(*entry.asText());
    return paths;
}

const std::string* postedPath(const platform::Notification& post)
{
    return post.value<std::string>(AlertKey::newDownloadedItem);
}

TEST_F(DownloadTriageTest, AMatchingDownloadRenamedIntoDownloadsRaisesOneAlertAndIsListed)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto path = renameInto(homeFolder() / "Downloads", "SnapfyreInstaller.dmg");

    ASSERT_TRUE(waitForPosts(alerts, 1));
    settle();
    ASSERT_EQ(alerts.received().size(), 1u);
    const auto& post = alerts.received().front();
    ASSERT_TRUE(postedPath(post));
    EXPECT_EQ(*postedPath(post), path.string());
    const auto* record = post.value<MalwareList>(AlertKey::detectedMalwareList);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->appName, "Snapfyre Search");
    EXPECT_EQ(alertedPaths(), std::vector<std::string>{path.string()});
    EXPECT_TRUE(delegate->alertWindows().windowController(AlertKind::download)->isVisible());
}

// A setting holds UTF-8 texts only: a matching download in a folder whose name is not
// UTF-8 is still alerted (the answer is true), and one line says it is not listed.
TEST_F(DownloadTriageTest, APathThatIsNotUtf8IsAlertedAndOneLineSaysItIsNotListed)
{
    const std::string path = (homeFolder() / "Downloads/Caf\xe9/SnapfyreInstaller.dmg").string();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(addAlertedDownloadPath(path));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("not UTF-8"), std::string::npos) << said;
    EXPECT_TRUE(alertedPaths().empty());
}

// An agent that ended (a logout, the application's force-quit) with download
// alerts open or waiting left their paths listed: the next agent alerts those that
// are still there and still match, and drops the rest from the list.
TEST_F(DownloadTriageTest, DownloadsLeftWaitingByTheLastAgentAreAlertedAgainByTheNext)
{
    const auto waiting = testsupport::plantFile(homeFolder() / "Downloads/SnapfyreInstaller.dmg");
    const auto bundle = homeFolder() / "Downloads/Qlorvex Mac Booster.app";
    fs::create_directories(bundle / "Contents");
    const auto unmatched = testsupport::plantFile(homeFolder() / "Downloads/holiday-photos.zip");
    const auto gone = homeFolder() / "Downloads/OrlundoInstaller.dmg";
    const std::vector<std::string> left{waiting.string(), gone.string(), bundle.string(), unmatched.string()};
    standardDefaults().setObject(K::newDownloadPathsWithNags, platform::Value(platform::Array(left.begin(), left.end())));
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();

    ASSERT_TRUE(waitForPosts(alerts, 2));
    settle();
    std::vector<std::string> alerted;
    for (const auto& post : alerts.received())
        alerted.push_back(*postedPath(post));
    std::ranges::sort(alerted);
    const std::vector<std::string> expected{bundle.string(), waiting.string()};
    EXPECT_EQ(alerted, expected);
    auto listed = alertedPaths();
    std::ranges::sort(listed);
    EXPECT_EQ(listed, expected);
}

// An agent killed during its alert's Delete left the download under the removal's
// private name beside it: the next agent puts it back under its own name and
// alerts it again, with the entry it found there.
TEST_F(DownloadTriageTest, ADownloadWhoseDeleteWasCutShortIsPutBackAndAlertedAgain)
{
    const auto path = homeFolder() / "Downloads/OrlundoInstaller.dmg";
    testsupport::plantFile(homeFolder() / "Downloads/.OrlundoInstaller.dmg.removing-Ab3dE9", "left");
    addAlertedDownloadPath(path.string());
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();

    ASSERT_TRUE(waitForPosts(alerts, 1));
    const auto& post = alerts.received().front();
    EXPECT_EQ(*postedPath(post), path.string());
    EXPECT_EQ(testsupport::readFileText(path), "left");
    const auto* found = post.value<platform::ItemIdentity>(AlertKey::foundItem);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, platform::identityAt(path.string()));
}

// Without records (no database yet) nothing listed can be judged again: the list
// is emptied all the same, so a later arrival at a listed path is not taken for an
// alert still open.
TEST_F(DownloadTriageTest, WithoutRecordsTheListLeftByTheLastAgentIsEmptiedAtTheStart)
{
    fs::remove(databasePath());
    const auto path = testsupport::plantFile(homeFolder() / "Downloads/SnapfyreInstaller.dmg");
    addAlertedDownloadPath(path.string());
    delegate = std::make_unique<AppDelegate>();
    delegate->startAgent();
    EXPECT_TRUE(alertedPaths().empty());
    settle();
    EXPECT_TRUE(alertedPaths().empty());
}

// A download that arrived while the system's watch table was full (another
// program held the watches) is alerted once its folder is watched.
TEST_F(DownloadTriageTest, ADownloadThatArrivedWhileTheWatchTableWasFullIsAlertedOnceItLifts)
{
    testsupport::FullWatchTable table;
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    testing::internal::CaptureStderr();
    startAgent();
    const auto path = renameInto(homeFolder() / "Downloads", "SnapfyreInstaller.dmg");
    settle();
    EXPECT_TRUE(alerts.received().empty());
    table.lift();

    ASSERT_TRUE(platform::dispatch::runMainLoopUntil([&] { return !alerts.received().empty(); },
                                                     std::chrono::seconds(15)))
        << "the folders left out are tried again every 5 seconds";
    settle();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(alerts.received().size(), 1u);
    EXPECT_EQ(*postedPath(alerts.received().front()), path.string());
}

// Malware of the user's exchanging a file and a FIFO in Downloads in a tight loop
// floods the watcher: the main queue still runs what is posted meanwhile, a
// matching download renamed in during the flood is alerted while it goes on, and
// one after it ends too.
TEST_F(DownloadTriageTest, ASwapperFloodingDownloadsHoldsUpNeitherTheMainQueueNorTheAlerts)
{
    const auto downloads = homeFolder() / "Downloads";
    testsupport::plantFile(downloads / "swapped-file.txt");
    ASSERT_EQ(mkfifo((downloads / "swapped-fifo").c_str(), 0600), 0);
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();
    {
        const testsupport::EntrySwapper swapper(downloads / "swapped-file.txt", downloads / "swapped-fifo");
        settle();
        bool posted = false;
        platform::dispatch::asyncMain([&] { posted = true; });
        EXPECT_TRUE(platform::dispatch::runMainLoopUntil([&] { return posted; }, std::chrono::seconds(10)));
        const auto during = renameInto(downloads, "SnapfyreInstaller.dmg");
        ASSERT_TRUE(waitForPosts(alerts, 1));
        EXPECT_EQ(*postedPath(alerts.received().back()), during.string());
        EXPECT_TRUE(swapper.isRunning());
    }
    const auto after = renameInto(downloads, "OrlundoInstaller.dmg");
    ASSERT_TRUE(waitForPosts(alerts, 2));
    EXPECT_EQ(*postedPath(alerts.received().back()), after.string());
}

// A flood that overflows the system's queue while downloads arrive: the rescan
// after it alerts the matching download that has no event of its own, and only
// what an arrival would have alerted: not an ignored path, an item in an
// unfinished download or one alerted already.
TEST_F(DownloadTriageTest, AfterAnOverflowTheRescanAlertsAMatchingDownloadThatArrivedMeanwhile)
{
    startAgent();
    const auto flooded = homeFolder() / "Flooded";
    setSuiteValue(K::ignoreAllPaths, platform::Array{(flooded / "Kept").string()});
    addAlertedDownloadPath((flooded / "OrlundoInstaller.dmg").string());
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    const auto windows = std::make_shared<AlertWindows>();
    const DownloadTriage triage(windows);
    std::vector<std::string> rescans;
    FloodedWatcher watcher(flooded, [&](const FileWatcherEvent& event) {
        if (event.mustScanSubDirs())
            rescans.push_back(event.path);
        triage.downloadEvent(event);
    });
    fs::path during;
    watcher.flood([&] {
        during = renameInto(flooded / "Deep/er", "SnapfyreInstaller.dmg");
        renameInto(flooded / "Kept", "SnapfyreInstaller.dmg");
        renameInto(flooded / "Setup.download", "SnapfyreInstaller.dmg");
        renameInto(flooded, "OrlundoInstaller.dmg");
    });

    ASSERT_TRUE(waitForPosts(alerts, 1));
    settle(std::chrono::seconds(1));
    EXPECT_EQ(rescans, std::vector<std::string>{flooded.string()});
    ASSERT_EQ(alerts.received().size(), 1u);
    EXPECT_EQ(*postedPath(alerts.received().front()), during.string());
}

// Two events of one item that both pass the gate before either match is listed
// (a browser's rename seen twice, say): one alert, one entry.
TEST_F(DownloadTriageTest, TwoEventsOfOneItemBeforeItIsListedRaiseOneAlert)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto path = testsupport::plantFile(homeFolder() / "Downloads/SnapfyreInstaller.dmg");
    const auto windows = std::make_shared<AlertWindows>();
    const DownloadTriage triage(windows);
    FileWatcherEvent renamed;
    renamed.path = path.string();
    renamed.flags = platform::fsevents::kItemRenamed | platform::fsevents::kItemIsFile;
    triage.downloadEvent(renamed);
    triage.downloadEvent(renamed);

    ASSERT_TRUE(waitForPosts(alerts, 1));
    settle();
    EXPECT_EQ(alerts.received().size(), 1u);
    EXPECT_EQ(alertedPaths(), std::vector<std::string>{path.string()});
}

// Each case does something that must raise nothing, then renames in a second
// matching download: the only alert is the second one's.
struct SilentDownload {
    const char* name;
    std::function<void()> act;
};

TEST_F(DownloadTriageTest, CopiesPartialDownloadsIgnoredAndAlertedPathsRaiseNothing)
{
    const auto downloads = homeFolder() / "Downloads";
    const std::vector<SilentDownload> cases{
        {"a plain copy", [&] { testsupport::plantFile(downloads / "SnapfyreInstaller.dmg"); }},
        {"inside a .download folder", [&] { renameInto(downloads / "Setup.download", "SnapfyreInstaller.dmg"); }},
        {"an ignored path",
         [&] {
             setSuiteValue(K::ignoreAllPaths, platform::Array{(downloads / "SnapfyreInstaller.dmg").string()});
             renameInto(downloads, "SnapfyreInstaller.dmg");
         }},
        {"below an ignored folder",
         [&] {
             setSuiteValue(K::ignoreAllPaths, platform::Array{(downloads / "Kept").string()});
             std::filesystem::create_directories(downloads / "Kept");
             settle();
             renameInto(downloads / "Kept", "SnapfyreInstaller.dmg");
         }},
        {"an alerted path",
         [&] {
             addAlertedDownloadPath((downloads / "SnapfyreInstaller.dmg").string());
             renameInto(downloads, "SnapfyreInstaller.dmg");
         }},
        {"active protection off",
         [&] {
             setSuiteValue(K::isActiveProtectionEnabled, false);
             renameInto(downloads, "SnapfyreInstaller.dmg");
             settle();
             setSuiteValue(K::isActiveProtectionEnabled, true);
         }},
        {"a name of four characters", [&] { renameInto(downloads, "Snap"); }},
        {"a .DS_Store", [&] { renameInto(downloads, ".DS_Store"); }},
    };
    for (const auto& silent : cases) {
        SetUp();
        widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
        startAgent();
        silent.act();
        settle();
        const auto sentinel = renameInto(downloads, "OrlundoInstaller.dmg");
        ASSERT_TRUE(waitForPosts(alerts, 1)) << silent.name;
        settle();
        ASSERT_EQ(alerts.received().size(), 1u) << silent.name;
        EXPECT_EQ(*postedPath(alerts.received().front()), sentinel.string()) << silent.name;
        TearDown();
    }
}

TEST_F(DownloadTriageTest, AnApplicationCopiedIntoApplicationsIsMatchedByItsFolderEvent)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto bundle = testsupport::underRoot("/Applications/Qlorvex Mac Booster.app");
    testsupport::plantFile(bundle / "Contents/Info.plist", "<plist/>");

    ASSERT_TRUE(waitForPosts(alerts, 1));
    EXPECT_EQ(*postedPath(alerts.received().front()), bundle.string());
}

TEST_F(DownloadTriageTest, ADownloadBeforeTheRecordsAreLoadedRaisesNothing)
{
    fs::remove(databasePath()); // the load finds nothing
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    delegate = std::make_unique<AppDelegate>();
    delegate->startAgent();
    renameInto(homeFolder() / "Downloads", "SnapfyreInstaller.dmg");
    settle(std::chrono::milliseconds(800));
    EXPECT_TRUE(alerts.received().empty());
}

// Every match reads the one list the load put in place; a reload swaps it whole
// while a reader keeps what it holds.
TEST_F(DownloadTriageTest, TheMatchesShareTheRecordsAndAReloadSwapsThemWhole)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto loaded = malwareRecords().current();
    const auto downloads = homeFolder() / "Downloads";
    for (int i = 0; i < 50; ++i)
        renameInto(downloads, "unrelated" + std::to_string(i) + ".zip");
    renameInto(downloads, "SnapfyreInstaller.dmg");
    ASSERT_TRUE(waitForPosts(alerts, 1));
    EXPECT_EQ(malwareRecords().current(), loaded) << "the same list, not a copy";
    EXPECT_TRUE(platform::dispatch::runMainLoopUntil([&] { return loaded.use_count() == 2; }, std::chrono::seconds(5)))
        << "the matches let go of it: held here and by the list alone";

    malwareRecords().replace({});
    EXPECT_NE(malwareRecords().current(), loaded);
    EXPECT_FALSE(loaded->empty()) << "a reader keeps the list it holds";
}

MalwareList recordWithPaths(std::int64_t id, std::vector<std::optional<std::string>> shortPaths)
{
    MalwareList record;
    record.id = id;
    record.paths.emplace();
    for (auto& shortPath : shortPaths) {
        Paths row;
        row.shortPath = std::move(shortPath);
        record.paths->push_back(std::move(row));
    }
    return record;
}

TEST(DownloadNameMatch, TheStoredPathMustContainTheWholeNameCaseSensitively)
{
    const std::vector<MalwareList> records{
        recordWithPaths(1, {std::nullopt, "Tools/MySetup.app"}),
        recordWithPaths(2, {"Setup.app", "Setup.app/Contents", "Files/ÄÖÜß"}),
        recordWithPaths(3, {}),
    };
    struct Case {
        std::string name;
        std::optional<std::int64_t> hit;
    };
    for (const auto& [name, hit] : std::vector<Case>{{"Setup.app", 1},
                                                      {"setup.app", std::nullopt},
                                                      {"MySetup.app.zip", std::nullopt},
                                                      {"Setup", 1},
                                                      {"Setu", std::nullopt},
                                                      {"ÄÖÜß", std::nullopt}, // four characters in eight bytes
                                                      {"/ÄÖÜß", 2},
                                                      {"Contents", 2}}) {
        const auto record = recordMatchingDownloadName(name, records);
        EXPECT_EQ(record ? std::optional(record->id) : std::nullopt, hit) << name;
    }
}

} // namespace
