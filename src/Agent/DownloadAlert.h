#pragma once

#include "Agent/AlertLabels.h"
#include "Agent/QueuedAlertWindow.h"
#include "Detection/Clean.h"
#include "Detection/Records.h"
#include "Platform/Files/ItemIdentity.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <optional>
#include <string>
#include <vector>

class FlatButton;
class QPushButton;

// A download that matched a signature record, as the alert is handed it. One
// path is one alert: a second hit on it is the same alert.
struct DownloadHit {
    std::string path;
    std::optional<MalwareList> record;
    std::optional<platform::ItemIdentity> found = {}; // the entry matched: Delete removes only that one
    // Why a Delete kept the item after the user closed its alert.
    std::optional<KeptItem> kept = {};
    bool operator==(const DownloadHit& other) const { return path == other.path; }
};

template <>
struct std::hash<DownloadHit> {
    std::size_t operator()(const DownloadHit& hit) const { return std::hash<std::string>()(hit.path); }
};

// The download alert: a download that matches a signature record, its details,
// and Delete (to the Trash or for good), Ignore This App and Close (both only
// dismiss it). Filled by "NewDownloadedItem"; hits that come while one is shown
// wait their turn and are shown one after another. While Delete works its button
// keeps the keyboard, refuses presses and tells a screen reader what came of it;
// an item whose alert was closed meanwhile and that was kept is alerted again with
// the reason. Main thread only.
class DownloadProtectionViewController : public QueuedAlertWindow<DownloadHit> {
public:
    // btnDelete's tag: the item is there and Delete removes it, or it was removed
    // and the same button closes the alert.
    enum DeleteState { itemPresent = 1, itemRemoved = 2 };

    DownloadProtectionViewController();

    void clickedDelete();
    void clickedIgnoreThisApp();

    std::optional<std::string> path() const;
    int deleteState() const { return deleteState_; }
    // Whether a removal that Delete started is under way.
    bool isRemoving() const { return removing_; }

    HandCursorButton* btnClose;
    QLabel* lblAttention;
    QLabel* lblMessage;
    QLabel* lblSubMessage;
    FlatButton* btnDelete;
    QLabel* lblAppName;
    QPushButton* btnIgnoreThisApp;
    QLabel* lblAppNameValue;
    BadgeLabel* lblThreatValue;
    QLabel* lblCompanyValue;
    QLabel* lblVersionValue;
    ElidingLabel* lblPathValue;
    QLabel* lblDetailsCaps;
    QLabel* lblAppCaps;
    QLabel* lblThreatCaps;
    QLabel* lblCompanyCaps;
    QLabel* lblVersionCaps;
    QLabel* lblPathCaps;

protected:
    // A hit without its record keeps the labels as they are.
    void showItem(const DownloadHit& hit) override;
    // Every close (Close, Ignore This App, Delete once removed) takes the shown
    // path off the list of alerted downloads.
    void dismissed(const DownloadHit& hit) override;

private:
    void makeDetails();
    QWidget* makeThreatBadge(QWidget* panel);
    void makeButtons();
    void notificationUpdateUI(const platform::Notification& notification);
    void fillDetails(const MalwareList& record);
    void showState(DeleteState state);
    void showRemoving(bool removing);
    // A removal of `removed` ended, keeping it for a reason or not.
    void removalEnded(const std::string& removed, const std::optional<KeptItem>& kept);
    void showRemovalResult(const std::optional<KeptItem>& kept);
    void showKept(const KeptItem& kept);
    std::optional<DownloadHit> takeClosedWhileRemoving(const std::string& path);
    void alertAgain(DownloadHit hit, const KeptItem& kept);

    DeleteState deleteState_ = itemPresent;
    bool removing_ = false;
    // Items whose alert the user closed while their removal ran.
    std::vector<DownloadHit> closedWhileRemoving_;
    platform::ObservationToken observer_;
};

// The publishers and the versions of a record's publisher rows, each joined by
// ", " in row order; rows without the value are skipped.
struct PublisherTexts {
    std::string company;
    std::string version;
};
PublisherTexts publisherTexts(const MalwareList& record);
