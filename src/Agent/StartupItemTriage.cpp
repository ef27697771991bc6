#include "Agent/StartupItemTriage.h"

#include "Agent/AlertNotifications.h"
#include "Agent/ApplicationHandOver.h"
#include "Foundation/ProtectionSwitch.h"
#include "Foundation/Settings.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Startup/StartupItemLists.h"

#include <malloc.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr auto pollDelay = 1s;
constexpr auto reEnableQuietSeconds = 10;
// Snapshots of this many items or more leave megabytes free when they are dropped.
constexpr std::size_t largeSnapshot = 1000;

// The item as the alert names it: its application's path, else its name.
template <class Item>
std::string reportedName(const Item& item)
{
    return item.appUrl ? item.appUrl->path() : item.name.value_or("");
}

template <class Item>
platform::UserInfo startupItemPayload(const Item& item, const char* startupType)
{
    return {{AlertKey::newStartupItem, reportedName(item)}, {AlertKey::startupType, std::string(startupType)}};
}

bool isStartupProtectionOff()
{
    return isSwitchedOff(SettingsKey::isStartupProtectionEnabled);
}

// The items of a snapshot that grew which the previous one lacks, in order
// (pointing into `snapshot`); none when it did not grow.
template <class Item>
std::vector<const Item*> addedItems(const std::vector<Item>& snapshot, const std::vector<Item>& previous)
{
    if (snapshot.size() <= previous.size())
        return {};
    return recordsWithoutEqual(snapshot, previous);
}

// The application and this agent start themselves at login: they are never new
// startup items to alert on, wherever their bundles are.
template <class Item>
bool isProductsOwn(const Item& item)
{
    const auto identifier = item.bundle ? item.bundle->bundleIdentifier() : std::nullopt;
    return identifier && (*identifier == applicationBundleIdentifier ||
                          *identifier == platform::Bundle::main().bundleIdentifier());
}

// The alerts still waiting for items the new snapshot lacks are dropped: those
// items are gone again before they were shown (an item the snapshot still names
// keeps its alert).
template <class Item>
void withdrawGoneItems(const std::weak_ptr<AlertWindows>& alerts, const std::vector<Item>& snapshot,
                       const std::vector<Item>& previous, const char* startupType)
{
    std::set<std::string> present;
    for (const Item& item : snapshot)
        present.insert(reportedName(item));
    std::set<std::string> gone;
    for (const Item& item : previous)
        if (const auto name = reportedName(item); !present.contains(name))
            gone.insert(name);
    if (!gone.empty())
        withdrawStartupItemsOnMainQueue(alerts, std::move(gone), startupType);
}

template <class Item>
void raiseStartupItemAlert(const std::weak_ptr<AlertWindows>& alerts, const Item& item, const char* startupType)
{
    if (!isProductsOwn(item))
        raiseAlertOnMainQueue(alerts, AlertKind::startupItem, startupItemPayload(item, startupType));
}

} // namespace

void StartupItemTriage::takeSnapshots()
{
    launchAgents_ = takeLaunchAgentSnapshot_();
    loginItems_ = loginItemSnapshot();
}

void StartupItemTriage::launchAgentFolderEvent(const FileWatcherEvent& event)
{
    if (isStartupProtectionOff() || event.path.ends_with(".DS_Store") || isLaunchAgentComparisonQueued_.exchange(true))
        return;
    launchAgentQueue_.async([self = shared_from_this()] { self->compareLaunchAgents(); });
}

void StartupItemTriage::compareLaunchAgents()
{
    isLaunchAgentComparisonQueued_ = false; // a later event queues the next comparison
    auto snapshot = takeLaunchAgentSnapshot_();
    withdrawGoneItems(alerts_, snapshot, launchAgents_, StartupType::launchAgent);
    for (const LaunchAgent* added : addedItems(snapshot, launchAgents_))
        raiseStartupItemAlert(alerts_, *added, StartupType::launchAgent);
    const bool wasLarge = std::max(snapshot.size(), launchAgents_.size()) >= largeSnapshot;
    launchAgents_ = std::move(snapshot);
    // The memory a large snapshot and its alerts leave free goes back to the
    // system once the main thread has dealt with those alerts.
    if (wasLarge)
        platform::dispatch::asyncMain([] { ::malloc_trim(0); });
}

void StartupItemTriage::pollLoginItems()
{
    if (isStartupProtectionOff() || isLoginItemsWatching_.exchange(true))
        return;
    loginItemsQueue_.async([self = shared_from_this()] { self->compareLoginItems(); });
}

void StartupItemTriage::stop()
{
    {
        const std::lock_guard lock(stopMutex_);
        isStopped_ = true;
    }
    stopRequested_.notify_all();
    launchAgentQueue_.cancelAndWait();
    loginItemsQueue_.cancelAndWait();
    isLoginItemsWatching_ = false;          // a poll dropped unbegun never cleared it
    isLaunchAgentComparisonQueued_ = false; // nor did a comparison dropped unbegun
}

void StartupItemTriage::compareLoginItems()
{
    if (isStoppedWithin(pollDelay)) {
        isLoginItemsWatching_ = false;
        return;
    }
    auto snapshot = loginItemSnapshot();
    withdrawGoneItems(alerts_, snapshot, loginItems_, StartupType::loginItem);
    for (const LoginItem* added : addedItems(snapshot, loginItems_))
        if (isAlertedAfterReEnable(*added, now_()))
            raiseStartupItemAlert(alerts_, *added, StartupType::loginItem);
    loginItems_ = std::move(snapshot);
    isLoginItemsWatching_ = false;
}

bool StartupItemTriage::isStoppedWithin(std::chrono::milliseconds delay)
{
    std::unique_lock lock(stopMutex_);
    return stopRequested_.wait_for(lock, delay, [this] { return isStopped_; });
}

bool isAlertedAfterReEnable(const LoginItem& item, platform::Date now)
{
    platform::UserDefaults* suite = appGroupDefaults();
    if (!suite || !item.appUrl)
        return true;
    const auto path = suite->text(SettingsKey::startupItemEnabledPathAGSQ);
    const auto date = suite->date(SettingsKey::startupItemEnabledDateAGSQ);
    if (!path || !date || *path != item.appUrl->path())
        return true;
    return std::chrono::duration_cast<std::chrono::seconds>(now - *date).count() > reEnableQuietSeconds;
}
