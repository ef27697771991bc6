/*
 * Runs a clean on a background queue. startClean claims the running flag, copies the result rows
 * and the ignore list, posts the menu updates and hands the copies to cleanItems on the global
 * queue. cleanItems walks the selected rows item by item, waiting out a pause and checking for an
 * abort before each row and each item. cleanOneItem decides whether each item is kept or removed,
 * and every item reached is reported to the main queue. At the end the count removed is added to
 * the stored lifetime total, and a main-queue block clears the abort and running flags before
 * posting the completion.
 */
#include "Detection/Clean.h"

#include "Foundation/IndexVocabularies.h"
#include "Detection/ScanProgress.h"
#include "Detection/SharedLists.h"
#include "Foundation/Analytics.h"
#include "Foundation/ProtectedPaths.h"
#include "Foundation/Settings.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/FileManager/FileManager.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <thread>

using platform::dispatch::asyncMain;

namespace {

// Each item waits this long before it is judged, so a clean of 50 items takes at least 5 seconds.
constexpr auto itemPacing = std::chrono::milliseconds(100);

// With selectedOnly false, every row that has items counts, selected or not. Example: a selected
// row of 3 and an unselected row of 2 give 5, or 3 when only selected rows count.
std::int64_t itemCount(const std::vector<CleanRow>& rows, bool selectedOnly)
{
    std::int64_t count = 0;
    for (const auto& row : rows)
        if (row.items && (row.isSelected || !selectedOnly))
            count += static_cast<std::int64_t>(row.items->size());
    return count;
}

// True unless the suite holds a Boolean false.
bool moveToTrashChoice()
{
    platform::UserDefaults* suite = appGroupDefaults();
    // A missing suite and an unset key both give nullopt, so both choose the Trash.
    const auto stored = suite ? suite->boolean(SettingsKey::moveDeletedToTrash) : std::nullopt;
    return stored.value_or(true);
}

// The stored total is the user's to write: a sum past the integers stays at their end.
void addToRemovedTotal(std::int64_t removed)
{
    auto& defaults = standardDefaults();
    const auto total = defaults.integer(SettingsKey::totalDeceptiveAppsRemovedSoFar).value_or(0);
    std::int64_t sum = 0;
    // Instead of wrapping, an overflowing sum is clamped to the end of the range in the direction
    // of `removed`. Example: a stored maximum plus 1 stays at the maximum.
    if (__builtin_add_overflow(total, removed, &sum))
        sum = removed < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    defaults.setInteger(SettingsKey::totalDeceptiveAppsRemovedSoFar, sum);
}

bool isOnDisk(const std::string& path)
{
    return platform::FileManager::defaultManager().fileExists(path);
}

// Removes the item unless it is gone already, protected or kept by the ignore list;
// says why when it keeps one, or when its removal failed.
std::optional<KeptItem> cleanOneItem(const ScanResultItem& item, bool moveToTrash, const IgnoredPaths& kept,
                                     const ProtectedFolders& protectedFolders,
                                     const std::vector<KeptItem>& keptSoFar)
{
    const std::string& path = *item.path;
    // The pause comes before the existence check, so an item already gone still costs the pause
    // and is then counted as removed.
    std::this_thread::sleep_for(itemPacing);
    if (!isOnDisk(path))
        return std::nullopt;
    // The ignore list is checked before the protected folders, so an item matched by both is
    // reported with the ignoreList reason.
    if (kept.keepsAnythingAt(path)) {
        std::cout << "Not removed: \"" << path << "\" is on the ignore list or holds a path on it" << std::endl;
        return KeptItem{path, KeptReason::ignoreList};
    }
    if (protectedFolders.protects(path)) {
        std::cout << "Not removed: \"" << path << "\" is a protected path" << std::endl;
        return KeptItem{path, KeptReason::protectedPath};
    }
    // keptSoFar lets an item inside an earlier item whose removal failed be kept with that item's
    // failure text.
    if (auto failure = removeCleanItem(item, moveToTrash, keptSoFar))
        return KeptItem{path, KeptReason::notRemoved, std::move(*failure)};
    return std::nullopt;
}

} // namespace

