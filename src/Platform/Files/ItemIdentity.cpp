#include "Platform/Files/ItemIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

std::optional<ItemIdentity> identityAt(int folder, const std::string& name)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return ItemIdentity{info.st_dev, info.st_ino};
}

std::optional<ItemIdentity> identityAt(const std::string& path)
{
    return identityAt(AT_FDCWD, path);
}

} // namespace platform
