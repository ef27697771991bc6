#pragma once

#include "Platform/Files/ItemIdentity.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

// A copy of an item, a folder with everything in it, on descriptors: the same walk
// serves the move to the Trash across file systems and the install of a release.
// Every entry is opened without following a link and without blocking, and judged
// by fstat of what was opened (a link by fstat of the link itself), so an entry
// swapped for a link, a FIFO or a device while the walk runs is taken for what it
// is, and no attribute call made for a link follows it: a regular file is copied (holes kept
// as holes), a folder walked, and the rest as the rules say. The walk never enters
// another file system, and it holds two descriptors a folder deep. It ends at
// stopTreeWalks() (see WalkStop.h), leaving nothing of itself.
namespace platform {

// Why a copy stopped, besides what the system calls report.
enum class TreeCopyError {
    notOwned = 1,    // an entry belongs to another user than the rules name
    notFileOrFolder, // a link, FIFO, socket or device where only files and folders are taken
    otherFileSystem, // an entry lies on another file system than the item
    tooManyBytes,
    tooManyMembers,
    tooDeep,
};
const std::error_category& treeCopyCategory();
std::error_code make_error_code(TreeCopyError error);

struct TreeCopyRules {
    // Only regular files and folders are taken, anything else fails the copy.
    // Otherwise a link is copied as a link, a FIFO made anew, and a socket or a
    // device, which holds no data, left out.
    bool filesAndFoldersOnly = false;
    // The owner, group and times of each entry kept, as `cp -a` keeps them (the
    // owner only where the rights allow); otherwise the copy is the caller's, with
    // the times of its making.
    bool keepsOwnersAndTimes = true;
    mode_t keptModeBits = 07777;
    std::optional<uid_t> owner; // every entry must belong to this user
    std::uint64_t maximumBytes = std::numeric_limits<std::uint64_t>::max(); // the files' sizes, holes counted
    std::uint64_t maximumMembers = std::numeric_limits<std::uint64_t>::max(); // entries below the item
    int maximumDepth = 128; // folders nested below the item's own
};

// Where a copy failed: why, and the name of the entry it failed at.
struct TreeCopyFailure {
    std::error_code error;
    std::string entry;
};

// Copies the entry `name` of the open folder `from` as the new entry `copyName` of
// the open folder `to` (which must not exist). A failed copy leaves nothing of
// itself behind. `copied` (when given) receives which entry the copy was made of.
[[nodiscard]] std::optional<TreeCopyFailure> copyTree(int from, const std::string& name, int to,
                                                      const std::string& copyName, const TreeCopyRules& rules,
                                                      ItemIdentity* copied = nullptr);

} // namespace platform

template <>
struct std::is_error_code_enum<platform::TreeCopyError> : std::true_type {};
