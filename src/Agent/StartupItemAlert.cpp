/*
 * Builds the startup-item alert and feeds it. The constructor lays out a panel with a caption and
 * an eliding item label, adds a Manage Now button, sets the texts and subscribes to the
 * new-startup-item notification. Each notification that carries both an item and a type is offered
 * to the queued window base, which calls showItem when that item's turn comes. withdrawItems drops
 * matching entries that are still waiting, and clickedManageNow hands over to the application
 * before closing.
 */
#include "Agent/StartupItemAlert.h"

#include "Agent/AlertNotifications.h"
#include "Agent/AlertStyle.h"
#include "Agent/ApplicationHandOver.h"
#include "Controls/AgentNotificationNames.h"
#include "Controls/FlatButton.h"
#include "Foundation/Settings.h"
#include "Foundation/TextTable.h"
#include "Platform/LoginItems/FileURL.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

constexpr int windowWidth = 440;

} // namespace

using namespace alertstyle;

// The labels and the close button are pointers into widgets the base window has already built, so
// the base must construct them before this list runs.
ViewControllerRT::ViewControllerRT()
    : QueuedAlertWindow(windowWidth), btnClose(&closeButton()), lblAttention(heading()), lblMessage(message()),
      lblSubMessage(subMessage()), lblAppName(&productNameLabel())
{
    QFrame* panel = addPanel();
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(16, 12, 16, 12);
    lines->setSpacing(4);
    lblNewStartupItem = makeLabel(panel, 11, mutedColor);
    lblNewStartupItem->setWordWrap(true);
    lblStartupItem = new ElidingLabel(panel);
    styleLabel(*lblStartupItem, 13, textColor, true);
    lines->addWidget(lblNewStartupItem);
    lines->addWidget(lblStartupItem);

    QBoxLayout& buttons = addButtonRow();
    btnManageNow = makeActionButton(this, accentColor);
    connect(btnManageNow, &FlatButton::clicked, this, [this] { clickedManageNow(); });
    setMainButton(*btnManageNow);
    buttons.addStretch(1);
    buttons.addWidget(btnManageNow);

    btnManageNow->setText(screenText("IDS_BGX_189"));
    fitToTitle(*btnManageNow);
    lblAttention->setText(screenText("IDS_BGX_58"));
    lblMessage->setText(screenText("IDS_BGX_190"));
    lblSubMessage->setText(screenText("IDS_BGX_191"));
    lblNewStartupItem->setText(screenText("IDS_BGX_192"));
    // Refit runs after every text is set, so the window is sized to the final wording.
    refit();
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        AlertNotification::newStartupItem,
        [this](const platform::Notification& notification) { notificationUpdateUI(notification); });
}

void ViewControllerRT::notificationUpdateUI(const platform::Notification& notification)
{
    // A null from either lookup drops the notification, so an item is never offered without its
    // type.
    const std::string* item = notification.value<std::string>(AlertKey::newStartupItem);
    const std::string* type = notification.value<std::string>(AlertKey::startupType);
    if (!item || !type)
        return;
    offer({*item, *type});
}

void ViewControllerRT::withdrawItems(const std::set<std::string>& items, const std::string& startupType)
{
    // Only waiting entries go: an entry matches when its type is equal and its item is exactly one
    // of `items`.
    withdrawWaiting([&](const NewStartupItem& waiting) {
        return waiting.startupType == startupType && items.contains(waiting.item);
    });
}

void ViewControllerRT::showItem(const NewStartupItem& item)
{
    // The caption is rebuilt for each item with its type in parentheses, for example "<caption>
    // (T):" for type T.
    lblNewStartupItem->setText(screenText("IDS_BGX_192") + " (" + QString::fromStdString(item.startupType) + "):");
    // Only the last path component is shown; the eliding label shortens it further when it is too
    // wide.
    lblStartupItem->setText(QString::fromStdString(platform::lastPathComponent(item.item)));
    refit();
}

void ViewControllerRT::clickedManageNow()
{
    handOverToApplication(SettingsKey::clickedManageAppDateAGSQ, observeAGSQNotificationName);
    close();
}
