/*
 * Tests FileManager's trashItem, removeItem and fileExists on folders under the test platform
 * root: unique names for taken Trash names, hidden names and trailing slashes, a Trash made when
 * missing, links on the path followed while a linked item is removed as a link, and a Trash that
 * is a link or a file refused. The later tests run their bodies through inMountNamespace with a
 * file system of its own over Downloads or the Trash, so a move to the Trash has to copy and then
 * remove. Each such body returns a string of what went wrong, empty when nothing did. The test is
 * skipped when no namespace can be had.
 */
#include "Platform/FileManager/FileManager.h"

#include "EntrySwapper.h"
#include "MountNamespace.h"
#include "Platform/Root/PlatformRoot.h"
#include "SpecialFiles.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using platform::FileError;
using platform::FileManager;

// Fixture on PlatformRootTest; trash() gives the user's Trash as an fs::path so tests can join
// names onto it with /.
class TrashTest : public testsupport::PlatformRootTest {
protected:
    fs::path trash() const { return platform::userTrashPath(); }
};

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison
// instead of throwing.
std::string contentsOf(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(TrashTest, TrashIsTheUsersDotTrashUnderTheRoot)
{
    EXPECT_EQ(fs::path(platform::userTrashPath()), testsupport::homeFolder() / ".Trash");
}

TEST_F(TrashTest, TakenNamesGetNewUniqueNamesAndNothingIsReplaced)
{
    const auto downloads = testsupport::homeFolder() / "Downloads";
    std::vector<std::string> landed;
    // Each round plants a fresh Setup.app at the same path. The second and third moves find the
    // name taken and get " 2" and " 3" before the extension.
    for (const char* contents : {"first", "second", "third"}) {
        testsupport::plantFile(downloads / "Setup.app/Contents/Info.plist", contents);
        std::string resulting;
        ASSERT_TRUE(FileManager::defaultManager().trashItem((downloads / "Setup.app").string(), &resulting, nullptr));
        EXPECT_FALSE(fs::exists(downloads / "Setup.app"));
        landed.push_back(resulting);
    }
    EXPECT_EQ(landed, (std::vector<std::string>{(trash() / "Setup.app").string(), (trash() / "Setup 2.app").string(),
                                                (trash() / "Setup 3.app").string()}));
    // "first" still in Setup.app shows the later moves never replaced the earlier one.
    EXPECT_EQ(contentsOf(trash() / "Setup.app/Contents/Info.plist"), "first");
    EXPECT_EQ(contentsOf(trash() / "Setup 3.app/Contents/Info.plist"), "third");
}

TEST_F(TrashTest, HiddenNamesAndTrailingSlashes)
{
    const auto folder = testsupport::homeFolder() / "Desktop/.hidden";
    testsupport::plantFile(folder / "file", "one");
    // Takes the name ".hidden" in the Trash in advance. With a leading dot and no other dot there
    // is no extension, so the suffix goes at the end: ".hidden 2".
    testsupport::plantFile(trash() / ".hidden", "kept");
    std::string resulting;
    // The trailing slash must not change the name the item gets in the Trash.
    ASSERT_TRUE(FileManager::defaultManager().trashItem(folder.string() + "/", &resulting, nullptr));
    EXPECT_EQ(resulting, (trash() / ".hidden 2").string());
    EXPECT_EQ(contentsOf(trash() / ".hidden"), "kept");
    EXPECT_EQ(contentsOf(trash() / ".hidden 2/file"), "one");
}

TEST_F(TrashTest, TrashMadeWhenMissingAndFailuresDescribed)
{
    // With no Trash at all, the first move has to make it.
    fs::remove_all(trash());
    const auto file = testsupport::plantFile(testsupport::homeFolder() / "Documents/a.txt");
    ASSERT_TRUE(FileManager::defaultManager().trashItem(file.string(), nullptr, nullptr));
    EXPECT_TRUE(fs::exists(trash() / "a.txt"));

    FileError error;
    // The file is already in the Trash, so this second move fails, and the description must name
    // the path.
    EXPECT_FALSE(FileManager::defaultManager().trashItem(file.string(), nullptr, &error));
    EXPECT_NE(error.description.find(file.string()), std::string::npos);
    EXPECT_FALSE(FileManager::defaultManager().trashItem("/", nullptr, &error));
}

TEST_F(TrashTest, RemoveItemTakesFoldersWholeAndLinksNotTheirTargets)
{
    const auto home = testsupport::homeFolder();
    testsupport::plantFile(home / "Documents/Folder/deep/file");
    const auto target = testsupport::plantFile(home / "Desktop/target");
    fs::create_symlink(target, home / "Documents/link");
    // The error pointer may be null. The folder goes with everything under it.
    EXPECT_TRUE(FileManager::defaultManager().removeItem((home / "Documents/Folder").string(), nullptr));
    EXPECT_TRUE(FileManager::defaultManager().removeItem((home / "Documents/link").string(), nullptr));
    EXPECT_FALSE(fs::exists(home / "Documents/Folder"));
    EXPECT_TRUE(fs::exists(target));
    FileError error;
    // A second removal of the same path fails with a description.
    EXPECT_FALSE(FileManager::defaultManager().removeItem((home / "Documents/Folder").string(), &error));
    EXPECT_FALSE(error.description.empty());
}

// With the user's own rights an item is reached through the links the user made
// on its path (a Downloads kept on another disk), never through the item itself.
TEST_F(TrashTest, AnItemInALinkedFolderIsRemovedAndALinkedItemIsRemovedAsALink)
{
    const auto home = testsupport::homeFolder();
    const fs::path disk = platform::hostPath("/Volumes/Data/Downloads");
    fs::create_directories(disk);
    fs::remove_all(home / "Downloads");
    // Downloads becomes a link to a folder elsewhere, so every item below is reached through a
    // link the user made.
    fs::create_directory_symlink(disk, home / "Downloads");
    testsupport::plantFile(disk / "Setup.app/Contents/Info.plist");
    testsupport::plantFile(disk / "Installer.dmg");
    const auto target = testsupport::plantFile(disk / "kept/target");
    fs::create_directory_symlink(disk / "kept", disk / "Linked.app");

    std::string resulting;
    ASSERT_TRUE(FileManager::defaultManager().trashItem((home / "Downloads/Setup.app").string(), &resulting, nullptr));
    EXPECT_EQ(resulting, (trash() / "Setup.app").string());
    ASSERT_TRUE(FileManager::defaultManager().removeItem((home / "Downloads/Installer.dmg").string(), nullptr));
    // Even with a trailing slash, Linked.app is removed as a link. The folder it points to keeps
    // its target.
    ASSERT_TRUE(FileManager::defaultManager().removeItem((home / "Downloads/Linked.app/").string(), nullptr));
    EXPECT_FALSE(fs::exists(disk / "Setup.app"));
    EXPECT_FALSE(fs::exists(disk / "Installer.dmg"));
    // symlink_status looks at the link itself, not at what it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(disk / "Linked.app")));
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(TrashTest, ExistenceFollowsLinks)
{
    const auto home = testsupport::homeFolder();
    fs::create_symlink(home / "Desktop/nowhere", home / "Documents/dangling");
    // fileExists follows links, so a dangling link counts as missing, and so does the empty path.
    EXPECT_FALSE(FileManager::defaultManager().fileExists((home / "Documents/dangling").string()));
    EXPECT_TRUE(FileManager::defaultManager().fileExists((home / "Documents").string()));
    EXPECT_FALSE(FileManager::defaultManager().fileExists(""));
}

// A Trash that is not a real folder of the home takes nothing: the item stays where it
// is and whatever the link points to is left alone.
TEST_F(TrashTest, ATrashThatIsALinkOrNoFolderTakesNothing)
{
    const auto home = testsupport::homeFolder();
    // A sibling of the platform root, outside it, to show that nothing is written through a link
    // that leaves the root.
    const fs::path outside = testsupport::platformRootFolder().parent_path() /
                             (testsupport::platformRootFolder().filename().string() + "-outside");
    fs::create_directories(outside);
    struct Case {
        const char* name;
        std::function<void()> makeTrash;
    };
    const Case cases[] = {
        {"link outside the root", [&] { fs::create_directory_symlink(outside, trash()); }},
        {"link inside the home", [&] { fs::create_directory_symlink(home / "Desktop", trash()); }},
        {"dangling link", [&] { fs::create_symlink(outside / "none", trash()); }},
        {"file", [&] { testsupport::plantFile(trash()); }},
    };
    const auto item = home / "Downloads/Setup.app";
    // Each case starts from no Trash, makes its kind of Trash and plants the item again.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        fs::remove_all(trash());
        each.makeTrash();
        testsupport::plantFile(item / "Contents/Info.plist");
        FileError error;
        EXPECT_FALSE(FileManager::defaultManager().trashItem(item.string(), nullptr, &error));
        EXPECT_NE(error.description.find("could not be moved to the Trash"), std::string::npos) << error.description;
        EXPECT_TRUE(fs::exists(item / "Contents/Info.plist"));
        // Nothing landed through the outside link or the link to Desktop.
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(home / "Desktop/Setup.app"));
    }
    fs::remove_all(trash());
    fs::remove_all(outside);
}

} // namespace

