/*
 * Keeps, under a mutex, the set of folders with a rescan waiting: queue is called on the main
 * thread and begin on a worker. forEachEntryBelow walks a folder tree with an explicit stack
 * instead of recursion.
 */
#include "Agent/QueuedRescans.h"

#include <vector>

namespace fs = std::filesystem;

bool QueuedRescans::queue(const std::string& folder)
{
    const std::lock_guard lock(mutex_);
    // True only when the folder was not already waiting.
    return folders_.insert(folder).second;
}

void QueuedRescans::begin(const std::string& folder)
{
    const std::lock_guard lock(mutex_);
    folders_.erase(folder);
}

void forEachEntryBelow(const std::string& folder, const std::function<void(const fs::path&)>& visit)
{
    std::vector<fs::path> folders{folder};
    while (!folders.empty()) {
        const fs::path listed = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        // A listing error ends only this folder's listing; the walk goes on with the others.
        for (fs::directory_iterator it(listed, error), end; !error && it != end; it.increment(error)) {
            visit(it->path());
            std::error_code unknown;
            // A link to a folder is visited but not entered, so a loop of links cannot make the
            // walk endless.
            if (!it->is_symlink(unknown) && it->is_directory(unknown))
                folders.push_back(it->path());
        }
    }
}
