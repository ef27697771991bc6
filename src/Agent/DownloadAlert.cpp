/*
 * Builds and runs the download alert window. The constructor lays out the details panel and the
 * buttons, then subscribes to the new-download notification, whose handler offers each hit to the
 * queue that QueuedAlertWindow keeps. showItem fills the labels from a hit's record and from any
 * reason it was kept. Delete runs removeDownload on a global queue and posts the outcome back to
 * the main queue. There, removalEnded either shows the outcome on the alert still showing that
 * path, or alerts again when a hit the user closed meanwhile was kept. deleteState_ and removing_
 * decide what the next Delete press does.
 */
#include "Agent/DownloadAlert.h"

#include "Agent/AlertNotifications.h"
#include "Agent/AlertStyle.h"
#include "Agent/AlertedDownloads.h"
#include "Controls/ButtonStyling.h"
#include "Controls/FlatButton.h"
#include "Controls/HandCursorButton.h"
#include "Foundation/ProtectedPaths.h"
#include "Foundation/Settings.h"
#include "Foundation/TextTable.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/FileManager/FileManager.h"
#include "Screens/Common/KeptItemLine.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace {

constexpr int windowWidth = 480;
const QColor ignoreTitleColor(162, 162, 162);

bool isMoveToTrashOn()
{
    // An unset setting counts as on, so moving to the Trash is the default; only a stored value
    // turns it off.
    const auto stored = readSetting(SettingsKey::moveDeletedToTrash);
    return !stored || *stored->asBoolean();
}

// Removes the item as Delete does, on a worker: nothing when it went, else what
// was kept and why.
std::optional<KeptItem> removeDownload(const std::string& path, bool moveToTrash,
                                       const std::optional<platform::ItemIdentity>& found)
{
    // A protected path is refused before any removal is tried and comes back as kept with that
    // reason, so the alert can say why.
    if (isProtectedPath(path)) {
        std::cout << "Not removed: \"" << path << "\" is a protected path" << std::endl;
        return KeptItem{path, KeptReason::protectedPath};
    }
    // A failure answer means nothing was removed. `found` is passed on so that the removal is held
    // to the entry matched when the alert was raised.
    if (auto failure = removeAsRightsAllow(path, moveToTrash, found))
        return KeptItem{path, KeptReason::notRemoved, std::move(*failure)};
    return std::nullopt;
}

void appendJoined(std::string& joined, const std::optional<std::string>& value)
{
    // A missing value is skipped. The first value goes in bare and each later one after ", ": "A",
    // none, "B" gives "A, B".
    if (!value)
        return;
    joined += (joined.empty() ? "" : ", ") + *value;
}

} // namespace

using namespace alertstyle;

PublisherTexts publisherTexts(const MalwareList& record)
{
    PublisherTexts texts;
    // A record without publisher rows gives two empty texts.
    for (const auto& row : record.publisher.value_or(std::vector<Publisher>{})) {
        appendJoined(texts.company, row.publisher);
        appendJoined(texts.version, row.version);
    }
    return texts;
}

DownloadProtectionViewController::DownloadProtectionViewController()
    : QueuedAlertWindow(windowWidth), btnClose(&closeButton()), lblAttention(heading()), lblMessage(message()),
      lblSubMessage(subMessage()), lblAppName(&productNameLabel())
{
    makeDetails();
    makeButtons();
    // The observer is added only after makeDetails and makeButtons, so the fillDetails and
    // showState its handler reaches find every label and button made.
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        AlertNotification::newDownloadedItem,
        [this](const platform::Notification& notification) { notificationUpdateUI(notification); });
    showState(itemPresent);
}

