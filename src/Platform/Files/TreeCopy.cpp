/*
 * Copies one entry and everything under it, from one open folder into another, through a CopyWalk
 * made for that copy alone. copyEntry records the first name that failed, and copyNamed opens the
 * entry with flags that neither follow a link nor block. judge then checks device, owner and byte
 * budget on the opened descriptor's fstat, and copyOpened sends the entry to the file, folder,
 * FIFO or link step. Folders recurse through copyEntry at depth plus one, and each entry made gets
 * its attributes last. Once the top copy exists, any failure removes it through removeOwnEntry.
 */
#include "Platform/Files/TreeCopy.h"

#include "Platform/Files/FileDataCopy.h"
#include "Platform/Files/FolderEntries.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Files/WalkStop.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

class TreeCopyCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "tree copy"; }
    std::string message(int value) const override
    {
        switch (static_cast<TreeCopyError>(value)) {
        case TreeCopyError::notOwned:
            return "an entry of the item belongs to another user";
        case TreeCopyError::notFileOrFolder:
            return "an entry of the item is a link or no file or folder";
        case TreeCopyError::otherFileSystem:
            return "another file system is mounted in the item";
        case TreeCopyError::tooManyBytes:
            return "the item holds more bytes than the copy may take";
        case TreeCopyError::tooManyMembers:
            return "the item holds more entries than the copy may take";
        case TreeCopyError::tooDeep:
            return "the item's folders nest too deeply";
        }
        // A value outside the enum falls through to this general message.
        return "the item could not be copied";
    }
};

// Opens an entry for what it is: a link fails (ELOOP), a FIFO opens at once, a
// socket fails (ENXIO), a terminal does not become the process's.
constexpr int entryFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// errno is read here, so this must be called straight after the failing call, before anything else
// can change it.
std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// One copy: its rules, what is left of its limits, and where it failed.
class CopyWalk {
public:
    // Both budgets start full and only shrink as entries are counted.
    explicit CopyWalk(const TreeCopyRules& rules)
        : rules_(rules), bytesLeft_(rules.maximumBytes), membersLeft_(rules.maximumMembers)
    {
    }

    std::optional<TreeCopyFailure> copyItem(int from, const std::string& name, int to, const std::string& copyName,
                                            ItemIdentity* copied)
    {
        // Depth 0 is the item itself: it costs no member, and it sets the device and identity
        // every deeper entry is judged by.
        const std::error_code error = copyEntry(from, name, to, copyName, 0);
        if (!error) {
            if (copied)
                *copied = top_;
            return std::nullopt;
        }
        // removeOwnEntry runs only once made(0) has recorded this walk's own entry at copyName, so
        // a copyName that already existed (EEXIST) is left as it was.
        if (madeTop_)
            (void)removeOwnEntry(to, copyName);
        // The deepest copyEntry returns first and sets failedEntry_ while it is still empty, so
        // the innermost failing name is reported and the outer levels keep it.
        return TreeCopyFailure{error, failedEntry_.empty() ? name : failedEntry_};
    }

private:
    std::error_code copyEntry(int from, const std::string& name, int to, const std::string& copyName, int depth);
    std::error_code copyNamed(int from, const std::string& name, int to, const std::string& copyName, int depth);
    std::error_code copyOpened(Descriptor source, const struct stat& seen, int to, const std::string& copyName,
                               int depth);
    std::error_code judge(const struct stat& seen, int depth);
    std::error_code copyFile(int source, const struct stat& seen, int to, const std::string& copyName, int depth);
    std::error_code copyFolder(Descriptor source, const struct stat& seen, int to, const std::string& copyName,
                               int depth);
    std::error_code copyLink(int from, const std::string& name, int to, const std::string& copyName, int depth);
    std::error_code makeFifo(const struct stat& seen, int to, const std::string& copyName, int depth);
    std::error_code keepAttributes(int folder, const char* name, const struct stat& seen);
    // With filesAndFoldersOnly off, a socket or device counts as success and nothing is made at
    // its name.
    std::error_code leftOut() const
    {
        return rules_.filesAndFoldersOnly ? make_error_code(TreeCopyError::notFileOrFolder) : std::error_code();
    }
    // The copy's own entry now stands at the top: a failure removes it.
    void made(int depth) { madeTop_ = madeTop_ || depth == 0; }

    const TreeCopyRules& rules_;
    FileDataCopy data_;
    std::uint64_t bytesLeft_;
    std::uint64_t membersLeft_;
    // Set by judge from the item at depth 0; any deeper entry with another st_dev fails.
    dev_t device_ = 0;
    ItemIdentity top_;
    bool madeTop_ = false;
    std::string failedEntry_;
    TreeWalkUnderWay underWay_;
};

