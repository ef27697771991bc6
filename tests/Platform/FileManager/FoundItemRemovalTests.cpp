#include "Platform/FileManager/FileManager.h"
#include "Platform/Files/FolderDescriptors.h"

#include "EntrySwapper.h"
#include "MountNamespace.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

using platform::FileError;
using platform::FileManager;
using platform::ItemIdentity;

constexpr int filesInEach = 20;

// A folder of `filesInEach` files that all hold `marker`.
void plantFolder(const fs::path& folder, const std::string& marker)
{
    for (int file = 0; file < filesInEach; ++file)
        testsupport::plantFile(folder / std::to_string(file), marker);
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Whether the folder at `path` is one of plantFolder()'s with `marker`, whole.
bool isWholeFolderOf(const fs::path& path, const std::string& marker)
{
    std::error_code error;
    if (fs::is_symlink(path, error) || !fs::is_directory(path, error))
        return false;
    for (int file = 0; file < filesInEach; ++file)
        if (contentsOf(path / std::to_string(file)) != marker)
            return false;
    return true;
}

// The folders with `marker` at `places` (those reached through a link left out) and
// in the Trash.
int wholeFoldersOf(const std::vector<fs::path>& places, const std::string& marker)
{
    int whole = 0;
    for (const auto& place : places)
        whole += !fs::is_symlink(place.parent_path()) && isWholeFolderOf(place, marker);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(platform::userTrashPath(), error))
        whole += isWholeFolderOf(entry.path(), marker);
    return whole;
}

enum class Removal { forGood, toTrash };

bool removeFound(Removal removal, const fs::path& item, const ItemIdentity& found, FileError& error)
{
    const auto& files = FileManager::defaultManager();
    return removal == Removal::forGood ? files.removeItem(item.string(), &error, found)
                                       : files.trashItem(item.string(), nullptr, &error, found);
}

// One race: the malware's folder at `item` as it was found, the user's own folder
// beside it (or elsewhere), and a process of the user's exchanging two entries
// while the item is removed.
struct Race {
    const char* name;
    fs::path item;              // the path of the found item, as the finder saw it
    fs::path usersFolder;       // the user's folder that the race may put in the item's place
    fs::path exchanged[2];        // the entries the racer exchanges
    std::vector<fs::path> linkTo; // made as a link to linkTo[1] at linkTo[0]
    std::vector<fs::path> places; // where either folder may stand once the racer stops
};

std::vector<Race> races()
{
    const fs::path home = testsupport::homeFolder();
    const fs::path downloads = home / "Downloads";
    return {
        {"the item and a sibling folder", downloads / "Qlorvex.app", downloads / "Photos",
         {downloads / "Qlorvex.app", downloads / "Photos"}, {},
         {downloads / "Qlorvex.app", downloads / "Photos"}},
        {"a parent folder and a link", downloads / "sub/Qlorvex.app", home / "Documents/Qlorvex.app",
         {downloads / "sub", downloads / "elsewhere"}, {downloads / "elsewhere", home / "Documents"},
         {downloads / "sub/Qlorvex.app", downloads / "elsewhere/Qlorvex.app", home / "Documents/Qlorvex.app"}},
    };
}