void DownloadProtectionViewController::makeDetails()
{
    QFrame* panel = addPanel();
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 12, 16, 14);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(7);
    lblDetailsCaps = makeLabel(panel, 10, mutedColor, true);
    lblDetailsCaps->setText(screenText("IDS_BGX_184"));
    // The caption spans both columns of row 0, above the caption/value pairs.
    grid->addWidget(lblDetailsCaps, 0, 0, 1, 2);
    // Values fill their column, so that a long one wraps at the width it is shown in.
    const auto addRow = [&](int row, QLabel*& caption, const QString& captionText, QWidget* value) {
        caption = makeLabel(panel, 12, mutedColor);
        caption->setText(captionText);
        grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1);
    };
    lblAppNameValue = makeLabel(panel, 12, textColor, true);
    lblCompanyValue = makeLabel(panel, 12, textColor);
    lblVersionValue = makeLabel(panel, 12, textColor);
    lblPathValue = new ElidingLabel(panel);
    styleLabel(*lblPathValue, 12, textColor);
    addRow(1, lblAppCaps, screenText("IDS_BGX_185"), lblAppNameValue);
    addRow(2, lblThreatCaps, screenText("IDS_BGX_186"), makeThreatBadge(panel));
    addRow(3, lblCompanyCaps, screenText("IDS_BGX_64") + ":", lblCompanyValue);
    addRow(4, lblVersionCaps, screenText("IDS_BGX_65") + ":", lblVersionValue);
    addRow(5, lblPathCaps, screenText("IDS_BGX_187"), lblPathValue);
    for (QLabel* value : {lblAppNameValue, lblCompanyValue, lblVersionValue})
        value->setWordWrap(true);
    // Only the value column stretches, so captions keep their own width and values take the rest
    // of the row.
    grid->setColumnStretch(1, 1);
}

// The threat as a red badge as wide as its text.
QWidget* DownloadProtectionViewController::makeThreatBadge(QWidget* panel)
{
    auto* holder = new QWidget(panel);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    lblThreatValue = new BadgeLabel(dangerColor, holder);
    styleLabel(*lblThreatValue, 11, Qt::white, true);
    row->addWidget(lblThreatValue);
    // The stretch takes the spare width, so the badge stays as wide as its text.
    row->addStretch(1);
    return holder;
}

void DownloadProtectionViewController::makeButtons()
{
    QBoxLayout& row = addButtonRow();
    btnIgnoreThisApp = new HandCursorButton(this);
    btnIgnoreThisApp->setFlat(true);
    QFont font = btnIgnoreThisApp->font();
    font.setPixelSize(15);
    setText(*btnIgnoreThisApp, screenText("IDS_BGX_188"), ignoreTitleColor, font);
    // The disabled colour shows while showRemoving disables this button during a removal.
    btnIgnoreThisApp->setStyleSheet("QPushButton { border: none; color: #a2a2a2; padding: 0 4px; }"
                                    "QPushButton:hover { color: #6c7580; }"
                                    "QPushButton:disabled { color: rgba(162, 162, 162, 50%); }");
    // It only closes the window, which dismisses the shown hit through closeEvent just as Close
    // does; nothing is added to any ignore list here.
    connect(btnIgnoreThisApp, &QPushButton::clicked, this, [this] { clickedIgnoreThisApp(); });
    btnDelete = makeActionButton(this, dangerColor);
    connect(btnDelete, &FlatButton::clicked, this, [this] { clickedDelete(); });
    setMainButton(*btnDelete);
    row.addWidget(btnIgnoreThisApp);
    // The stretch pushes Delete to the right edge, with Ignore This App on the left.
    row.addStretch(1);
    row.addWidget(btnDelete);
}

void DownloadProtectionViewController::notificationUpdateUI(const platform::Notification& notification)
{
    const auto* itemPath = notification.value<std::string>(AlertKey::newDownloadedItem);
    // A notification without the path is dropped. The record and identity may be missing; such a
    // hit is still queued, and showItem then leaves the labels as they are.
    if (!itemPath)
        return;
    const auto* record = notification.value<MalwareList>(AlertKey::detectedMalwareList);
    const auto* found = notification.value<platform::ItemIdentity>(AlertKey::foundItem);
    offer({*itemPath, record ? std::optional(*record) : std::nullopt, found ? std::optional(*found) : std::nullopt});
}