std::error_code CopyWalk::copyEntry(int from, const std::string& name, int to, const std::string& copyName, int depth)
{
    const std::error_code error = copyNamed(from, name, to, copyName, depth);
    if (error && failedEntry_.empty())
        failedEntry_ = name;
    return error;
}

std::error_code CopyWalk::copyNamed(int from, const std::string& name, int to, const std::string& copyName, int depth)
{
    // This is checked before each entry, so a stop ends the walk at the next entry, and copyItem
    // then removes the top copy.
    if (treeWalksStopping())
        return walkStopped();
    // Each entry below the item takes one member before it is opened, so with maximumMembers 2 the
    // third entry below fails with tooManyMembers.
    if (depth > 0 && membersLeft_ == 0)
        return TreeCopyError::tooManyMembers;
    membersLeft_ -= depth > 0;
    Descriptor source(::openat(from, name.c_str(), entryFlags));
    // O_NOFOLLOW makes openat fail with ELOOP on a link, which copyLink then handles on its own.
    if (!source && errno == ELOOP)
        return copyLink(from, name, to, copyName, depth);
    if (!source && errno == ENXIO) // a socket, or a device with nothing behind it
        return leftOut();
    struct stat seen {};
    // fstat is called on the descriptor, not the name, so kind and size belong to what was opened
    // even if the name is swapped afterwards.
    if (!source || ::fstat(source.get(), &seen) != 0)
        return lastError();
    if (const auto error = judge(seen, depth))
        return error;
    return copyOpened(std::move(source), seen, to, copyName, depth);
}

std::error_code CopyWalk::judge(const struct stat& seen, int depth)
{
    // The item sets device_ before the device test, so the item itself always passes that test.
    if (depth == 0) {
        device_ = seen.st_dev;
        top_ = {seen.st_dev, seen.st_ino};
    }
    if (seen.st_dev != device_)
        return TreeCopyError::otherFileSystem;
    if (rules_.owner && seen.st_uid != *rules_.owner)
        return TreeCopyError::notOwned;
    // Only regular files spend the byte budget, by st_size with holes counted. For example,
    // maximumBytes 100 with files of 60 and 50 bytes: the first leaves 40, and the second fails
    // with tooManyBytes.
    if (!S_ISREG(seen.st_mode))
        return {};
    const auto size = static_cast<std::uint64_t>(seen.st_size);
    if (size > bytesLeft_)
        return TreeCopyError::tooManyBytes;
    bytesLeft_ -= size;
    return {};
}

std::error_code CopyWalk::copyOpened(Descriptor source, const struct stat& seen, int to, const std::string& copyName,
                                     int depth)
{
    switch (seen.st_mode & S_IFMT) {
    case S_IFREG:
        return copyFile(source.get(), seen, to, copyName, depth);
    case S_IFDIR:
        return copyFolder(std::move(source), seen, to, copyName, depth);
    case S_IFIFO:
        return makeFifo(seen, to, copyName, depth);
    default:
        return leftOut();
    }
}

