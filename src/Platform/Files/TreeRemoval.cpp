#include "Platform/Files/TreeRemoval.h"

#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/FolderEntries.h"
#include "Platform/Files/ItemIdentity.h"
#include "Platform/Files/RandomName.h"
#include "Platform/Files/WalkStop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

using Identity = ItemIdentity;

// What the walk needs of an entry, looked at without following a link.
struct Entry {
    Identity identity;
    bool isFolder = false;
    bool isMountRoot = false;
};

std::optional<Entry> lookAt(int folder, const char* name, std::error_code& error)
{
    struct statx info {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &info) != 0) {
        error = lastError();
        return std::nullopt;
    }
    return Entry{{::makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino}, S_ISDIR(info.stx_mode),
                 (info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0};
}

std::optional<Identity> identityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

bool vanished(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory;
}

// The names in an open folder, "." and ".." left out, at most `most` of them.
std::error_code listFolder(int folder, std::vector<std::string>& names, std::size_t most)
{
    auto entries = FolderEntries::open(Descriptor(::dup(folder)));
    if (!entries)
        return lastError();
    while (names.size() < most) {
        const auto entry = entries->next();
        if (!entry)
            break;
        names.emplace_back(entry->name);
    }
    return entries->error();
}

// What a removal takes of names that arrive in the item while it is removed: a
// folder not empty once emptied is listed again, this many times in all, and the
// names those later listings find, with everything inside them, are this many.
constexpr int maximumListings = 16;
constexpr std::size_t maximumArrivals = 10000;
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

// The private name an item is removed under beside its own: its name when that fits.
constexpr std::string_view privateMark = ".removing-";

bool isPrivateNameOf(std::string_view entry, const std::string& name)
{
    const std::string prefix = "." + name + std::string(privateMark);
    return entry.size() == prefix.size() + randomNameSuffixLength && entry.starts_with(prefix);
}

// One folder on the way down: its name in the folder above, who it is, the names
// in it still to remove (of its first listing, or of a later one: names that
// arrived), and how often it has been listed. Only the deepest folder is held open.
struct Level {
    std::string name;
    Identity identity;
    std::vector<std::string> left;
    int listings = 0;
    bool leftArrived = false;
};

class Walk {
public:
    Walk(int top, const AsideCheck& check, std::string* keptAs, bool stoppable)
        : top_(top), check_(check), keptAs_(keptAs), stoppable_(stoppable)
    {
    }

    std::error_code run(const std::string& item)
    {
        if (stopped())
            return walkStopped();
        const auto place = identityOf(top_);
        if (!place)
            return lastError();
        std::error_code error;
        const auto entry = lookAt(top_, item.c_str(), error);
        if (!entry)
            return error;
        if (entry->isFolder && crossesMount(*entry, place->device))
            return TreeRemovalError::mountPoint;
        const auto aside = takeAside(item);
        if (!aside && errno == ENOENT)
            return {}; // gone meanwhile
        if (!aside && (errno == EACCES || errno == EPERM || errno == EROFS))
            return lastError(); // nor could it be removed itself: nothing in it is touched
        // The entry in hand from here on is the one now under the private name.
        const std::string& held = aside.value_or(item);
        const auto inHand = lookAt(top_, held.c_str(), error);
        if (!inHand)
            return vanished(error) ? std::error_code() : error;
        error = removeInHand(held, *inHand, place->device);
        if (error && aside)
            putBack(*aside, item, inHand->identity);
        return error;
    }

private:
    int folder() const { return levels_.empty() ? top_ : current_.get(); }
    bool stopped() const { return stoppable_ && treeWalksStopping(); }

    std::error_code removeInHand(const std::string& name, const Entry& entry, dev_t device)
    {
        if (check_)
            if (const auto refused = check_(top_, name, entry.identity))
                return refused;
        auto error = removeEntry(name, entry, device);
        while (!levels_.empty() && !error)
            error = levels_.back().left.empty() ? climb() : removeNext();
        return error;
    }

    std::error_code removeNext()
    {
        if (stopped())
            return walkStopped();
        Level& level = levels_.back();
        const std::string name = std::move(level.left.back());
        level.left.pop_back();
        std::error_code error;
        const auto entry = lookAt(current_.get(), name.c_str(), error);
        if (!entry)
            return vanished(error) ? std::error_code() : error;
        return removeEntry(name, *entry, level.identity.device);
    }

    static bool crossesMount(const Entry& entry, dev_t device)
    {
        return entry.isMountRoot || entry.identity.device != device;
    }

    // Removes a file or a link at once; a folder is entered, and removed once emptied.
    std::error_code removeEntry(const std::string& name, const Entry& entry, dev_t device)
    {
        if (!entry.isFolder)
            return ::unlinkat(folder(), name.c_str(), 0) == 0 || errno == ENOENT ? std::error_code() : lastError();
        if (crossesMount(entry, device))
            return TreeRemovalError::mountPoint;
        return enter(Level{name, entry.identity, {}});
    }