// What went wrong in `rounds` removals of the race's item raced by the exchanger;
// empty when nothing did. The user's folder is whole, and never in the Trash; the
// malware's is whole somewhere unless the removal said it went.
std::string raceRemovals(const Race& race, Removal removal, int rounds, int& removedCount)
{
    std::string wrong;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& entry : race.exchanged)
            fs::remove_all(entry);
        fs::remove_all(race.usersFolder);
        fs::remove_all(platform::userTrashPath());
        plantFolder(race.item, "malware");
        plantFolder(race.usersFolder, "photo");
        if (!race.linkTo.empty())
            fs::create_directory_symlink(race.linkTo[1], race.linkTo[0]);
        const auto found = platform::identityAt(race.item.string());
        FileError error;
        bool removed = false;
        {
            const testsupport::EntrySwapper racer(race.exchanged[0], race.exchanged[1]);
            removed = removeFound(removal, race.item, *found, error);
        }
        removedCount += removed;
        const int users = wholeFoldersOf(race.places, "photo");
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(platform::userTrashPath(), ignored))
            if (isWholeFolderOf(entry.path(), "photo") || contentsOf(entry.path() / "0") == "photo")
                wrong += "the user's folder went to the Trash; ";
        if (users != 1)
            wrong += "the user's folder is not whole (" + std::to_string(users) + "); ";
        const int malware = wholeFoldersOf(race.places, "malware");
        if (removed ? malware != (removal == Removal::toTrash) : malware != 1)
            wrong += std::string(removed ? "removed" : "kept (" + error.description + ")") + " with " +
                     std::to_string(malware) + " whole copies of the item; ";
    }
    return wrong;
}

class FoundItemRemovalTest : public testsupport::PlatformRootTest {};

} // namespace

// A process of the user's exchanges the found item with a sibling folder, or its
// parent folder with a link to the user's Documents, while the item is removed for
// good or moved to the Trash: nothing of the user's is removed or moved to the
// Trash, nothing is lost, and "removed" is said only when the item found is gone.
TEST_F(FoundItemRemovalTest, ARemovalRacedByExchangesTakesOnlyTheItemFound)
{
    for (const auto& race : races()) {
        int removed = 0;
        for (const Removal removal : {Removal::forGood, Removal::toTrash})
            EXPECT_EQ(raceRemovals(race, removal, 20, removed), "")
                << race.name << (removal == Removal::forGood ? ", for good" : ", to the Trash");
        EXPECT_GT(removed, 0) << race.name << ": some removals get through the race";
    }
}

// The same races with ~/Downloads on a file system of its own, where the move to
// the Trash copies the item and then removes it.
TEST_F(FoundItemRemovalTest, AMoveAcrossFileSystemsRacedByExchangesTakesOnlyTheItemFound)
{
    const fs::path downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(downloads);
    const auto report = testsupport::inMountNamespace({{downloads, ""}}, [] {
        std::string wrong;
        for (const auto& race : races()) {
            int removed = 0;
            wrong += raceRemovals(race, Removal::toTrash, 10, removed);
        }
        return wrong;
    });
    if (report.skipped)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(report.wrong, "");
}

// An entry put at the item's name after it was found, with nothing racing: it is
// kept, whichever the removal, and the reason says it changed.
TEST_F(FoundItemRemovalTest, AnItemReplacedSinceItWasFoundIsKept)
{
    const fs::path item = testsupport::homeFolder() / "Downloads/Qlorvex.app";
    for (const Removal removal : {Removal::forGood, Removal::toTrash}) {
        plantFolder(item, "malware");
        const auto found = platform::identityAt(item.string());
        fs::rename(item, testsupport::homeFolder() / "Downloads/Moved.app");
        plantFolder(item, "photo");
        FileError error;
        EXPECT_FALSE(removeFound(removal, item, *found, error));
        EXPECT_EQ(error.reason, "It changed since it was found");
        EXPECT_TRUE(isWholeFolderOf(item, "photo"));
        EXPECT_TRUE(fs::is_empty(platform::userTrashPath()));
        fs::remove_all(item);
        fs::remove_all(testsupport::homeFolder() / "Downloads/Moved.app");
    }
}

