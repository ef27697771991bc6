#include "Platform/FileManager/FileManager.h"

#include "Platform/FileManager/RemovalReport.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/ItemIdentity.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/TreeFootprint.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Files/WalkStop.h"
#include "Platform/Root/PathText.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

enum class TrashError { notEnoughSpace = 1, changedWhileCopied };

class TrashCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "Trash"; }
    std::string message(int value) const override
    {
        return static_cast<TrashError>(value) == TrashError::changedWhileCopied
                   ? "It changed while it was copied to the Trash"
                   : "not enough space in the Trash's disk";
    }
};

std::error_code trashError(TrashError error)
{
    static const TrashCategory category;
    return {static_cast<int>(error), category};
}

// The Trash folder, reached as openFolder() reaches it, when `owner` owns it.
Descriptor openTrash(const std::string& trash, uid_t owner, std::error_code& error)
{
    Descriptor folder = openFolder(pathComponents(trash), error);
    struct stat info {};
    if (!folder)
        error = error ? error : std::make_error_code(std::errc::invalid_argument);
    else if (::fstat(folder.get(), &info) != 0)
        error = lastError();
    else if (info.st_uid != owner)
        error = std::make_error_code(std::errc::operation_not_permitted);
    else
        return folder;
    return Descriptor();
}

// None when the Trash's disk has room for a copy of the item (its allocated
// blocks and its entries); `footprint` receives what the item takes.
std::error_code roomForCopy(const ItemPlace& place, int trash, TreeFootprint& footprint)
{
    if (const auto error = measureTree(place.folder.get(), place.name, TreeCopyRules().maximumDepth, footprint))
        return error;
    struct statvfs disk {};
    if (::fstatvfs(trash, &disk) != 0)
        return lastError();
    const std::uint64_t blockSize = std::max<std::uint64_t>(disk.f_frsize, 1);
    const bool blocksLeft = (footprint.bytes + blockSize - 1) / blockSize <= disk.f_bavail;
    const bool entriesLeft = disk.f_files == 0 || footprint.entries <= disk.f_favail;
    return blocksLeft && entriesLeft ? std::error_code() : trashError(TrashError::notEnoughSpace);
}

