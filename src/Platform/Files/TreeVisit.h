#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <system_error>

namespace platform {

// What is told of each entry of an item: what it is, and how far below the item
// it lies (the item itself at 0). Its error ends the visit with that error.
using TreeVisitor = std::function<std::error_code(const struct stat& entry, int depth)>;

// Visits the entry `name` of the open folder `folder`, then everything in it, each
// opened without following a link and looked at on its descriptor (a folder is
// listed from the descriptor it was looked at on). An entry gone meanwhile counts
// as nothing; folders nested more than `maximumDepth` below the item fail
// (TreeCopyError::tooDeep) without being listed.
std::error_code visitTree(int folder, const std::string& name, int maximumDepth, const TreeVisitor& visit);

} // namespace platform
