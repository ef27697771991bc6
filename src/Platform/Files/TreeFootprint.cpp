#include "Platform/Files/TreeFootprint.h"

#include "Platform/Files/FolderEntries.h"
#include "Platform/Files/TreeCopy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

namespace {

void noteChange(const timespec& change, TreeFootprint& footprint)
{
    const auto seconds = static_cast<std::int64_t>(change.tv_sec);
    if (seconds > footprint.lastChangeSeconds ||
        (seconds == footprint.lastChangeSeconds && change.tv_nsec > footprint.lastChangeNanoseconds)) {
        footprint.lastChangeSeconds = seconds;
        footprint.lastChangeNanoseconds = change.tv_nsec;
    }
}

std::error_code addEntry(int folder, const std::string& name, int depth, int maximumDepth, TreeFootprint& footprint)
{
    struct stat seen {};
    if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    footprint.bytes += static_cast<std::uint64_t>(seen.st_blocks) * 512;
    ++footprint.entries;
    noteChange(depth == 0 ? seen.st_mtim : seen.st_ctim, footprint);
    if (!S_ISDIR(seen.st_mode))
        return {};
    if (depth > maximumDepth)
        return TreeCopyError::tooDeep;
    auto entries = FolderEntries::open(
        Descriptor(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
    if (!entries)
        return {errno, std::generic_category()};
    while (const auto entry = entries->next())
        if (const auto error = addEntry(entries->descriptor(), std::string(entry->name), depth + 1, maximumDepth,
                                        footprint))
            return error;
    return entries->error();
}

} // namespace

std::error_code measureTree(int folder, const std::string& name, int maximumDepth, TreeFootprint& footprint)
{
    footprint = {};
    return addEntry(folder, name, 0, maximumDepth, footprint);
}

} // namespace platform
