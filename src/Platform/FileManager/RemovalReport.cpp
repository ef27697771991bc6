/*
 * Builds the failure reports for removing an item and moving it to the Trash, and checks that a
 * removed item's name is free afterwards.
 */
#include "Platform/FileManager/RemovalReport.h"

#include "Platform/Files/ItemIdentity.h"

#include <filesystem>

namespace platform {

bool reportFailure(FileError* error, const std::string& path, const std::string& what, const std::error_code& code,
                   const std::string& keptAs)
{
    if (!error)
        return false;
    // The suffix ends both the description and the bare reason, so either one says where the item
    // stays.
    const std::string stays = keptAs.empty() ? "" : "; it stays as \"" + keptAs + "\"";
    *error = {"\"" + path + "\" " + what + ": " + code.message() + stays, code.message() + stays};
    return false;
}

bool isGoneFrom(const ItemPlace& place, const std::string& path, FileError* error)
{
    // Looked up through the descriptor the removal used, not by resolving the path again.
    if (!identityAt(place.folder.get(), place.name))
        return true;
    if (error)
        *error = {"\"" + path + "\" is still there after its removal", "it is still there after its removal"};
    return false;
}

std::string besideItem(const std::string& path, const std::string& name)
{
    return (std::filesystem::path(itemInResolvedFolder(path)).parent_path() / name).string();
}

} // namespace platform
