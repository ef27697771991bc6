/*
 * Walks an item depth first on descriptors. visitEntry opens each entry with O_PATH and
 * O_NOFOLLOW, reports its fstat to the visitor, and then lists a folder from that same descriptor,
 * so a name swapped for a link between the look and the listing is never followed.
 */
#include "Platform/Files/TreeVisit.h"

#include "Platform/Files/FolderEntries.h"
#include "Platform/Files/TreeCopy.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {

namespace {

std::error_code visitEntry(int folder, const std::string& name, int depth, int maximumDepth,
                           const TreeVisitor& visit)
{
    const Descriptor entry(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat seen {};
    if (!entry || ::fstat(entry.get(), &seen) != 0)
        return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    if (const auto error = visit(seen, depth))
        return error;
    if (!S_ISDIR(seen.st_mode))
        return {};
    // The item itself is at depth 0. With maximumDepth 2, a folder at depth 3 is still reported to
    // the visitor but fails before it is listed.
    if (depth > maximumDepth)
        return TreeCopyError::tooDeep;
    auto entries = FolderEntries::open(Descriptor(::openat(entry.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!entries)
        return {errno, std::generic_category()};
    while (const auto inner = entries->next())
        if (const auto error = visitEntry(entries->descriptor(), std::string(inner->name), depth + 1, maximumDepth,
                                          visit))
            return error;
    return entries->error();
}

} // namespace

std::error_code visitTree(int folder, const std::string& name, int maximumDepth, const TreeVisitor& visit)
{
    return visitEntry(folder, name, 0, maximumDepth, visit);
}

} // namespace platform
