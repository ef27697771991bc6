/*
 * Tests how the agent triages crash reports. A report planted in a diagnostic-reports folder must
 * post the new-crash-report alert unless the snooze, the protection switch or the ignore list
 * stops it, and a removal must post nothing. After an overflow, a rescan must alert each missed
 * report exactly once. The snooze table calls isCrashAlertSnoozed directly at fixed instants and
 * checks how the stored choice is reset. The last test pins matches, whose pattern takes the app
 * part of a report name before its timestamp.
 */
#include "AgentTest.h"
#include "FloodedWatcher.h"

#include "Agent/AlertNotifications.h"
#include "Agent/CrashReportTriage.h"
#include "Agent/CrashSnooze.h"
#include "Agent/TextMatches.h"
#include "Foundation/Settings.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;
namespace K = SettingsKey;
using namespace std::chrono_literals;

namespace {

using CrashReportTriageTest = AgentTest;

// The fixed instant each snooze case stores as the snooze date; every case's "now" is this plus
// its age, so no result depends on the real clock.
const platform::Date storedAt = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + 10h;

TEST_F(CrashReportTriageTest, ANewReportRaisesTheCrashAlertUnlessSnoozedOrSwitchedOff)
{
    const auto reports = testsupport::homeFolder() / "Library/Logs/DiagnosticReports";
    // Each case carries a name for failure messages, a step that changes settings after the agent
    // has started, and whether the alert must be posted.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool alerted;
    };
    const std::vector<Case> cases{
        {"switch absent", [] {}, true},
        {"snoozed for 30 minutes",
         [] {
             // Choice 1 with a date of now is well inside its window; the snooze table below shows
             // choice 1 holds until 31 minutes.
             setSuiteValue(K::snoozeFor, 1);
             setSuiteValue(K::snoozeForDate, platform::Date(std::chrono::system_clock::now()));
         },
         false},
        {"switched off", [] { setSuiteValue(K::isCrashesProtectionEnabled, false); }, false},
        {"ignored", [&] { setSuiteValue(K::ignoreAllPaths, platform::Array{(reports / "Tool_2026-03-04-101112_host.crash").string()}); }, false},
    };
    // SetUp and TearDown are called by hand around each case, so one case's settings and planted
    // report cannot reach the next.
    for (const auto& [name, arrange, alerted] : cases) {
        SetUp();
        // The recorder exists before the agent starts, so it is listening before any post can
        // happen.
        widgettest::NotificationRecorder alerts(AlertNotification::newCrashReport);
        startAgent();
        // Settings change only after startAgent, so the agent must read them when the report
        // arrives rather than only at launch.
        arrange();
        const auto report = testsupport::plantFile(reports / "Tool_2026-03-04-101112_host.crash", "report");
        if (alerted) {
            ASSERT_TRUE(waitForPosts(alerts, 1)) << name;
            // The alert's payload must be exactly the planted path, as plantFile returned it.
            EXPECT_EQ(*alerts.received().front().value<std::string>(AlertKey::crashReport), report.string()) << name;
        } else {
            // An absence cannot be waited for, so the test waits a fixed half second and then
            // expects nothing recorded.
            settle(500ms);
            EXPECT_TRUE(alerts.received().empty()) << name;
        }
        TearDown();
    }
}

TEST_F(CrashReportTriageTest, AReportInTheGlobalFolderRaisesTheAlertAndARemovalDoesNot)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newCrashReport);
    startAgent();
    const auto report = testsupport::plantFile(testsupport::underRoot("/Library/Logs/DiagnosticReports/Ed_2026-01-02-030405_m.crash"));
    ASSERT_TRUE(waitForPosts(alerts, 1));
    // Settling before counting puts any late post for the new report into raised; only posts
    // caused by the removal could change the count after it.
    settle();
    const auto raised = alerts.received().size();
    fs::remove(report);
    settle(500ms);
    EXPECT_EQ(alerts.received().size(), raised);
}