namespace {

// An item on another disk than the Trash that a writer of the user's adds to while
// its copy runs (the copy in the Trash begun and not yet whole, before the write
// and after it): wherever the item ends, kept at its name or in the Trash, it holds
// everything written into it.
struct GrowingItem {
    const char* name;
    std::function<void(const fs::path& item)> plant;
    std::function<void(const fs::path& item)> write;
    std::function<bool(const fs::path& copy)> copyUnderWay;
    std::function<bool(const fs::path& item)> holdsEverything;
};

constexpr std::uintmax_t megabyte = 1 << 20;
constexpr int plantedFiles = 4000;

std::uintmax_t sizeOf(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

std::ptrdiff_t entriesIn(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    return error ? -1 : std::distance(entries, fs::directory_iterator());
}

std::vector<GrowingItem> growingItems()
{
    return {
        {"Setup.dmg", [](const fs::path& item) { testsupport::plantFile(item, std::string(64 * megabyte, 'd')); },
         [](const fs::path& item) {
             std::ofstream(item, std::ios::app) << std::string(megabyte, 'w');
         },
         [](const fs::path& copy) { return sizeOf(copy) > 0 && sizeOf(copy) < 64 * megabyte; },
         [](const fs::path& item) { return sizeOf(item) == 65 * megabyte; }},
        {"Qlorvex.app",
         [](const fs::path& item) {
             for (int file = 0; file < plantedFiles; ++file)
                 testsupport::plantFile(item / "Contents" / std::to_string(file));
         },
         [](const fs::path& item) {
             const platform::Descriptor folder(::open((item / "Contents").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
             for (int file = 0; file < 10; ++file)
                 ::close(::openat(folder.get(), ("written " + std::to_string(file)).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
         },
         [](const fs::path& copy) {
             const auto copied = entriesIn(copy / "Contents");
             return copied >= 0 && copied < plantedFiles;
         },
         [](const fs::path& item) { return entriesIn(item / "Contents") == plantedFiles + 10; }},
    };
}

// One move raced by the writer: what went wrong, empty when nothing did; `raced`
// says whether the write landed while the copy ran.
std::string moveWhileItGrows(const GrowingItem& growing, const fs::path& downloads, bool& raced)
{
    const fs::path item = downloads / growing.name;
    const fs::path copy = fs::path(platform::userTrashPath()) / growing.name;
    fs::remove_all(platform::userTrashPath());
    growing.plant(item);
    FileError error;
    std::atomic<bool> moveEnded = false;
    std::thread writer([&] {
        while (!moveEnded && !growing.copyUnderWay(copy)) {
        }
        if (moveEnded)
            return;
        growing.write(item);
        raced = growing.copyUnderWay(copy);
    });
    const bool moved = FileManager::defaultManager().trashItem(item.string(), nullptr, &error);
    moveEnded = true;
    writer.join();
    const bool kept = fs::exists(item);
    std::string wrong;
    if (raced && moved && (kept || !growing.holdsEverything(copy)))
        wrong = std::string(growing.name) + " was moved without all that was written into it; ";
    if (raced && !moved && (!kept || !growing.holdsEverything(item) || fs::exists(copy)))
        wrong = std::string(growing.name) + " was kept (" + error.reason + ") but not whole, or copied too; ";
    fs::remove_all(item);
    return wrong;
}

} // namespace

// Data written into an item while it is copied to the Trash across file systems
// is never removed without a copy: the item is measured again before it is removed
// and kept when it changed ("It changed while it was copied to the Trash").
TEST_F(FoundItemRemovalTest, AnItemWrittenIntoWhileItIsCopiedIsKeptWhole)
{
    const fs::path downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(downloads);
    const auto report = testsupport::inMountNamespace({{downloads, ""}}, [&] {
        std::string wrong;
        for (const auto& growing : growingItems()) {
            int racedRounds = 0;
            for (int round = 0; round < 20 && racedRounds < 3; ++round) {
                bool raced = false;
                wrong += moveWhileItGrows(growing, downloads, raced);
                racedRounds += raced;
            }
            if (racedRounds == 0)
                wrong += std::string("no write into ") + growing.name + " landed while it was copied; ";
        }
        return wrong;
    });
    if (report.skipped)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(report.wrong, "");
}