std::vector<CleanRow> cleanRowsOf(const std::vector<ScanResult>& results)
{
    std::vector<CleanRow> rows;
    for (const auto& result : results) {
        // Rows keep the order of the results, so a row position in cleanItems is also a results
        // index.
        rows.push_back({result.isSelected, result.items});
    }
    return rows;
}

Clean& Clean::shared()
{
    static Clean* clean = new Clean; // kept for the life of the process; the worker may outlive main()
    return *clean;
}

void Clean::startClean()
{
    // exchange returns the previous value, so a call made while a clean runs changes nothing and
    // returns.
    if (isCleanRunning.exchange(true))
        return;
    // A stop answered after the last clean had ended must not end this one.
    isAborted = false;
    // The snapshot is taken on the main thread, so later edits to the results do not reach this
    // clean.
    auto rows = cleanRowsOf(scanResults().snapshot());
    auto kept = IgnoredPaths::stored();
    sendAnalyticsEvent("clean", "malware_cleanning");
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post("MenuSelectionBGX", {{menuKey, Menu::scan}});
    center.post("ScanViewUpdateBGX", {{menuKey, ScanMenu::cleanProcess}});
    center.post("CleanViewUpdateBGX", {{menuKey, CleanMenu::process}});
    // The worker owns moved copies of the rows and the ignore list. `this` is the shared instance,
    // which is never freed.
    platform::dispatch::asyncGlobal(
        [this, rows = std::move(rows), kept = std::move(kept)] { cleanItems(rows, kept); });
}

void Clean::cleanItems(const std::vector<CleanRow>& rows, const IgnoredPaths& kept)
{
    // allItems also counts unselected rows, so remainingItems at the end is allItems minus
    // handled.
    const std::int64_t allItems = itemCount(rows, false);
    const std::int64_t selectedItems = itemCount(rows, true);
    const bool moveToTrash = moveToTrashChoice();
    const ProtectedFolders protectedFolders; // each item is still resolved as it is judged
    std::int64_t handled = 0;
    std::int64_t abortedIndex = 0;
    std::vector<KeptItem> keptItems;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        waitWhilePaused(isPaused);
        // An abort seen here, at a row boundary, leaves abortedIndex at 0.
        if (isAborted)
            break;
        const CleanRow& row = rows[position];
        if (!row.isSelected || !row.items)
            continue;
        for (const auto& item : *row.items) {
            // Items without a path are skipped and not counted in handled.
            if (!item.path)
                continue;
            waitWhilePaused(isPaused);
            if (isAborted) {
                // The break leaves only the item loop. The abort check at the top of the next row
                // then ends the walk.
                abortedIndex = static_cast<std::int64_t>(position);
                break;
            }
            if (auto keptItem = cleanOneItem(item, moveToTrash, kept, protectedFolders, keptItems))
                keptItems.push_back(std::move(*keptItem));
            // handled counts every item reached, kept or not, before its share is taken.
            const double share = progressShare(++handled, selectedItems);
            asyncMain([selectedItems, path = *item.path, handled, share] {
                platform::NotificationCenter::defaultCenter().post(
                    "NotifyCleanProcessBGX",
                    {{"totalItems", selectedItems}, {"path", path}, {"pObj", handled}, {"percentage", share}});
            });
        }
    }
    // Every kept item was also counted in handled, so this is never negative. Example: 10 handled
    // and 3 kept give 7 removed, including items that were already gone.
    const auto removedItems = handled - static_cast<std::int64_t>(keptItems.size());
    addToRemovedTotal(removedItems);
    // The clean ends in the main-queue item that posts its end, so nothing on the main
    // thread sees it over before its completion is handled.
    asyncMain([this, selectedItems, allItems, handled, abortedIndex, removedItems, keptItems = std::move(keptItems)] {
        // The abort flag is cleared here, so a stop requested during this clean cannot end the
        // next one.
        isAborted = false;
        isCleanRunning = false;
        auto& center = platform::NotificationCenter::defaultCenter();
        center.post("CleanViewUpdateBGX", {{menuKey, CleanMenu::result}});
        center.post("NotifyCleanProcessCompleteBGX", {{"cleanedItems", selectedItems},
                                                      {"remainingItems", allItems - handled},
                                                      {"pObj", handled},
                                                      {"abortedIndex", abortedIndex},
                                                      {"removedItems", removedItems},
                                                      {"keptItems", keptItems}});
    });
}
