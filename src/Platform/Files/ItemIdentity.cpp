/*
 * Looks up the device and inode of the entry a name stands for, without following a link. It also
 * writes such an identity as "<device>:<inode>" text and reads it back, so another process can
 * check the identity against the entry in hand.
 */
#include "Platform/Files/ItemIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>

namespace platform {

namespace {

// A number written as plain decimal digits that fits in T.
template <typename T>
std::optional<T> decimal(std::string_view text)
{
    T value{};
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Any character after the digits, or a number too large for T (result_out_of_range), refuses
    // the whole text, so "12x" and "" give none.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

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

std::string identityText(const ItemIdentity& identity)
{
    return std::to_string(identity.device) + ":" + std::to_string(identity.inode);
}

std::optional<ItemIdentity> identityFromText(std::string_view text)
{
    // The text is split at its first colon, so in "1:2:3" the inode part is "2:3", which decimal
    // then refuses.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto device = decimal<dev_t>(text.substr(0, colon));
    const auto inode = decimal<ino_t>(text.substr(colon + 1));
    if (!device || !inode)
        return std::nullopt;
    return ItemIdentity{*device, *inode};
}

} // namespace platform
