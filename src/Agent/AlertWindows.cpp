/*
 * Keeps one lazily made window for each alert kind, indexed by the kind's value, and maps each
 * kind to its storyboard scene and notification name. showAlert shows the window before posting,
 * so the window already observes when the post is delivered. The free functions queue these calls
 * on the main queue through a weak pointer, so work queued after the windows end does nothing.
 */
#include "Agent/AlertWindows.h"

#include "Agent/AgentStoryboard.h"
#include "Agent/AlertNotifications.h"
#include "Agent/StartupItemAlert.h"
#include "Platform/Dispatch/Dispatch.h"

namespace {

struct KindScene {
    const char* identifier;
    const char* notification;
};

KindScene sceneOf(AlertKind kind)
{
    switch (kind) {
    case AlertKind::startupItem:
        return {AgentStoryboard::startupItemsWindowController, AlertNotification::newStartupItem};
    case AlertKind::download:
        return {AgentStoryboard::downloadProtectionWindowController, AlertNotification::newDownloadedItem};
    case AlertKind::crash:
        break;
    }
    // The crash case breaks out to here, so every path of the switch returns a scene.
    return {AgentStoryboard::crashesWindowController, AlertNotification::newCrashReport};
}

} // namespace

QWidget* AlertWindows::windowController(AlertKind kind)
{
    auto& window = windows_[static_cast<std::size_t>(kind)];
    // A storyboard without the scene leaves the slot null, and the next call tries again.
    if (!window)
        window = AgentStoryboard::instantiateControllerWithIdentifier(sceneOf(kind).identifier);
    return window.get();
}

void AlertWindows::showAlert(AlertKind kind, platform::UserInfo userInfo)
{
    QWidget* window = windowController(kind);
    if (!window)
        return;
    // On top, but the keyboard stays where the user types (the window shows
    // without activating; a click activates it).
    window->show();
    window->raise();
    platform::NotificationCenter::defaultCenter().post(sceneOf(kind).notification, std::move(userInfo));
}

void AlertWindows::withdrawStartupItems(const std::set<std::string>& items, const std::string& startupType)
{
    // Null when the startup window was never made or is not a ViewControllerRT, and then nothing
    // is withdrawn.
    if (auto* window = dynamic_cast<ViewControllerRT*>(windows_[static_cast<std::size_t>(AlertKind::startupItem)].get()))
        window->withdrawItems(items, startupType);
}

void withdrawStartupItemsOnMainQueue(std::weak_ptr<AlertWindows> windows, std::set<std::string> items,
                                     std::string startupType)
{
    platform::dispatch::asyncMain(
        [windows = std::move(windows), items = std::move(items), startupType = std::move(startupType)] {
            if (const auto alive = windows.lock())
                alive->withdrawStartupItems(items, startupType);
        });
}

void raiseAlertOnMainQueue(std::weak_ptr<AlertWindows> windows, AlertKind kind, platform::UserInfo userInfo)
{
    // mutable lets userInfo be moved into showAlert instead of copied.
    platform::dispatch::asyncMain([windows = std::move(windows), kind, userInfo = std::move(userInfo)]() mutable {
        if (const auto alive = windows.lock())
            alive->showAlert(kind, std::move(userInfo));
    });
}
