#pragma once

#include <string>
#include <system_error>

// Removal of an item for good, a folder with everything in it, on descriptors: the
// same walk serves the privileged remover and removals with the user's own rights.
// A folder is first renamed to a private name beside it, so that writers by path no
// longer reach it, then emptied and removed; one that cannot be removed whole goes
// back under its own name (where that is still free); one that may not be renamed,
// and so not removed either, is left whole (a file system without the no-replace
// rename has it removed where it is). Links are removed, never followed; the walk
// is iterative and holds a few descriptors whatever the depth (it climbs back by
// "..", checked against the folder it came from); an entry that vanishes meanwhile
// counts as removed. The walk ends within a bound whatever arrives: a folder that
// names arrive in while it is emptied is listed again a bounded number of times,
// and the names that arrive in all (those of later listings and everything inside
// them) are bounded too; past either bound it fails keptArriving. It never enters
// another file system, and an item that is a mount point is refused.
namespace platform {

// Why a walk stopped, besides what the system calls report.
enum class TreeRemovalError {
    mountPoint = 1,   // the item, or a folder in it, is where another file system is mounted
    movedDuringWalk, // a folder was moved away while it was walked
    keptArriving,    // entries kept arriving in it past what a removal takes
};
const std::error_category& treeRemovalCategory();
std::error_code make_error_code(TreeRemovalError error);

// Removes the entry `name` of the open folder `folder`; a folder goes aside under
// a private name in `folder` while it is removed.
std::error_code removeTree(int folder, const std::string& name);

// Removes the item at `path`, reached as openItemPlace() reaches it: a path
// through a link fails (ELOOP), a missing item fails (ENOENT).
std::error_code removeForGood(const std::string& path);

} // namespace platform

template <>
struct std::is_error_code_enum<platform::TreeRemovalError> : std::true_type {};
