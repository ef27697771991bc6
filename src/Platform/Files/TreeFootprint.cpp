/*
 * Walks an item with visitTree, summing allocated blocks and counting entries, and keeps the
 * latest change time among them in the footprint.
 */
#include "Platform/Files/TreeFootprint.h"

#include "Platform/Files/TreeVisit.h"

namespace platform {

namespace {

void noteChange(const timespec& change, TreeFootprint& footprint)
{
    const auto seconds = static_cast<std::int64_t>(change.tv_sec);
    // Seconds are compared first and nanoseconds only on a tie, so (5 s, 900 ns) loses to (6 s, 0
    // ns).
    if (seconds > footprint.lastChangeSeconds ||
        (seconds == footprint.lastChangeSeconds && change.tv_nsec > footprint.lastChangeNanoseconds)) {
        footprint.lastChangeSeconds = seconds;
        footprint.lastChangeNanoseconds = change.tv_nsec;
    }
}

} // namespace

std::error_code measureTree(int folder, const std::string& name, int maximumDepth, TreeFootprint& footprint)
{
    footprint = {};
    return visitTree(folder, name, maximumDepth, [&footprint](const struct stat& entry, int depth) {
        // On Linux st_blocks counts 512-byte units, so a file's holes add nothing.
        footprint.bytes += static_cast<std::uint64_t>(entry.st_blocks) * 512;
        ++footprint.entries;
        // The item gives its modification time, and entries below it give their status-change
        // time.
        noteChange(depth == 0 ? entry.st_mtim : entry.st_ctim, footprint);
        return std::error_code();
    });
}

} // namespace platform
