#pragma once

#include "Platform/FileManager/FileManager.h"
#include "Platform/Files/FolderDescriptors.h"

#include <string>
#include <system_error>

// What the file manager's removals report, for the removal and the move to the Trash.
namespace platform {

// Fills `error` for the item at `path` that `what` ("could not be removed", say)
// with `code`, naming where the item stays when `keptAs` (a path) is not empty;
// answers false.
bool reportFailure(FileError* error, const std::string& path, const std::string& what, const std::error_code& code,
                   const std::string& keptAs = {});

// Whether the name `place` gives the removed item is free, looked at in the folder
// the removal used: an item there was made anew meanwhile, and the removal failed
// (said in `error`).
bool isGoneFrom(const ItemPlace& place, const std::string& path, FileError* error);

// The path of the entry `name` in the folder that holds the item at `path`.
std::string besideItem(const std::string& path, const std::string& name);

} // namespace platform
