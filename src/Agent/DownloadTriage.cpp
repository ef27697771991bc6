/*
 * Filters the downloads watcher's events on the main thread and matches item names against the
 * records' known paths on global queues. downloadEvent sends an event that reports lost events to
 * rescan; any other event must pass passesGate before matchDownload runs. offerAgain replays paths
 * that were alerted earlier as made-up arrivals through downloadEvent. matchDownload lists a path
 * as alerted before it raises the alert, and the gate refuses listed paths, so the list keeps a
 * second alert off a path. QueuedRescans keeps at most one waiting rescan per folder.
 */
#include "Agent/DownloadTriage.h"

#include "Agent/AlertNotifications.h"
#include "Agent/AlertedDownloads.h"
#include "Foundation/IgnoreList.h"
#include "Foundation/ProtectionSwitch.h"
#include "Detection/SharedLists.h"
#include "Foundation/Settings.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/FSEvents/EventStream.h"
#include "Platform/Files/ItemIdentity.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/LoginItems/FileURL.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <filesystem>

namespace {

// Counted in user-visible characters: "a.js" has 4 and is never matched, while "setup" has 5 and
// can be.
constexpr std::size_t shortestMatchedName = 5;

// Characters as the user sees them (grapheme clusters), not bytes.
std::size_t characterCount(const std::string& text)
{
    const QString string = QString::fromStdString(text);
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, string);
    std::size_t count = 0;
    // Each step lands on the next grapheme boundary after the current one, so "abc" gives 3 and an
    // empty text gives 0.
    while (boundaries.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isFileEventWithoutRename(std::uint32_t flags)
{
    using namespace platform::fsevents;
    // True only for a file without a rename flag: kItemIsFile alone gives true (dropped), a file
    // with kItemRenamed gives false, and a folder gives false.
    return (flags & (kItemIsFile | kItemRenamed)) == kItemIsFile;
}

bool isInUnfinishedDownload(const std::string& path)
{
    // The trailing slash makes this hold only for items inside a ".download" folder, not for the
    // folder itself.
    return path.find(".download/") != std::string::npos;
}

// The background step: match, then the alert step for an item still there, with
// the entry found at the path, which is all its Delete may remove.
void matchDownload(const std::string& path, const std::vector<MalwareList>& records,
                   const std::weak_ptr<AlertWindows>& alerts)
{
    if (path.ends_with(".DS_Store") || records.empty())
        return;
    auto hit = recordMatchingDownloadName(platform::lastPathComponent(path), records);
    if (!hit)
        return;
    // The identity is taken only after a name match; an item gone by then gives none and raises no
    // alert. The path is listed as alerted before the alert goes up.
    const auto found = platform::identityAt(path);
    if (!found || !addAlertedDownloadPath(path))
        return;
    raiseAlertOnMainQueue(alerts, AlertKind::download,
                          {{AlertKey::newDownloadedItem, path},
                           {AlertKey::detectedMalwareList, std::move(*hit)},
                           {AlertKey::foundItem, *found}});
}

void matchDownloadsBelow(const std::string& folder, const std::weak_ptr<AlertWindows>& alerts)
{
    const auto records = malwareRecords().current(); // shared, not copied
    if (records->empty())
        return;
    const auto ignored = IgnoredPaths::stored();
    forEachEntryBelow(folder, [&](const std::filesystem::path& entry) {
        const std::string& path = entry.native();
        // A rescan skips the gate's flag test, so files written in place are matched too;
        // matchDownload's listing stops paths that are already alerted.
        if (!isInUnfinishedDownload(path) && !ignored.covers(path))
            matchDownload(path, *records, alerts);
    });
}

} // namespace

void DownloadTriage::downloadEvent(const FileWatcherEvent& event) const
{
    if (event.mustScanSubDirs()) {
        // There is no gate here; rescan checks the protection switch itself.
        rescan(event.path);
        return;
    }
    if (!passesGate(event))
        return;
    platform::dispatch::asyncGlobal([path = event.path, alerts = alerts_] {
        // The records are read on the worker when the match runs, not when the event came.
        matchDownload(path, *malwareRecords().current(), alerts);
    });
}

void DownloadTriage::rescan(const std::string& folder) const
{
    // queue answers false when the folder already waits, so repeated lost-events events collapse
    // into one rescan. begin takes the folder off before the walk, so an event during the walk
    // queues another.
    if (isSwitchedOff(SettingsKey::isActiveProtectionEnabled) || !rescans_->queue(folder))
        return;
    platform::dispatch::asyncGlobal([folder, alerts = alerts_, rescans = rescans_] {
        rescans->begin(folder);
        matchDownloadsBelow(folder, alerts);
    });
}

void DownloadTriage::offerAgain(const std::vector<std::string>& waitingPaths) const
{
    for (const auto& path : waitingPaths) {
        (void)platform::putBackLeftAside(path); // what an agent ended during its Delete left aside
        std::error_code error;
        // symlink_status judges a link itself rather than its target.
        const auto status = std::filesystem::symlink_status(path, error);
        if (error || !std::filesystem::exists(status))
            continue;
        FileWatcherEvent arrival;
        arrival.path = path;
        // The created and renamed flags let the arrival through isFileEventWithoutRename, so it
        // passes the same gate as a real arrival.
        arrival.flags = platform::fsevents::kItemCreated | platform::fsevents::kItemRenamed |
                        (std::filesystem::is_directory(status) ? platform::fsevents::kItemIsDir
                                                               : platform::fsevents::kItemIsFile);
        downloadEvent(arrival);
    }
}

// The tests of the event alone come first: most events (files written in place)
// fail them, and then no setting is read.
bool DownloadTriage::passesGate(const FileWatcherEvent& event)
{
    return !isInUnfinishedDownload(event.path) && !isFileEventWithoutRename(event.flags) &&
           !isSwitchedOff(SettingsKey::isActiveProtectionEnabled) && !IgnoredPaths::stored().covers(event.path) &&
           !isAlertedDownloadPath(event.path);
}

std::optional<MalwareList> recordMatchingDownloadName(const std::string& name, const std::vector<MalwareList>& records)
{
    // Short names are refused before any record is searched.
    if (characterCount(name) < shortestMatchedName)
        return std::nullopt;
    // A case-sensitive substring test on shortPath; the first record in order with any such row
    // wins.
    const auto holdsName = [&](const Paths& row) { return row.shortPath && row.shortPath->find(name) != std::string::npos; };
    const auto hit = std::find_if(records.begin(), records.end(), [&](const MalwareList& record) {
        return record.paths && std::any_of(record.paths->begin(), record.paths->end(), holdsName);
    });
    return hit == records.end() ? std::nullopt : std::optional<MalwareList>(*hit);
}