std::optional<std::string> DownloadProtectionViewController::path() const
{
    // None while nothing is shown.
    return shownItem() ? std::optional(shownItem()->path) : std::nullopt;
}

void DownloadProtectionViewController::showItem(const DownloadHit& hit)
{
    if (hit.record)
        fillDetails(*hit.record);
    // This runs after fillDetails because fillDetails calls showState, which resets the sub
    // message; showKept then puts the kept reason in its place.
    if (hit.kept)
        showKept(*hit.kept);
}

void DownloadProtectionViewController::fillDetails(const MalwareList& record)
{
    const PublisherTexts publishers = publisherTexts(record);
    // The values' column is laid out by now: the window shows before its item comes.
    const int valueWidth = lblAppNameValue->contentsRect().width();
    setWrappedText(*lblAppNameValue, QString::fromStdString(record.appName.value_or("")), valueWidth);
    lblThreatValue->setText(QString::fromStdString(record.sigInfo.value_or("")));
    // An empty threat text hides the badge rather than showing a red box with no text.
    lblThreatValue->setVisible(!lblThreatValue->text().isEmpty());
    setWrappedText(*lblCompanyValue, QString::fromStdString(publishers.company), valueWidth);
    setWrappedText(*lblVersionValue, QString::fromStdString(publishers.version), valueWidth);
    // The path comes from the shown hit, not from the record.
    lblPathValue->setText(QString::fromStdString(path().value_or("")));
    // This resets the headings and Delete to the present state for each filled item, whatever the
    // item before it ended in.
    showState(itemPresent);
}

void DownloadProtectionViewController::showState(DeleteState state)
{
    deleteState_ = state;
    // This comes first because showRemoving(false) sets Delete's text, colour and description for
    // a present item; the lines below then overwrite them for `state`.
    showRemoving(false);
    const bool present = state == itemPresent;
    lblAttention->setText(screenText(present ? "IDS_BGX_58" : "IDS_BGX_181"));
    lblMessage->setText(screenText(present ? "IDS_BGX_179" : "IDS_BGX_182"));
    lblSubMessage->setText(screenText(present ? "IDS_BGX_180" : "IDS_BGX_183"));
    setBadge(present ? Badge::attention : Badge::done);
    // Once the item is removed, only Delete stays, and it now closes the alert.
    btnIgnoreThisApp->setHidden(!present);
    btnDelete->setText(screenText(present ? "IDS_BGX_41" : "IDS_BGX_170"));
    // The result, for a reader on the button that has the keyboard.
    btnDelete->setAccessibleDescription(present ? QString() : lblAttention->text() + ": " + alertDescription());
    setActionButtonColor(*btnDelete, present ? dangerColor : safeColor);
    fitToTitle(*btnDelete);
    refit();
}

void DownloadProtectionViewController::clickedDelete()
{
    // After a removal the same button closes the window, which moves on to the next waiting hit or
    // closes.
    if (deleteState_ == itemRemoved) {
        close();
        return;
    }
    const auto& shown = shownItem();
    // With no shown item, or with a removal running, the press is refused. The button stays
    // enabled so that it keeps the keyboard (see showRemoving).
    if (!shown || removing_)
        return;
    if (isActiveWindow())
        btnDelete->setFocus(Qt::OtherFocusReason); // where the work and its result show
    showRemoving(true);
    // Off the main thread, so that the agent goes on alerting while it runs; a quit
    // meanwhile stops it (see platform::stopTreeWalks()).
    platform::dispatch::asyncGlobal([alert = QPointer(this), path = shown->path, found = shown->found,
                                     moveToTrash = isMoveToTrashOn()] {
        // The result is posted back to the main queue. There the QPointer is empty if the window
        // was destroyed meanwhile, and the result is then dropped. The trash setting was read on
        // the main thread when the press came.
        auto kept = removeDownload(path, moveToTrash, found);
        platform::dispatch::asyncMain([alert, path, kept = std::move(kept)] {
            if (alert)
                alert->removalEnded(path, kept);
        });
    });
}

