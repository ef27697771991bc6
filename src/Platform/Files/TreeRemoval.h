#pragma once

#include "Platform/Files/ItemIdentity.h"

#include <functional>
#include <string>
#include <system_error>

// Removal of an item for good, a folder with everything in it, on descriptors: the
// same walk serves the privileged remover and removals with the user's own rights.
// The item is first renamed to a private name beside it, so that writers by path no
// longer reach it, and what is removed from then on is the entry under that name; a
// folder is emptied and removed, and one that cannot be removed whole goes back
// under its own name (where that is still free); one that may not be renamed, and
// so not removed either, is left whole (a file system without the no-replace rename
// has it removed where it is). Links are removed, never followed; the walk
// is iterative and holds a few descriptors whatever the depth (it climbs back by
// "..", checked against the folder it came from); an entry that vanishes meanwhile
// counts as removed. The walk ends within a bound whatever arrives: a folder that
// names arrive in while it is emptied is listed again a bounded number of times,
// and the names that arrive in all (those of later listings and everything inside
// them) are bounded too; past either bound it fails keptArriving. It never enters
// another file system, and an item that is a mount point is refused. What goes
// back is only the entry taken aside; where another took its name meanwhile, it
// stays under the private name and the removal says which.
namespace platform {

// Why a walk stopped, besides what the system calls report.
enum class TreeRemovalError {
    mountPoint = 1,   // the item, or a folder in it, is where another file system is mounted
    movedDuringWalk, // a folder was moved away while it was walked
    keptArriving,    // entries kept arriving in it past what a removal takes
    changedSinceFound, // the entry at the name is not the item that was found
};
const std::error_category& treeRemovalCategory();
std::error_code make_error_code(TreeRemovalError error);

// A look at the entry a removal has taken aside (`name` in `folder` now, and who
// it is) before anything of it is removed: an error keeps the entry, which goes
// back under its own name, and is what the removal fails with.
using AsideCheck = std::function<std::error_code(int folder, const std::string& name, const ItemIdentity& entry)>;

// The check that the entry taken aside is the found item.
AsideCheck isFoundItem(const ItemIdentity& found);

// Removes the entry `name` of the open folder `folder`; it goes aside under a
// private name in `folder` while it is checked and removed. `keptAs` receives the
// private name when what is left of the item could not go back under its own.
// The walk ends at stopTreeWalks() (see WalkStop.h), what is left going back.
std::error_code removeTree(int folder, const std::string& name, const AsideCheck& check = {},
                           std::string* keptAs = nullptr);

// Removes an entry the program made itself (a copy that failed, say) as
// removeTree() does, to its end whatever stopTreeWalks() asks.
std::error_code removeOwnEntry(int folder, const std::string& name);

// A new private name for an item called `name` beside it, as a removal takes it
// aside (putBackLeftAside() knows it).
std::string privateNameFor(const std::string& name);

// Puts back under its own name the item at `path` that a removal cut short (its
// process killed) left under its private name beside it, when that name is free:
// whether one went back.
bool putBackLeftAside(const std::string& path);

// Removes the item at `path`, reached as openItemPlace() reaches it: a path
// through a link fails (ELOOP), a missing item fails (ENOENT).
std::error_code removeForGood(const std::string& path);

} // namespace platform

template <>
struct std::is_error_code_enum<platform::TreeRemovalError> : std::true_type {};
