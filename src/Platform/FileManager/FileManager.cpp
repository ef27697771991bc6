/*
 * Answers the file manager's checks on paths and removes items. removeItem opens the item's folder
 * once, as itemInResolvedFolder() resolves it, and removes the entry through that folder's
 * descriptor. It then checks that same folder for a free name, so the removal and the check act on
 * one folder even if the path's links change meanwhile.
 */
#include "Platform/FileManager/FileManager.h"

#include "Platform/Authorization/ProcessUser.h"
#include "Platform/FileManager/RemovalReport.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Root/PathText.h"
#include "Platform/Root/PlatformRoot.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

FileManager& FileManager::defaultManager()
{
    static FileManager manager;
    return manager;
}

bool FileManager::fileExists(const std::string& path) const
{
    std::error_code ignored;
    return !path.empty() && fs::exists(path, ignored);
}

bool FileManager::isWritableFile(const std::string& path) const
{
    return userMayWrite(path);
}

bool FileManager::removeItem(const std::string& path, FileError* error, const std::optional<ItemIdentity>& found) const
{
    std::error_code code;
    const ItemPlace place = openItemPlace(itemInResolvedFolder(path), code);
    std::string keptAs;
    if (place.folder)
        code = removeTree(place.folder.get(), place.name, found ? isFoundItem(*found) : AsideCheck(), &keptAs);
    // When place.folder is empty, code still holds openItemPlace's error; an item kept aside under
    // another name is reported by its path beside the original.
    if (code)
        return reportFailure(error, path, "could not be removed", code, keptAs.empty() ? "" : besideItem(path, keptAs));
    return isGoneFrom(place, path, error);
}

std::string itemInResolvedFolder(const std::string& path)
{
    const fs::path item(withoutTrailingSlashes(path));
    std::error_code error;
    const fs::path folder = fs::canonical(item.parent_path(), error);
    // A path with no final name after trimming, such as "/", is also returned as written.
    return error || !item.has_filename() ? item.string() : (folder / item.filename()).string();
}

std::string userTrashPath()
{
    return homeDirectory() + "/.Trash";
}

} // namespace platform
