#include "Agent/CrashReportTriage.h"

#include "Agent/AlertNotifications.h"
#include "Agent/CrashSnooze.h"
#include "Agent/QueuedRescans.h"
#include "Foundation/IgnoreList.h"
#include "Foundation/ProtectionSwitch.h"
#include "Foundation/Settings.h"
#include "Platform/Dispatch/Dispatch.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace {

using Nanoseconds = std::chrono::nanoseconds;

// A report changed this long before a look may carry an older change time (the
// file system's clock is coarser): it is looked for again at the next look.
constexpr Nanoseconds changeTimeSlack = std::chrono::seconds(1);

Nanoseconds now()
{
    return std::chrono::system_clock::now().time_since_epoch();
}

// The item at `path` (a link itself); none when nothing is there.
std::optional<struct stat> statusOf(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

Nanoseconds changeTime(const struct stat& status)
{
    return std::chrono::seconds(status.st_ctim.tv_sec) + Nanoseconds(status.st_ctim.tv_nsec);
}

} // namespace

// What the triage alerted and when it last looked at its folders, shared by the
// background steps.
struct CrashReportTriage::ReportsSeen {
    std::mutex mutex;
    const Nanoseconds begun = now();
    std::map<std::string, Nanoseconds> lastLook; // folder -> when it was last looked at
    std::map<std::string, Nanoseconds> alerted;  // report -> its change time when alerted
    QueuedRescans rescans;

    // Whether the report, as it is now (its change time), is not alerted yet; it
    // counts as alerted from now on.
    bool isNewlyAlerted(const std::string& report, Nanoseconds changed)
    {
        const std::lock_guard lock(mutex);
        const auto [entry, added] = alerted.try_emplace(report, changed);
        if (!added && entry->second == changed)
            return false;
        entry->second = changed;
        return true;
    }

    // The change time from which reports below `folder` are new to a look now;
    // what was alerted before it is forgotten.
    Nanoseconds beginLook(const std::string& folder)
    {
        const std::lock_guard lock(mutex);
        const auto last = lastLook.find(folder);
        const Nanoseconds since = last == lastLook.end() ? begun : std::max(begun, last->second - changeTimeSlack);
        lastLook[folder] = now();
        std::erase_if(alerted, [&](const auto& entry) {
            return entry.first.starts_with(folder + "/") && entry.second < since;
        });
        return since;
    }

    // Alerts each report below `folder` new to this look.
    void lookForNewReports(const std::string& folder, const std::weak_ptr<AlertWindows>& alerts)
    {
        const Nanoseconds since = beginLook(folder);
        const auto ignored = IgnoredPaths::stored();
        forEachEntryBelow(folder, [&](const std::filesystem::path& entry) {
            const std::string& report = entry.native();
            const auto status = statusOf(report);
            if (status && S_ISREG(status->st_mode) && changeTime(*status) >= since && !report.ends_with(".DS_Store") &&
                !ignored.covers(report) && isNewlyAlerted(report, changeTime(*status)))
                raiseAlertOnMainQueue(alerts, AlertKind::crash, {{AlertKey::crashReport, report}});
        });
    }
};

CrashReportTriage::CrashReportTriage(std::weak_ptr<AlertWindows> alerts)
    : alerts_(std::move(alerts)), seen_(std::make_shared<ReportsSeen>())
{
}

void CrashReportTriage::crashReportEvent(const FileWatcherEvent& event) const
{
    if (isCrashAlertSnoozed() || isSwitchedOff(SettingsKey::isCrashesProtectionEnabled) ||
        IgnoredPaths::stored().covers(event.path))
        return;
    if (event.mustScanSubDirs()) {
        if (!seen_->rescans.queue(event.path))
            return;
        platform::dispatch::asyncGlobal([folder = event.path, alerts = alerts_, seen = seen_] {
            seen->rescans.begin(folder);
            seen->lookForNewReports(folder, alerts);
        });
        return;
    }
    platform::dispatch::asyncGlobal([path = event.path, alerts = alerts_, seen = seen_] {
        const auto status = statusOf(path);
        if (path.ends_with(".DS_Store") || !status)
            return;
        seen->isNewlyAlerted(path, changeTime(*status));
        raiseAlertOnMainQueue(alerts, AlertKind::crash, {{AlertKey::crashReport, path}});
    });
}
