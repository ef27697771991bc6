#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Which entry a name stood for when it was looked at: its device and inode. A
// step that acts on a found item compares it with the entry in hand.
struct ItemIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const ItemIdentity&) const = default;
};

// The entry `name` of the open folder `folder`, a link not followed; none when
// nothing is there.
std::optional<ItemIdentity> identityAt(int folder, const std::string& name);

// The item at `path` itself, a link not followed; none when nothing is there.
std::optional<ItemIdentity> identityAt(const std::string& path);

// The identity as text, "<device>:<inode>" in decimal, to hand to another process;
// and back: none for any other text.
std::string identityText(const ItemIdentity& identity);
std::optional<ItemIdentity> identityFromText(std::string_view text);

} // namespace platform
