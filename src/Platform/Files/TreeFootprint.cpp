#include "Platform/Files/TreeFootprint.h"

#include "Platform/Files/TreeVisit.h"

namespace platform {

std::error_code measureTree(int folder, const std::string& name, int maximumDepth, TreeFootprint& footprint)
{
    footprint = {};
    return visitTree(folder, name, maximumDepth, [&footprint](const struct stat& entry, int) {
        footprint.bytes += static_cast<std::uint64_t>(entry.st_blocks) * 512;
        ++footprint.entries;
        return std::error_code();
    });
}

} // namespace platform