namespace {

using testsupport::inMountNamespace;

// Plants Qlorvex.app in ~/Downloads, with a file, a link, a FIFO and a bound
// socket, and moves it to the Trash: what is wrong after, empty when nothing is.
std::string moveABundleOfSpecialFilesAcross(const fs::path& trash)
{
    const fs::path bundle = testsupport::homeFolder() / "Downloads/Qlorvex.app";
    testsupport::plantFile(bundle / "Contents/Info.plist", "plist");
    fs::create_directories(bundle / "Contents/Resources");
    // The relative target "Resources" is checked verbatim later, so the link must be copied as a
    // link with its text, not resolved.
    fs::create_directory_symlink("Resources", bundle / "Contents/Linked");
    // If either special file cannot be made, it returns early, so the checks below only judge the
    // move.
    if (::mkfifo((bundle / "Contents/Resources/pipe").c_str(), 0640) != 0 ||
        ::close(testsupport::bindSocketAt(bundle / "Contents/Resources/socket")) != 0)
        return "the special files could not be made";
    FileError error;
    if (!FileManager::defaultManager().trashItem(bundle.string(), nullptr, &error))
        return error.description;
    const fs::path moved = trash / "Qlorvex.app/Contents";
    // symlink_status, so even a dangling link left at the bundle's path counts as left behind.
    if (fs::exists(fs::symlink_status(bundle)))
        return "the bundle is still in Downloads";
    if (contentsOf(moved / "Info.plist") != "plist" || fs::read_symlink(moved / "Linked") != "Resources")
        return "the file or the link was not copied as it was";
    const auto pipe = fs::symlink_status(moved / "Resources/pipe");
    // The mode is masked with perms::all, so the new FIFO must carry exactly 0640.
    if (pipe.type() != fs::file_type::fifo || (pipe.permissions() & fs::perms::all) != fs::perms(0640))
        return "the FIFO was not made anew";
    if (fs::exists(fs::symlink_status(moved / "Resources/socket")))
        return "the socket was copied";
    return {};
}

// What is wrong with the sparse file `name` of the item in the Trash, of `size`
// bytes with "data" at each of `offsets`; empty when nothing is.
std::string sparseCopyProblem(const fs::path& copy, off_t size, const std::vector<off_t>& offsets)
{
    // The size must match exactly, holes included.
    if (fs::file_size(copy) != static_cast<std::uintmax_t>(size))
        return copy.filename().string() + " changed its size";
    // Under 1 MiB allocated means the holes were not filled in. A dense copy of the 300 MB file
    // would allocate about 300 MiB.
    if (testsupport::allocatedBytes(copy) >= 1 << 20)
        return copy.filename().string() + " takes " + std::to_string(testsupport::allocatedBytes(copy)) + " bytes";
    // Each 4-byte "data" run must sit at the same offset in the copy.
    for (const off_t offset : offsets)
        if (testsupport::bytesAt(copy, offset, 4) != "data")
            return copy.filename().string() + " lost its data at " + std::to_string(offset);
    return {};
}

} // namespace

