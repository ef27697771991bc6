#include "Platform/Files/TreeRemoval.h"

#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/WalkStop.h"

#include "MountNamespace.h"
#include "SpecialFiles.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

namespace fs = std::filesystem;

namespace {

using platform::AsideCheck;
using platform::Descriptor;
using platform::ItemIdentity;

class TreeRemovalTest : public testsupport::PlatformRootTest {
protected:
    std::error_code remove(const std::string& name, const AsideCheck& check = {}, std::string* keptAs = nullptr) const
    {
        const Descriptor place(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        return platform::removeTree(place.get(), name, check, keptAs);
    }

    const fs::path folder = testsupport::homeFolder() / "Downloads";
    const fs::path item = folder / "Qlorvex.app";
};

std::error_code refused()
{
    return std::make_error_code(std::errc::permission_denied);
}

// What a process of the user's does while the removal holds the item aside, and
// what stands where afterwards: an entry goes back under the item's name only when
// it is the one taken aside, and the removal says where the item stays otherwise.
struct AsideRace {
    const char* name;
    std::function<void(const fs::path& aside)> race;
    bool itemAtItsName;    // the item went back under its own name
    bool keptAsSaid;       // the removal names the private name the item stays under
    const char* atItsName; // what stands at the name otherwise: "link", or "nothing"
};

} // namespace

TEST_F(TreeRemovalTest, OnlyTheEntryTakenAsideGoesBackAndWhereItStaysIsSaid)
{
    const fs::path elsewhere = folder / "elsewhere";
    const AsideRace races[] = {
        {"nothing", [](const fs::path&) {}, true, false, ""},
        {"a link put at the item's name",
         [&](const fs::path&) { fs::create_directory_symlink("/etc", item); }, false, true, "link"},
        {"the entry aside exchanged with a link",
         [&](const fs::path& aside) {
             fs::create_directory_symlink("/etc", elsewhere);
             ASSERT_EQ(::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, elsewhere.c_str(), RENAME_EXCHANGE), 0);
         },
         false, false, "nothing"},
    };
    for (const auto& race : races) {
        fs::remove_all(folder);
        testsupport::plantFile(item / "Contents/Info.plist", "plist");
        std::string keptAs;
        const auto error = remove(
            "Qlorvex.app",
            [&](int, const std::string& aside, const ItemIdentity&) {
                race.race(folder / aside);
                return refused();
            },
            &keptAs);
        EXPECT_EQ(error, refused()) << race.name;
        EXPECT_EQ(testsupport::readFileText(item / "Contents/Info.plist") == "plist", race.itemAtItsName) << race.name;
        EXPECT_EQ(!keptAs.empty(), race.keptAsSaid) << race.name;
        if (race.keptAsSaid) {
            EXPECT_EQ(testsupport::readFileText(folder / keptAs / "Contents/Info.plist"), "plist") << race.name;
        }
        if (std::string(race.atItsName) == "link") {
            EXPECT_EQ(fs::read_symlink(item), "/etc") << race.name;
        }
        if (std::string(race.atItsName) == "nothing") {
            EXPECT_FALSE(fs::exists(fs::symlink_status(item))) << race.name;
        }
    }
    EXPECT_EQ(testsupport::readFileText(elsewhere / "Contents/Info.plist"), "plist") << "nothing of it was removed";
}

// The check of the found item: another entry at the name (the found one moved
// away, so that its inode is not given to another) stays whole; the found one, a
// file or a folder, goes.
TEST_F(TreeRemovalTest, OnlyTheFoundItemIsRemoved)
{
    const fs::path moved = folder / "Moved.app";
    for (const bool isFolder : {false, true}) {
        const fs::path file = isFolder ? item / "Contents/Info.plist" : item;
        testsupport::plantFile(file, "found");
        const auto found = platform::identityAt(item.string());
        fs::rename(item, moved);
        testsupport::plantFile(file, "another");
        EXPECT_EQ(remove("Qlorvex.app", platform::isFoundItem(*found)), platform::TreeRemovalError::changedSinceFound);
        EXPECT_EQ(testsupport::readFileText(file), "another");
        fs::remove_all(item);
        fs::rename(moved, item);
        EXPECT_FALSE(remove("Qlorvex.app", platform::isFoundItem(*found)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    }
}

// A process that ends during a removal (the agent at a quit or a logout) stops it
// at its next entry, and what is left goes back under the item's name; walks
// started afterwards, removals and copies, stop at once and leave nothing.
TEST_F(TreeRemovalTest, AStoppedRemovalPutsWhatIsLeftBackUnderTheItemsName)
{
    for (int file = 0; file < 20000; ++file)
        testsupport::plantFile(item / "Contents" / std::to_string(file));
    testsupport::plantFile(folder / "Other.app/Info.plist");
    const auto report = testsupport::inMountNamespace({}, [&] {
        auto removal = std::async(std::launch::async, [&] { return remove("Qlorvex.app"); });
        while (fs::exists(item) && removal.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        } // until it is taken aside
        platform::stopTreeWalks();
        std::string wrong;
        if (removal.get() != platform::walkStopped())
            wrong += "the removal was not stopped; ";
        if (!fs::exists(item / "Contents") || fs::is_empty(item / "Contents"))
            wrong += "what was left is not back under its name; ";
        if (remove("Other.app") != platform::walkStopped() || !fs::exists(folder / "Other.app/Info.plist"))
            wrong += "a later removal went on; ";
        const Descriptor place(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const auto copy = platform::copyTree(place.get(), "Other.app", place.get(), "Copy.app", {});
        if (!copy || copy->error != platform::walkStopped() || fs::exists(folder / "Copy.app"))
            wrong += "a later copy went on or left something; ";
        return wrong;
    });
    if (report.skipped)
        GTEST_SKIP() << "no child process of its own can be had here";
    EXPECT_EQ(report.wrong, "");
}

// What a removal cut short by a kill left under its private name goes back under
// the item's name when that is free; other hidden entries are not taken for it.
TEST_F(TreeRemovalTest, AnItemLeftAsideByAKilledRemovalIsPutBack)
{
    const struct {
        const char* leftAs;
        bool nameTaken;
        bool putBack;
    } cases[] = {
        {".Qlorvex.app.removing-Ab3dE9", false, true},
        {".Qlorvex.app.removing-Ab3dE9", true, false},
        {".Qlorvex.app.removing-Ab3dE9x", false, false},
        {".Other.app.removing-Ab3dE9", false, false},
    };
    for (const auto& each : cases) {
        fs::remove_all(folder);
        testsupport::plantFile(folder / each.leftAs / "Contents/Info.plist", "left");
        if (each.nameTaken)
            testsupport::plantFile(item, "taken");
        EXPECT_EQ(platform::putBackLeftAside(item.string()), each.putBack) << each.leftAs;
        EXPECT_EQ(fs::exists(item / "Contents/Info.plist"), each.putBack) << each.leftAs;
        EXPECT_NE(fs::exists(folder / each.leftAs), each.putBack) << each.leftAs;
    }
}
