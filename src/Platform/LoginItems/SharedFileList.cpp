/*
 * Keeps the session's login items in a property-list file in the user's home: an array of
 * dictionaries, each with an integer Identifier, a Name, a URL, a Description and an optional
 * BundleIdentifier. Each operation reads the whole file into a vector of SharedFileListItem and,
 * when it changes the list, writes the whole vector back. snapshot reads under a shared file lock.
 * insertURL and remove hold an exclusive lock across the read, the change and the write, so two
 * changes cannot both start from the same list. sessionLoginItems creates the list's folder and
 * returns null when that folder cannot exist.
 */
#include "Platform/LoginItems/SharedFileList.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Defaults/FileLock.h"
#include "Platform/LoginItems/FileURL.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Values/PropertyList.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* identifierKey = "Identifier";
constexpr const char* nameKey = "Name";
constexpr const char* urlKey = "URL";
constexpr const char* descriptionKey = "Description";
constexpr const char* bundleIdentifierKey = "BundleIdentifier";

std::optional<SharedFileListItem> itemFromValue(const Value& value)
{
    // An entry lacking any of the four required keys, or holding one with the wrong type, yields
    // null and is skipped by read; BundleIdentifier alone may be absent or non-text, and is then
    // empty.
    const Value* identifier = value.find(identifierKey);
    const Value* name = value.find(nameKey);
    const Value* url = value.find(urlKey);
    const Value* description = value.find(descriptionKey);
    if (!identifier || !identifier->asInteger() || !name || !name->asText() || !url || !url->asText()
        || !description || !description->asText())
        return std::nullopt;
    const Value* bundleIdentifier = value.find(bundleIdentifierKey);
    return SharedFileListItem{*identifier->asInteger(), *name->asText(), *url->asText(), *description->asText(),
                              bundleIdentifier && bundleIdentifier->asText() ? *bundleIdentifier->asText() : ""};
}

Value valueFromItem(const SharedFileListItem& item)
{
    Dictionary entry{{identifierKey, Value(static_cast<long long>(item.identifier))},
                     {nameKey, item.name},
                     {urlKey, item.url},
                     {descriptionKey, item.description}};
    // An empty bundle identifier is left out of the file; itemFromValue reads the missing key back
    // as empty, so the item survives a write and a read unchanged.
    if (!item.bundleIdentifier.empty())
        entry.emplace(bundleIdentifierKey, item.bundleIdentifier);
    return entry;
}

// One past the largest identifier in use; once that is the largest integer (the list
// is a file the user can write), the smallest positive one not in use.
std::int64_t newIdentifier(const std::vector<SharedFileListItem>& items)
{
    std::set<std::int64_t> used;
    for (const auto& item : items)
        used.insert(item.identifier);
    // For identifiers {3, 7} this gives 8; an empty list gives 1; an all-negative list such as
    // {-5} gives max(1, -4) = 1, so a new identifier is never below 1.
    const std::int64_t largest = used.empty() ? 0 : *used.rbegin();
    if (largest < std::numeric_limits<std::int64_t>::max())
        return std::max<std::int64_t>(1, largest + 1);
    // lower_bound skips zero and negative identifiers; with {1, 2, 4, max} the walk passes 1 and
    // 2, finds 4 where 3 was expected, and returns 3.
    std::int64_t free = 1;
    for (auto taken = used.lower_bound(free); taken != used.end() && *taken == free; ++taken)
        ++free;
    return free;
}

// The identifier of the application bundle the URL names; empty for anything else.
std::string bundleIdentifierAt(const std::string& url)
{
    const auto parsed = FileURL::parse(url);
    // Only a URL that parses as a file URL with the "app" extension is looked up; a bundle without
    // an identifier also gives an empty text.
    if (!parsed || parsed->pathExtension() != "app")
        return {};
    return Bundle(parsed->path()).bundleIdentifier().value_or("");
}

