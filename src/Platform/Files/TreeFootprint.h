#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace platform {

// What an item takes of its disk: the blocks allocated to it and to everything in
// it (a file's holes take none), and its entries, itself included; and when it
// last changed: the latest status change of an entry in it, or of the item's own
// data (its status changes when it is renamed). Two footprints of an item differ
// when anything was written, added, removed or renamed in it between them.
struct TreeFootprint {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
    std::int64_t lastChangeSeconds = 0;
    long lastChangeNanoseconds = 0;
    bool operator==(const TreeFootprint&) const = default;
};

// The footprint of the entry `name` of the open folder `folder`, looked at without
// following a link; an entry gone meanwhile counts as nothing, and folders nested
// more than `maximumDepth` below the item fail (TreeCopyError::tooDeep).
std::error_code measureTree(int folder, const std::string& name, int maximumDepth, TreeFootprint& footprint);

} // namespace platform