std::error_code CopyWalk::copyFile(int source, const struct stat& seen, int to, const std::string& copyName, int depth)
{
    // O_EXCL with O_NOFOLLOW fails on any existing name, link or not, instead of writing through
    // it. Mode 0600 holds until keepAttributes applies the kept mode.
    const Descriptor copy(::openat(to, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy)
        return lastError();
    // This is marked before the data is copied, so a data failure still removes a top-level file.
    made(depth);
    if (const auto error = data_.copy(source, copy.get(), seen))
        return error;
    // An empty name makes keepAttributes work on the open copy descriptor itself.
    return keepAttributes(copy.get(), "", seen);
}

std::error_code CopyWalk::copyFolder(Descriptor source, const struct stat& seen, int to, const std::string& copyName,
                                     int depth)
{
    // Depth counts folders below the item: with maximumDepth 128, a folder at depth 129 fails
    // before its copy is made.
    if (depth > rules_.maximumDepth)
        return TreeCopyError::tooDeep;
    // The folder is made 0700 while it is filled; its kept mode is set only after its contents.
    if (::mkdirat(to, copyName.c_str(), 0700) != 0)
        return lastError();
    made(depth);
    const Descriptor copy(::openat(to, copyName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // If the copy cannot be opened, entries stays empty and openat's errno is returned. The source
    // descriptor moves into FolderEntries, so each level holds the source and the copy.
    auto entries = copy ? FolderEntries::open(std::move(source)) : std::nullopt;
    if (!entries)
        return lastError();
    while (const auto entry = entries->next()) {
        const std::string name(entry->name);
        if (const auto error = copyEntry(entries->descriptor(), name, copy.get(), name, depth + 1))
            return error;
    }
    // A listing error after the last entry fails the folder, rather than leaving a copy that looks
    // complete.
    if (entries->error())
        return entries->error();
    // Attributes come last, so entries made inside do not alter the folder's kept times, and a
    // read-only mode cannot block making them.
    return keepAttributes(copy.get(), "", seen);
}

// One look at the entry: opened as what it is now without following it, so its
// kind, its attributes and its target are all of that one entry; one that is no
// link any more changed while it was copied, and fails the copy.
std::error_code CopyWalk::copyLink(int from, const std::string& name, int to, const std::string& copyName, int depth)
{
    if (rules_.filesAndFoldersOnly)
        return TreeCopyError::notFileOrFolder;
    Descriptor link(::openat(from, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat seen {};
    if (!link || ::fstat(link.get(), &seen) != 0)
        return lastError();
    if (!S_ISLNK(seen.st_mode))
        return std::make_error_code(std::errc::resource_unavailable_try_again);
    // A link is judged for device and owner; it spends no bytes, since it is no regular file.
    if (const auto error = judge(seen, depth))
        return error;
    char target[PATH_MAX];
    // readlinkat with an empty name reads the link the O_PATH descriptor holds. It writes no
    // terminator, so one byte is kept for it.
    const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target - 1);
    if (length < 0)
        return lastError();
    target[length] = '\0';
    if (::symlinkat(target, to, copyName.c_str()) != 0)
        return lastError();
    made(depth);
    // The link is named within its folder, so keepAttributes uses AT_SYMLINK_NOFOLLOW and acts on
    // the link, not its target.
    return keepAttributes(to, copyName.c_str(), seen);
}

std::error_code CopyWalk::makeFifo(const struct stat& seen, int to, const std::string& copyName, int depth)
{
    if (rules_.filesAndFoldersOnly)
        return TreeCopyError::notFileOrFolder;
    // The FIFO is made anew and never opened for data; it stays 0600 until its kept mode is
    // applied.
    if (::mkfifoat(to, copyName.c_str(), 0600) != 0)
        return lastError();
    made(depth);
    return keepAttributes(to, copyName.c_str(), seen);
}

// Gives the copy `name` of the open folder `folder` (or, for an empty name, the
// open copy `folder` itself) the mode and, where the rules keep them, the owner
// (else the group, where the user is in it) and the times; the owner first, as its
// change takes setuid and setgid bits away. A link has no mode of its own.
std::error_code CopyWalk::keepAttributes(int folder, const char* name, const struct stat& seen)
{
    // An empty name acts on the descriptor itself (AT_EMPTY_PATH); a named entry is never
    // followed.
    const int at = *name ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH;
    // When changing the owner fails with EPERM, only the group is tried, and EPERM there is
    // accepted too. A copy of another user's file made without the right to chown keeps the
    // caller's owner.
    if (rules_.keepsOwnersAndTimes && ::fchownat(folder, name, seen.st_uid, seen.st_gid, at) != 0 &&
        (errno != EPERM || (::fchownat(folder, name, static_cast<uid_t>(-1), seen.st_gid, at) != 0 && errno != EPERM)))
        return lastError();
    // With keptModeBits 0777, the setuid, setgid and sticky bits are dropped from the copy.
    const mode_t mode = seen.st_mode & rules_.keptModeBits;
    // fchmodat with no flags would follow a link to its target, so a link's mode is left alone.
    if (!S_ISLNK(seen.st_mode) && (*name ? ::fchmodat(folder, name, mode, 0) : ::fchmod(folder, mode)) != 0)
        return lastError();
    // Access time comes first, then modification time, the order utimensat and futimens take.
    const timespec times[2]{seen.st_atim, seen.st_mtim};
    if (rules_.keepsOwnersAndTimes &&
        (*name ? ::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW) : ::futimens(folder, times)) != 0)
        return lastError();
    return {};
}

} // namespace

const std::error_category& treeCopyCategory()
{
    // The category is a single static object, since error_code compares categories by address.
    static const TreeCopyCategory category;
    return category;
}

std::error_code make_error_code(TreeCopyError error)
{
    // Found through is_error_code_enum, so returning a TreeCopyError yields an error_code in this
    // category.
    return {static_cast<int>(error), treeCopyCategory()};
}

std::optional<TreeCopyFailure> copyTree(int from, const std::string& name, int to, const std::string& copyName,
                                        const TreeCopyRules& rules, ItemIdentity* copied)
{
    // A fresh walk is made for each call, so budgets and failure state never carry over.
    return CopyWalk(rules).copyItem(from, name, to, copyName, copied);
}

} // namespace platform