// Delete stays enabled while it works, so that the keyboard stays on it; it refuses
// presses meanwhile (clickedDelete).
void DownloadProtectionViewController::showRemoving(bool removing)
{
    removing_ = removing;
    setBusy(removing);
    btnIgnoreThisApp->setEnabled(!removing);
    // The description of an earlier result is cleared, so a screen reader does not announce it
    // while the new work runs.
    btnDelete->setAccessibleDescription({});
    btnDelete->setText(screenText(removing ? "IDS_BGX_320" : "IDS_BGX_41"));
    setActionButtonColor(*btnDelete, removing ? mutedColor : dangerColor);
    fitToTitle(*btnDelete);
}

void DownloadProtectionViewController::removalEnded(const std::string& removed, const std::optional<KeptItem>& kept)
{
    // The entry is taken out whichever branch follows, so a closed hit never stays listed once its
    // removal has ended.
    auto closed = takeClosedWhileRemoving(removed);
    // The result shows here only while this window still waits on a removal of this same path. A
    // hit closed meanwhile needs nothing when it was removed; when it was kept, it is alerted
    // again.
    if (removing_ && path() == removed)
        showRemovalResult(kept);
    else if (closed && kept)
        alertAgain(std::move(*closed), *kept);
}

void DownloadProtectionViewController::showRemovalResult(const std::optional<KeptItem>& kept)
{
    showRemoving(false);
    // deleteState_ stays itemPresent, so a further press tries the removal again.
    if (kept)
        showKept(*kept); // Delete stays offered
    else
        showState(itemRemoved);
    // Focus returns to Delete, where the result is now described.
    if (isActiveWindow())
        btnDelete->setFocus(Qt::OtherFocusReason);
}

// The line under the message, and the description of Delete, say why it was kept.
void DownloadProtectionViewController::showKept(const KeptItem& kept)
{
    const QString line = QString::fromStdString(keptItemLine(kept));
    lblSubMessage->setText(line);
    btnDelete->setAccessibleDescription(line);
    refit();
}

std::optional<DownloadHit> DownloadProtectionViewController::takeClosedWhileRemoving(const std::string& path)
{
    // The match is by path, and only the first entry for that path is taken.
    const auto closed = std::ranges::find(closedWhileRemoving_, path, &DownloadHit::path);
    if (closed == closedWhileRemoving_.end())
        return std::nullopt;
    DownloadHit hit = std::move(*closed);
    closedWhileRemoving_.erase(closed);
    return hit;
}

// The kept item is listed as alerted again and shown with the reason: at once when
// it is the shown item, else in its turn.
void DownloadProtectionViewController::alertAgain(DownloadHit hit, const KeptItem& kept)
{
    // dismissed took the path off the alerted list; listing it again makes passesGate drop new
    // events for it while it waits.
    addAlertedDownloadPath(hit.path);
    if (path() == hit.path) {
        // The shown item already holds the path, so the reason is shown in place rather than
        // offered as a second hit.
        if (!removing_) // a Delete of it runs again: its own result follows
            showKept(kept);
    } else {
        hit.kept = kept;
        offer(std::move(hit));
    }
    // The window may have closed after its last item, so it is shown and raised again.
    show();
    raise();
}

void DownloadProtectionViewController::clickedIgnoreThisApp()
{
    close();
}

void DownloadProtectionViewController::dismissed(const DownloadHit& hit)
{
    // The path is taken off the alerted list, so a later event for it can raise a new alert.
    removeAlertedDownloadPath(hit.path);
    if (removing_) // the removal goes on: should it keep the item, the item is alerted again
        closedWhileRemoving_.push_back(hit);
    // dismissed runs before the next hit shows, so that hit starts as present and not busy.
    deleteState_ = itemPresent;
    showRemoving(false);
}
