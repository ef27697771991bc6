#include "Platform/FileManager/FileManager.h"

#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/TreeFootprint.h"
#include "Platform/Files/TreeRemoval.h"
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

class TrashCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "Trash"; }
    std::string message(int) const override { return "not enough space in the Trash's disk"; }
};

std::error_code notEnoughSpace()
{
    static const TrashCategory category;
    return {1, category};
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
    return blocksLeft && entriesLeft ? std::error_code() : notEnoughSpace();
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

// Copies the item into the Trash under a free name, as `cp -a` copies (see copyTree()),
// then removes it from the folder descriptor it was copied from: for an item on
// another file system than the Trash, where no rename can take it. Only with the
// user's own rights. The copy takes at most twice the entries the item held before
// it, so a writer filling the item meanwhile cannot keep it going.
std::error_code moveAcrossFileSystems(const std::string& item, const std::string& trash, std::string* trashedName)
{
    std::error_code error;
    const ItemPlace place = openItemPlace(item, error);
    const Descriptor trashFolder = place.folder ? openTrash(trash, ::geteuid(), error) : Descriptor();
    TreeFootprint footprint;
    if (!trashFolder || (error = roomForCopy(place, trashFolder.get(), footprint)))
        return error;
    const auto name = freeTrashName(trashFolder.get(), place.name);
    if (!name)
        return std::make_error_code(std::errc::file_exists);
    TreeCopyRules rules;
    rules.maximumMembers = 2 * footprint.entries + 1000;
    if (const auto failure = copyTree(place.folder.get(), place.name, trashFolder.get(), *name, rules))
        return failure->error;
    // The copy stays whatever the removal leaves: what it removed lives on only there.
    if ((error = removeTree(place.folder.get(), place.name)))
        return error;
    if (trashedName)
        *trashedName = *name;
    return {};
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
    if (!place.folder)
        return error;
    const Descriptor trashFolder = openTrash(trash, owner, error);
    if (!trashFolder)
        return error;
    for (int attempt = 1; attempt < kTrashNameAttempts; ++attempt) {
        const std::string candidate = trashItemName(place.name, attempt);
        if (::renameat2(place.folder.get(), place.name.c_str(), trashFolder.get(), candidate.c_str(),
                        RENAME_NOREPLACE) == 0) {
            if (trashedName)
                *trashedName = candidate;
            return {};
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

bool FileManager::trashItem(const std::string& path, std::string* resultingPath, FileError* error) const
{
    const std::string trash = userTrashPath();
    std::error_code code;
    fs::create_directories(trash, code);
    std::string trashedName;
    const std::string item = itemInResolvedFolder(path);
    const std::string trashFolder = itemInResolvedFolder(trash);
    if (!code)
        code = moveIntoTrash(item, trashFolder, ::geteuid(), &trashedName);
    if (code == std::errc::cross_device_link)
        code = moveAcrossFileSystems(item, trashFolder, &trashedName);
    if (code) {
        if (error)
            *error = {"\"" + path + "\" could not be moved to the Trash: " + code.message(), code.message()};
        return false;
    }
    if (resultingPath)
        *resultingPath = trash + "/" + trashedName;
    return true;
}

} // namespace platform