// ~/Downloads on a file system of its own (a tmpfs in a mount namespace of a child
// process): a bundle holding a FIFO and a bound socket is copied to the Trash, the
// FIFO made anew as a FIFO, the socket left out, and removed from Downloads.
TEST_F(TrashTest, ABundleOfSpecialFilesIsMovedAcrossFileSystems)
{
    const fs::path downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(trash());
    // The empty option string leaves the mount with its defaults. The Trash stays on the home's
    // own file system, so the move crosses file systems.
    const auto report = inMountNamespace({{downloads, ""}}, [&] { return moveABundleOfSpecialFilesAcross(trash()); });
    if (report.skipped)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(report.wrong, "");
    // Checked after the namespace is gone: the host's Downloads must hold nothing, because
    // everything was planted under the mount.
    EXPECT_FALSE(fs::exists(fs::symlink_status(downloads / "Qlorvex.app"))) << "nothing was left under the mount";
}

// Sparse files on another file system arrive in the Trash sparse: 300 MB and 1 TB
// holding a few blocks take a few blocks there, their data where it was.
TEST_F(TrashTest, SparseFilesArriveInTheTrashSparse)
{
    const fs::path downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(trash());
    // 1 << 40 bytes, so the offsets below need 64-bit off_t arithmetic.
    const off_t terabyte = off_t{1} << 40;
    // For 300 MiB: 0, 104857600 and 314572796, the last so the 4 bytes end exactly at the file's
    // end. For 1 TiB: 0, the middle and the last 4 bytes.
    const std::vector<off_t> offsets[] = {{0, 100 << 20, (300 << 20) - 4}, {0, terabyte / 2, terabyte - 4}};
    const auto report = inMountNamespace({{downloads, ""}}, [&] {
        const fs::path item = downloads / "Installer.app/Contents/Resources";
        testsupport::plantSparseFile(item / "300MB.img", 300 << 20, offsets[0], "data");
        testsupport::plantSparseFile(item / "1TB.img", terabyte, offsets[1], "data");
        FileError error;
        if (!FileManager::defaultManager().trashItem((downloads / "Installer.app").string(), nullptr, &error))
            return error.description;
        const fs::path moved = trash() / "Installer.app/Contents/Resources";
        return sparseCopyProblem(moved / "300MB.img", 300 << 20, offsets[0]) +
               sparseCopyProblem(moved / "1TB.img", terabyte, offsets[1]);
    });
    if (report.skipped)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(report.wrong, "");
}