    // Renames the top folder's entry `name` to a private name beside it, out of the
    // reach of writers by path; the name it took, or none (errno says why) where it
    // cannot be renamed.
    std::optional<std::string> takeAside(const std::string& name) const
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string aside = privateNameFor(name);
            if (::renameat2(top_, name.c_str(), top_, aside.c_str(), RENAME_NOREPLACE) == 0)
                return aside;
            if (errno != EEXIST)
                return std::nullopt;
        }
        return std::nullopt;
    }

    // What is left of the entry taken aside goes back under its own name, where the
    // user and the record that named it find it; only that entry goes back, and it
    // stays aside, said in keptAs_, when another item has taken the name meanwhile.
    void putBack(const std::string& aside, const std::string& name, const Identity& taken) const
    {
        std::error_code error;
        const auto there = lookAt(top_, aside.c_str(), error);
        if (!there || there->identity != taken)
            return;
        if (::renameat2(top_, aside.c_str(), top_, name.c_str(), RENAME_NOREPLACE) != 0 && keptAs_)
            *keptAs_ = aside;
    }

    // Opens the folder `level` names in the current one, lists it and goes down
    // into it; a folder swapped since it was looked at is not entered. What a later
    // listing finds, and all a folder found by one holds, arrived during the walk.
    std::error_code enter(Level level)
    {
        Descriptor inner(::openat(folder(), level.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner)
            return errno == ENOENT ? std::error_code() : lastError();
        if (identityOf(inner.get()) != level.identity)
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        level.leftArrived = level.listings > 0 || (!levels_.empty() && levels_.back().leftArrived);
        ++level.listings;
        if (const auto error =
                listFolder(inner.get(), level.left, level.leftArrived ? arrivalsLeft_ + 1 : unlimited))
            return error;
        if (level.leftArrived) {
            if (level.left.size() > arrivalsLeft_)
                return TreeRemovalError::keptArriving;
            arrivalsLeft_ -= level.left.size();
        }
        levels_.push_back(std::move(level));
        current_ = std::move(inner);
        return {};
    }

    // Leaves the emptied deepest folder for the one above and removes it there;
    // one that names arrived in meanwhile is entered again.
    std::error_code climb()
    {
        Level emptied = std::move(levels_.back());
        levels_.pop_back();
        if (levels_.empty()) {
            current_ = Descriptor();
        } else {
            Descriptor above(::openat(current_.get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!above)
                return lastError();
            if (identityOf(above.get()) != levels_.back().identity)
                return TreeRemovalError::movedDuringWalk;
            current_ = std::move(above);
        }
        const auto error = removeFolder(folder(), emptied.name);
        if (error != std::errc::directory_not_empty)
            return error;
        if (emptied.listings == maximumListings)
            return TreeRemovalError::keptArriving;
        return enter(std::move(emptied));
    }

    static std::error_code removeFolder(int folder, const std::string& name)
    {
        return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT ? std::error_code()
                                                                                     : lastError();
    }

    int top_;
    const AsideCheck& check_;
    std::string* keptAs_;
    bool stoppable_;
    TreeWalkUnderWay underWay_;
    Descriptor current_;
    std::vector<Level> levels_;
    std::size_t arrivalsLeft_ = maximumArrivals;
};

class TreeRemovalCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "tree removal"; }
    std::string message(int condition) const override
    {
        switch (static_cast<TreeRemovalError>(condition)) {
        case TreeRemovalError::mountPoint:
            return "Another file system is mounted there";
        case TreeRemovalError::movedDuringWalk:
            return "A folder was moved while it was removed";
        case TreeRemovalError::keptArriving:
            return "Files kept arriving in it while it was removed";
        case TreeRemovalError::changedSinceFound:
            return "It changed since it was found";
        }
        return "Unknown error";
    }
};

} // namespace

std::string privateNameFor(const std::string& name)
{
    const std::string mark = std::string(privateMark) + randomNameSuffix();
    return name.size() + mark.size() < NAME_MAX ? "." + name + mark : mark;
}

const std::error_category& treeRemovalCategory()
{
    static const TreeRemovalCategory category;
    return category;
}

std::error_code make_error_code(TreeRemovalError error)
{
    return {static_cast<int>(error), treeRemovalCategory()};
}

AsideCheck isFoundItem(const ItemIdentity& found)
{
    return [found](int, const std::string&, const ItemIdentity& entry) {
        return entry == found ? std::error_code() : make_error_code(TreeRemovalError::changedSinceFound);
    };
}

std::error_code removeTree(int folder, const std::string& name, const AsideCheck& check, std::string* keptAs)
{
    return Walk(folder, check, keptAs, true).run(name);
}

std::error_code removeOwnEntry(int folder, const std::string& name)
{
    return Walk(folder, {}, nullptr, false).run(name);
}

bool putBackLeftAside(const std::string& path)
{
    std::error_code error;
    const ItemPlace place = openItemPlace(path, error);
    const Descriptor folder(place.folder ? ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    std::vector<std::string> names;
    if (!folder || listFolder(folder.get(), names, unlimited))
        return false;
    for (const auto& name : names)
        if (isPrivateNameOf(name, place.name) &&
            ::renameat2(place.folder.get(), name.c_str(), place.folder.get(), place.name.c_str(), RENAME_NOREPLACE) == 0)
            return true;
    return false;
}

std::error_code removeForGood(const std::string& path)
{
    std::error_code error;
    const ItemPlace place = openItemPlace(path, error);
    return place.folder ? removeTree(place.folder.get(), place.name) : error;
}

} // namespace platform