std::string describe(const std::string& name, const std::string& url)
{
    return "SharedFileListItem \"" + name + "\" " + url;
}

std::string displayName(const std::string& url)
{
    const auto parsed = FileURL::parse(url);
    // A URL that does not parse is used whole as the name.
    return parsed ? parsed->lastPathComponent() : url;
}

} // namespace

std::string SharedFileList::sessionLoginItemsPath()
{
    return homeDirectory() + "/Library/Application Support/com.apple.backgroundtaskmanagementagent/loginitems.plist";
}

std::unique_ptr<SharedFileList> SharedFileList::sessionLoginItems()
{
    const std::string path = sessionLoginItemsPath();
    std::error_code error;
    // The error is ignored: the is_directory check alone decides, so a folder that already exists
    // passes and a path blocked by a file gives null.
    fs::create_directories(fs::path(path).parent_path(), error);
    if (!fs::is_directory(fs::path(path).parent_path()))
        return nullptr;
    return std::unique_ptr<SharedFileList>(new SharedFileList(path));
}

SharedFileList::SharedFileList(std::string path) : path_(std::move(path)) {}

std::vector<SharedFileListItem> SharedFileList::read() const
{
    std::vector<SharedFileListItem> items;
    const auto root = readPropertyListFile(path_);
    // A missing or unreadable file, or one whose root is not an array, reads as an empty list; the
    // next insert then writes a new list over it.
    if (!root || !root->asArray())
        return items;
    for (const Value& entry : *root->asArray())
        if (auto item = itemFromValue(entry))
            items.push_back(std::move(*item));
    return items;
}

bool SharedFileList::write(const std::vector<SharedFileListItem>& items) const
{
    Array entries;
    for (const auto& item : items)
        entries.push_back(valueFromItem(item));
    return writePropertyListFile(path_, Value(std::move(entries)));
}

std::vector<SharedFileListItem> SharedFileList::snapshot() const
{
    // The shared lock lets several readers read at once while keeping them out while a writer
    // holds the exclusive lock.
    FileLock lock(lockPath(), FileLock::Mode::Shared);
    return read();
}

std::optional<std::string> SharedFileList::resolvedURL(const SharedFileListItem& item) const
{
    const auto url = FileURL::parse(item.url);
    std::error_code error;
    // The stored URL comes back unchanged only when it parses and something exists at its path; an
    // error from exists counts as nothing there.
    if (!url || !fs::exists(url->path(), error))
        return std::nullopt;
    return item.url;
}

std::optional<SharedFileListItem> SharedFileList::insertURL(const std::string& url,
                                                            const std::optional<SharedFileListItem>& anchor)
{
    FileLock lock(lockPath(), FileLock::Mode::Exclusive);
    if (!lock.held())
        return std::nullopt; // unlocked, a change could write over another's
    auto items = read();
    const std::string name = displayName(url);
    // The identifier is chosen from the list read under this same exclusive lock, so two
    // concurrent inserts cannot pick the same one.
    SharedFileListItem item{newIdentifier(items), name, url, describe(name, url), bundleIdentifierAt(url)};

    // With no anchor the item goes first; with an anchor it goes right after the item of the same
    // identifier, or last when that item is no longer listed.
    auto position = items.begin();
    if (anchor) {
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const SharedFileListItem& listed) { return listed.identifier == anchor->identifier; });
        position = found == items.end() ? items.end() : std::next(found);
    }
    items.insert(position, item);
    if (!write(items))
        return std::nullopt;
    return item;
}

bool SharedFileList::remove(const SharedFileListItem& item)
{
    FileLock lock(lockPath(), FileLock::Mode::Exclusive);
    if (!lock.held())
        return false;
    auto items = read();
    // Items match by identifier alone; when none matches, nothing is written and false is
    // returned.
    const auto removed = std::erase_if(items, [&](const SharedFileListItem& listed) { return listed.identifier == item.identifier; });
    return removed > 0 && write(items);
}

} // namespace platform