// A process of the user's exchanging a file of the item, or the item itself, with a
// FIFO in a tight loop never holds the move up: each of twenty moves ends.
TEST_F(TrashTest, AMoveRacedByAFileAndFifoSwapperEnds)
{
    const fs::path downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(trash());
    const auto report = inMountNamespace({{downloads, ""}}, [&] {
        const struct {
            // One case swaps a file inside a bundle, the other swaps the item itself for a FIFO
            // beside it.
            fs::path item, file, fifo;
        } cases[] = {
            {downloads / "Qlorvex.app", downloads / "Qlorvex.app/Contents/payload", downloads / "Qlorvex.app/Contents/pipe"},
            {downloads / "Setup.dmg", downloads / "Setup.dmg", downloads / ".pipe"},
        };
        std::string wrong;
        for (const auto& each : cases) {
            for (int round = 0; round < 20; ++round) {
                // Clears the last round's leftovers, whichever of file and FIFO ended where.
                fs::remove_all(each.item);
                fs::remove(each.fifo);
                testsupport::plantFile(each.file, "payload");
                ::mkfifo(each.fifo.c_str(), 0644);
                // The swapper starts after both entries exist and keeps exchanging them until it
                // is destroyed at the end of the round.
                const testsupport::EntrySwapper swapper(each.file, each.fifo);
                (void)FileManager::defaultManager().trashItem(each.item.string(), nullptr, nullptr);
                // If the swapper had stopped, the move would not have been raced for its whole
                // run. That counts as wrong, since the round proved nothing.
                if (!swapper.isRunning())
                    wrong += "the swapper stopped before the move ended; ";
            }
        }
        return wrong;
    });
    if (report.skipped)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(report.wrong, "");
}

// A Trash on a disk too small for the item's blocks takes nothing: the item stays
// whole and the reason says so. A sparse item whose blocks fit goes.
TEST_F(TrashTest, ATrashDiskWithoutRoomForTheItemsBlocksKeepsTheItem)
{
    const fs::path downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(trash());
    // The Trash gets a 1 MiB file system while Downloads stays on the home's, so blocks must fit
    // in 1 MiB.
    const auto report = inMountNamespace({{trash(), "size=1m"}}, [&] {
        // 4 MiB of real data, four times the Trash disk.
        testsupport::plantFile(downloads / "Dense.dmg", std::string(4 << 20, 'd'));
        // 1 TiB in size but only 4 bytes of data at offset 0, so its few blocks fit.
        testsupport::plantSparseFile(downloads / "Sparse.dmg", off_t{1} << 40, {0}, "data");
        FileError error;
        if (FileManager::defaultManager().trashItem((downloads / "Dense.dmg").string(), nullptr, &error))
            return std::string("the dense file was moved");
        // The reason must be this exact string, not just any failure.
        if (error.reason != "not enough space in the Trash's disk")
            return "the reason is " + error.reason;
        // The item keeps all 4194304 bytes, and no partial copy is left in the Trash.
        if (fs::file_size(downloads / "Dense.dmg") != 4 << 20 || !fs::is_empty(trash()))
            return std::string("the dense file was not kept whole, or the Trash holds something");
        if (!FileManager::defaultManager().trashItem((downloads / "Sparse.dmg").string(), nullptr, &error))
            return error.description;
        // The sparse file must arrive still sparse, with its data at offset 0.
        return sparseCopyProblem(trash() / "Sparse.dmg", off_t{1} << 40, {0});
    });
    if (report.skipped)
        GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(report.wrong, "");
}