// The first name the item can take in the Trash; none when every one is taken.
std::optional<std::string> freeTrashName(int trash, const std::string& name)
{
    for (int attempt = 1; attempt < kTrashNameAttempts; ++attempt) {
        std::string candidate = trashItemName(name, attempt);
        struct stat info {};
        if (::fstatat(trash, candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return candidate;
    }
    return std::nullopt;
}

// The check on the item taken aside after its copy: it is the entry copied, and
// nothing in it changed since it was measured before the copy began.
AsideCheck unchangedSinceCopy(const ItemIdentity& copied, const TreeFootprint& before)
{
    return [copied, before](int folder, const std::string& name, const ItemIdentity& entry) {
        if (entry != copied)
            return make_error_code(TreeRemovalError::changedSinceFound);
        TreeFootprint now;
        const auto error = measureTree(folder, name, TreeCopyRules().maximumDepth, now);
        return error ? error : now == before ? std::error_code() : trashError(TrashError::changedWhileCopied);
    };
}

// Removes the item once copied: only the entry copied (and, when given, found),
// unchanged since it was measured before the copy.
std::error_code removeCopiedItem(const ItemPlace& place, const std::optional<ItemIdentity>& found,
                                 const ItemIdentity& copied, const TreeFootprint& before, std::string* keptAs)
{
    if (found && copied != *found)
        return TreeRemovalError::changedSinceFound;
    return removeTree(place.folder.get(), place.name, unchangedSinceCopy(copied, before), keptAs);
}

// Copies the item into the Trash under a free name, as `cp -a` copies (see copyTree()),
// then removes it from the folder descriptor it was copied from: for an item on
// another file system than the Trash, where no rename can take it. Only with the
// user's own rights. The copy takes at most twice the entries the item held before
// it, so a writer filling the item meanwhile cannot keep it going. The removal acts
// only on the entry copied (and, when given, found), unchanged since it was
// measured; else it keeps the item and the copy goes.
std::error_code moveAcrossFileSystems(const ItemPlace& place, int trash, const std::optional<ItemIdentity>& found,
                                      std::string* trashedName, std::string* keptAs)
{
    TreeFootprint footprint;
    if (const auto error = roomForCopy(place, trash, footprint))
        return error;
    const auto name = freeTrashName(trash, place.name);
    if (!name)
        return std::make_error_code(std::errc::file_exists);
    TreeCopyRules rules;
    rules.maximumMembers = 2 * footprint.entries + 1000;
    ItemIdentity copied;
    if (const auto failure = copyTree(place.folder.get(), place.name, trash, *name, rules, &copied))
        return failure->error;
    if (treeWalksStopping()) { // a quit before the removal began: the item stays whole, and needs no copy
        (void)removeOwnEntry(trash, *name);
        return walkStopped();
    }
    const std::error_code error = removeCopiedItem(place, found, copied, footprint, keptAs);
    // What the removal took lives on only in the copy; an item kept whole needs none.
    if (error == TreeRemovalError::changedSinceFound || error == trashError(TrashError::changedWhileCopied))
        (void)removeOwnEntry(trash, *name);
    else if (!error && trashedName)
        *trashedName = *name;
    return error;
}

// Renames the item into the Trash folder under its own name, or the first free one,
// never replacing anything.
std::error_code renameIntoTrash(int folder, const std::string& name, int trash, std::string& trashedName)
{
    for (int attempt = 1; attempt < kTrashNameAttempts; ++attempt) {
        const std::string candidate = trashItemName(name, attempt);
        if (::renameat2(folder, name.c_str(), trash, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            trashedName = candidate;
            return {};
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

// The entry renamed into the Trash is the found item, or it goes back under its
// own name; `keptInTrash` is set where that name was taken and it stays there.
std::error_code keepOnlyTheFoundItem(const ItemPlace& place, int trash, const std::string& trashedName,
                                     const ItemIdentity& found, bool& keptInTrash)
{
    if (identityAt(trash, trashedName) == found)
        return {};
    keptInTrash =
        ::renameat2(trash, trashedName.c_str(), place.folder.get(), place.name.c_str(), RENAME_NOREPLACE) != 0;
    return TreeRemovalError::changedSinceFound;
}

// Moves the item at `place` into the open Trash folder, by a rename where one can
// take it, else by a copy (see moveAcrossFileSystems()); `keptAs` receives where
// the item stays when it could not go back under its own name.
std::error_code moveFoundItem(const std::string& path, const ItemPlace& place, int trashFolder,
                              const std::optional<ItemIdentity>& found, std::string& trashedName, std::string& keptAs)
{
    std::error_code error = renameIntoTrash(place.folder.get(), place.name, trashFolder, trashedName);
    bool keptInTrash = false;
    std::string keptAside;
    if (!error && found)
        error = keepOnlyTheFoundItem(place, trashFolder, trashedName, *found, keptInTrash);
    else if (error == std::errc::cross_device_link)
        error = moveAcrossFileSystems(place, trashFolder, found, &trashedName, &keptAside);
    if (keptInTrash)
        keptAs = userTrashPath() + "/" + trashedName;
    else if (!keptAside.empty())
        keptAs = besideItem(path, keptAside);
    return error;
}

} // namespace

std::string trashItemName(const std::string& name, int attempt)
{
    if (attempt == 1)
        return name;
    const fs::path item(name);
    return item.stem().string() + " " + std::to_string(attempt) + item.extension().string();
}

std::error_code moveIntoTrash(const std::string& item, const std::string& trash, uid_t owner,
                              std::string* trashedName)
{
    std::error_code error;
    const ItemPlace place = openItemPlace(item, error);
    return place.folder ? moveIntoTrash(place.folder.get(), place.name, trash, owner, trashedName) : error;
}

std::error_code moveIntoTrash(int folder, const std::string& name, const std::string& trash, uid_t owner,
                              std::string* trashedName)
{
    std::error_code error;
    const Descriptor trashFolder = openTrash(trash, owner, error);
    if (!trashFolder)
        return error;
    std::string taken;
    error = renameIntoTrash(folder, name, trashFolder.get(), taken);
    if (!error && trashedName)
        *trashedName = taken;
    return error;
}

bool FileManager::trashItem(const std::string& path, std::string* resultingPath, FileError* error,
                            const std::optional<ItemIdentity>& found) const
{
    const std::string trash = userTrashPath();
    std::error_code code;
    fs::create_directories(trash, code);
    ItemPlace place;
    if (!code)
        place = openItemPlace(itemInResolvedFolder(path), code);
    const Descriptor trashFolder =
        place.folder ? openTrash(itemInResolvedFolder(trash), ::geteuid(), code) : Descriptor();
    std::string trashedName;
    std::string keptAs;
    if (trashFolder)
        code = moveFoundItem(path, place, trashFolder.get(), found, trashedName, keptAs);
    if (code)
        return reportFailure(error, path, "could not be moved to the Trash", code, keptAs);
    if (!isGoneFrom(place, path, error))
        return false;
    if (resultingPath)
        *resultingPath = trash + "/" + trashedName;
    return true;
}

} // namespace platform
