#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>

// The rescans of watched folders a triage has queued and not yet begun: a folder
// is queued at most once, as the rescan that begins later sees its newest state.
class QueuedRescans {
public:
    // True when `folder` is newly queued; false when a rescan of it waits already.
    bool queue(const std::string& folder);
    // The rescan of `folder` begins: a later request queues another.
    void begin(const std::string& folder);

private:
    std::mutex mutex_;
    std::set<std::string> folders_;
};

// Calls `visit` with the path of every entry below `folder` (the folder's own
// path, a link to a folder included, leads the names), depth first; links are
// listed but never followed. A folder that cannot be listed, or that moves away
// meanwhile, is passed over and the walk goes on with the rest.
void forEachEntryBelow(const std::string& folder, const std::function<void(const std::filesystem::path&)>& visit);
