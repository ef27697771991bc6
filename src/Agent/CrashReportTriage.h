#pragma once

#include "Agent/AlertWindows.h"
#include "Foundation/FileWatcher.h"

#include <memory>

// Judges the events of the crash-report watcher: every event for a report that
// exists raises the crash alert, unless alerts are snoozed, crash protection is
// off or the report is on the ignore list.
class CrashReportTriage {
public:
    explicit CrashReportTriage(std::weak_ptr<AlertWindows> alerts);

    // Main thread: the gate, then the existence test in the background. An event
    // telling that events were lost (must scan subfolders) passes the same gate and
    // queues a look at its folder instead: each report below it that changed since
    // the folder was last looked at this way (or since the triage began) and was not
    // alerted as it is now raises the alert.
    void crashReportEvent(const FileWatcherEvent& event) const;

private:
    struct ReportsSeen;

    std::weak_ptr<AlertWindows> alerts_;
    std::shared_ptr<ReportsSeen> seen_;
};
