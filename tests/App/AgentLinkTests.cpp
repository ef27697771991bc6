/*
 * Tests how the application answers the agent's requests to show the startup items. A request is
 * either an ObserveAGSQ notification from another process carrying the agent's bundle identifier,
 * or a Manage click date under twenty seconds old that the agent left in the app-group defaults.
 * The fixture records startup-manager menu selections and reload posts, so a list that was shown
 * appears as the pair startupManager then reload. Requests are dropped while a clean or a
 * startup-item removal is in progress, and a request made before the main window exists is acted
 * on once it does.
 */
#include "AppShellTest.h"

#include "App/AgentIdentity.h"
#include "App/AllViewControllers.h"
#include "App/AppDelegate.h"
#include "Foundation/IndexVocabularies.h"
#include "App/InitialWindowController.h"
#include "Foundation/Settings.h"
#include "Foundation/SharedState.h"
#include "Platform/Tools/ToolProcess.h"
#include "Platform/Values/PropertyList.h"
#include "Screens/Common/RowTable.h"
#include "Screens/Manage/StartupItemsViewController.h"

#include <gtest/gtest.h>

namespace K = SettingsKey;
using namespace std::chrono_literals;

namespace {

class AgentLink : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        auto& center = platform::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver("MenuSelectionBGX", [this](const platform::Notification& n) {
            // Only selections of the startup manager are recorded. Other menus, and posts without
            // a menu value, are ignored.
            if (const Menu* menu = n.value<Menu>(menuKey); menu && *menu == Menu::startupManager)
                posts.push_back("startupManager");
        }));
        tokens.push_back(center.addObserver("ReloadStartupItemsBGX", [this](const auto&) { posts.push_back("reload"); }));
    }
    void TearDown() override
    {
        // Resets the shared flags, so no test leaves a clean or a pause in effect for the next
        // one.
        isCleanInProgress = false;
        isStartupItemsCleanPaused = false;
        AppShellTest::TearDown();
    }

    static void postFromAnotherProcess(const std::string& name, const std::string& object)
    {
        // A separate tool process posts the notification, so delivery has to cross processes.
        auto poster = platform::ToolProcess::launch(BG_POST_NOTIFICATION_TOOL, {name, object},
                                                    platform::ToolProcess::Capture::Nothing);
        ASSERT_TRUE(poster);
        EXPECT_EQ(poster->waitForExit(), 0);
    }

    static void clickedAgo(const char* key, std::chrono::milliseconds age)
    {
        // Stores the click as now minus `age`. A negative age dates the click in the future.
        appGroupDefaults()->setObject(key, platform::Date(std::chrono::system_clock::now() - age));
    }

    std::vector<std::string> posts;
    std::vector<platform::ObservationToken> tokens;
};

const std::vector<std::string> startupItemsShown{"startupManager", "reload"};

TEST_F(AgentLink, ObserveAGSQFromAnotherProcessOpensTheStartupItems)
{
    AllViewControllers::initialWindowController();
    AppDelegate::shared().observeAgent();
    // The post with another object goes first. Because posts ends up holding exactly one pair,
    // that first post was never acted on.
    postFromAnotherProcess("ObserveAGSQ", "com.example.other"); // another object: not delivered
    postFromAnotherProcess("ObserveAGSQ", agentBundleIdentifier);
    ASSERT_TRUE(waitUntil([&] { return posts.size() >= 2; }));
    platform::dispatch::runMainLoopFor(100ms);
    EXPECT_EQ(posts, startupItemsShown);
}

TEST_F(AgentLink, RequestsWhileACleanIsInProgressAreDropped)
{
    AllViewControllers::initialWindowController();
    isCleanInProgress = true;
    AppDelegate::shared().showStartupItemsFromAgent();
    EXPECT_TRUE(posts.empty());
}

// A removal of startup items keeps the lists it works on until its result shows.
TEST_F(AgentLink, ARequestDuringAStartupItemRemovalIsDroppedUntilItsResultShows)
{
    const auto plist = testsupport::homeFolder() / "Library/LaunchAgents/com.example.sync.plist";
    ASSERT_TRUE(platform::writePropertyListFile(
        plist.string(), platform::Dictionary{{"Label", "com.example.sync"}, {"ProgramArguments", platform::Array{"/bin/sleep"}}}));
    AllViewControllers::initialWindowController();
    StartupItemsModel& model = AllViewControllers::startupItemsViewController().model();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    model.setMenuClicked(StartupManager::launchAgents);
    // An empty hook for the removal to call after each item.
    model.pauseAfterEachRemoval = [] {};
    bool resultShown = false;
    tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        "NotifyCleanProcessComplete_StartupItemsBGX", [&](const auto&) { resultShown = true; }));

    isStartupItemsCleanPaused = true; // the removal waits before its first item
    model.startRemoval();
    AppDelegate::shared().showStartupItemsFromAgent();
    // Gives a request that was not dropped 200 ms to post before the check.
    platform::dispatch::runMainLoopFor(200ms);
    EXPECT_TRUE(posts.empty());

    isStartupItemsCleanPaused = false;
    ASSERT_TRUE(waitUntil([&] { return resultShown; }));
    AppDelegate::shared().showStartupItemsFromAgent();
    EXPECT_EQ(posts, startupItemsShown);
}

TEST_F(AgentLink, ManageClickYoungerThanTwentySecondsOpensTheStartupItems)
{
    AllViewControllers::initialWindowController();
    // A click 18.1 s old is still at most 19 whole seconds old when the launch takes
    // up to 1.9 s to read it.
    for (const auto& [age, shown] : {std::pair{18'100ms, true}, std::pair{20'000ms, false}, std::pair{-30'000ms, true}}) {
        posts.clear();
        clickedAgo(K::clickedManageAppDateAGSQ, age);
        AppDelegate::shared().observeAgent();
        // A click dated 30 s ahead still counts as younger than twenty seconds, while one exactly
        // 20 s old does not.
        EXPECT_EQ(posts, shown ? startupItemsShown : std::vector<std::string>{}) << age.count() << " ms";
    }
}

// The list shown for Manage Now has the keyboard, not the sidebar entry.
TEST_F(AgentLink, ARequestBeforeTheMainWindowExistsIsActedOnOnceItDoes)
{
    clickedAgo(K::clickedManageAppDateAGSQ, 2s);
    AppDelegate::shared().applicationWillFinishLaunching();
    // The click was stored before launching, and the posts show the request was acted on without
    // any earlier call creating the window.
    EXPECT_EQ(posts, startupItemsShown);
    QWidget* window = AllViewControllers::initialWindowController().window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), AllViewControllers::startupItemsViewController().tableView)
        << "the keyboard is on " << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "nothing");
}

} // namespace
