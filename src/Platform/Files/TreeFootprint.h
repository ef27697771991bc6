#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace platform {

// What an item takes of its disk: the blocks allocated to it and to everything in
// it (a file's holes take none), and its entries, itself included.
struct TreeFootprint {
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
};

// The footprint of the entry `name` of the open folder `folder`, looked at without
// following a link; an entry gone meanwhile counts as nothing, and folders nested
// more than `maximumDepth` below the item fail (TreeCopyError::tooDeep).
std::error_code measureTree(int folder, const std::string& name, int maximumDepth, TreeFootprint& footprint);

} // namespace platform