// Reports made while a flood overflows the system's queue have no event of their
// own: the rescan after it alerts each once, and neither a report older than the
// triage nor a second rescan alerts anything.
TEST_F(CrashReportTriageTest, AfterAnOverflowTheRescanAlertsEachReportMadeMeanwhileOnce)
{
    const auto reports = testsupport::homeFolder() / "Library/Logs/DiagnosticReports";
    testsupport::plantFile(reports / "Old_2026-03-04-101112_host.crash", "report");
    widgettest::NotificationRecorder alerts(AlertNotification::newCrashReport);
    const auto windows = std::make_shared<AlertWindows>();
    const CrashReportTriage triage(windows);
    // The watcher hands every event, including the overflow signal after the flood, straight to
    // the triage under test.
    FloodedWatcher watcher(reports, [&](const FileWatcherEvent& event) { triage.crashReportEvent(event); });
    std::vector<fs::path> made;
    watcher.flood([&] {
        made.push_back(testsupport::plantFile(reports / "Tool_2026-03-04-101113_host.crash", "report"));
        made.push_back(testsupport::plantFile(reports / "Retired/Ed_2026-03-04-101114_host.crash", "report"));
    });

    ASSERT_TRUE(waitForPosts(alerts, 2));
    FileWatcherEvent rescan;
    rescan.path = reports.string();
    // These flags mark a dropped-events rescan of the whole folder, the same kind of event the
    // flood ends with; this second rescan must find nothing new.
    rescan.flags = platform::fsevents::kMustScanSubDirs | platform::fsevents::kKernelDropped;
    triage.crashReportEvent(rescan);
    settle(std::chrono::seconds(1));
    std::set<std::string> alerted;
    for (const auto& post : alerts.received())
        alerted.insert(*post.value<std::string>(AlertKey::crashReport));
    // Both reports made during the flood are alerted, including the one in the Retired subfolder;
    // Old, planted before the triage was built, is not.
    EXPECT_EQ(alerted, (std::set<std::string>{made[0].string(), made[1].string()}));
    // Exactly two posts: neither rescan alerted a report twice.
    EXPECT_EQ(alerts.received().size(), 2u);
}

// A raw stored choice (possibly of the wrong type), the time after storedAt at which the snooze is
// checked, the expected answer, and the stored choice expected afterwards.
struct SnoozeCase {
    platform::Value choice;
    std::optional<std::chrono::seconds> age; // none: no date stored
    bool snoozed;
    platform::Value choiceAfter;
};

TEST_F(CrashReportTriageTest, SnoozeHoldsForWholeUnitsBelowEachChoicesBoundAndResetsWhenRunOut)
{
    // From the table: choice 1 holds below 31 minutes, 2 below 61 minutes, 3 below 13 hours and 4
    // below 25 hours. A run-out snooze writes the choice back as 0. With no date, a choice of 5, 0
    // or -1, or a string, nothing is snoozed and the choice is left as stored. E.g. choice 2 at 60
    // min 59 s is snoozed, and at 61 min it is not and snoozeFor becomes 0. A negative age, a date
    // in the future, still counts as snoozed.
    const std::vector<SnoozeCase> cases{
        {1, 30min + 59s, true, 1},
        {1, 31min, false, 0},
        {2, 60min + 59s, true, 2},
        {2, 61min, false, 0},
        {3, 12h + 59min, true, 3},
        {3, 13h, false, 0},
        {4, 24h + 59min, true, 4},
        {4, 25h, false, 0},
        {4, std::nullopt, false, 4},
        {1, -2h, true, 1}, // a date in the future
        {5, 1min, false, 5},
        {0, 1min, false, 0},
        {-1, 1min, false, -1},
        {"1", 1min, false, "1"},
    };
    for (const auto& [choice, age, snoozed, choiceAfter] : cases) {
        auto* suite = appGroupDefaults();
        suite->setObject(K::snoozeFor, choice);
        // A null value stands for no stored date, for the case whose age is absent.
        suite->setObject(K::snoozeForDate, age ? platform::Value(storedAt) : platform::Value());
        const auto now = storedAt + age.value_or(0s);
        // The message prints -99 when the choice is not an integer, as in the string case.
        EXPECT_EQ(isCrashAlertSnoozed(now), snoozed) << "choice " << (choice.asInteger() ? *choice.asInteger() : -99) << " after " << age.value_or(0s).count();
        EXPECT_EQ(suite->object(K::snoozeFor), choiceAfter) << age.value_or(0s).count();
    }
}

TEST(TextMatches, FindsEveryCaseInsensitiveMatchAndNothingForABadPattern)
{
    // A lazy prefix followed by an underscore and four digits, so underscores and spaces inside an
    // app name stay in the match.
    const std::string reportName = ".+?(?=_[0-9]{4}-)";
    EXPECT_EQ(matches(reportName, "Tool_2020-01-02-030405_host.crash"), std::vector<std::string>{"Tool"});
    EXPECT_EQ(matches(reportName, "Some_App_2021-03-04-120000_Mac.crash").front(), "Some_App");
    EXPECT_EQ(matches(reportName, "Some Editor_2021-03-04-101112_host.crash").front(), "Some Editor");
    EXPECT_TRUE(matches(reportName, "notes.txt").empty());
    // An invalid pattern yields an empty result rather than an error.
    EXPECT_TRUE(matches("(", "anything").empty());
    // Matching ignores case and returns every match in order, each as it is written in the text.
    EXPECT_EQ(matches("ab", "xABxaB"), (std::vector<std::string>{"AB", "aB"}));
}

} // namespace
