#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/TreeFootprint.h"

#include "EntrySwapper.h"
#include "SpecialFiles.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

using platform::TreeCopyError;
using platform::TreeCopyRules;

class TreeCopyTest : public testsupport::PlatformRootTest {
protected:
    void SetUp() override
    {
        PlatformRootTest::SetUp();
        fs::create_directories(from);
        fs::create_directories(to);
    }

    std::optional<platform::TreeCopyFailure> copy(const std::string& name, const TreeCopyRules& rules = {}) const
    {
        const platform::Descriptor source(::open(from.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const platform::Descriptor target(::open(to.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        return platform::copyTree(source.get(), name, target.get(), name, rules);
    }

    const fs::path from = testsupport::platformRootFolder() / "from";
    const fs::path to = testsupport::platformRootFolder() / "to";
};

// What `cp -a` keeps of an entry: its kind, mode, owner, group, modification time,
// and a link's target or a file's contents.
std::string keptOf(const fs::path& path)
{
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0)
        return "missing";
    std::string kept = std::to_string(seen.st_mode) + " " + std::to_string(seen.st_uid) + ":" +
                       std::to_string(seen.st_gid) + " " + std::to_string(seen.st_mtim.tv_sec) + "." +
                       std::to_string(seen.st_mtim.tv_nsec);
    if (S_ISLNK(seen.st_mode))
        return kept + " -> " + fs::read_symlink(path).string();
    return S_ISREG(seen.st_mode) ? kept + " " + testsupport::readFileText(path) : kept;
}

void setModificationTime(const fs::path& path, time_t seconds)
{
    const timespec times[2]{{seconds, 0}, {seconds, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Copied as `cp -a` copies: each entry's mode (setuid too), owner, group and times,
// a link as the same link, a FIFO made anew; a socket, which holds no data, left out.
TEST_F(TreeCopyTest, ACopyKeepsWhatCpArchiveKeeps)
{
    const fs::path item = from / "Qlorvex.app";
    testsupport::plantFile(item / "Contents/MacOS/Qlorvex", "binary");
    testsupport::plantFile(item / "Contents/Resources/notes", "notes");
    fs::create_symlink("MacOS/Qlorvex", item / "Contents/current");
    ASSERT_EQ(::mkfifo((item / "Contents/pipe").c_str(), 0640), 0);
    const int socket = testsupport::bindSocketAt(item / "Contents/socket");
    ASSERT_GE(socket, 0);
    ::close(socket);
    ASSERT_EQ(::chown((item / "Contents/MacOS/Qlorvex").c_str(), 65534, 65534), 0);
    fs::permissions(item / "Contents/MacOS/Qlorvex", fs::perms(04750));
    fs::permissions(item / "Contents/Resources", fs::perms(0500));
    const char* kept[] = {"", "Contents", "Contents/MacOS", "Contents/MacOS/Qlorvex", "Contents/Resources",
                          "Contents/Resources/notes", "Contents/current", "Contents/pipe"};
    time_t seconds = 1000000000;
    for (const char* entry : kept)
        setModificationTime(item / entry, seconds += 3600);

    ASSERT_EQ(copy("Qlorvex.app"), std::nullopt);
    for (const char* entry : kept)
        EXPECT_EQ(keptOf(to / "Qlorvex.app" / entry), keptOf(item / entry)) << entry;
    EXPECT_FALSE(fs::exists(fs::symlink_status(to / "Qlorvex.app/Contents/socket")));
}

// A sparse file's copy takes the blocks of its data alone: 300 MB or 1 TB holding
// a few blocks arrive as a few blocks, each byte of data where it was.
TEST_F(TreeCopyTest, SparseFilesKeepTheirHolesAndTheirData)
{
    const off_t terabyte = off_t{1} << 40;
    const std::vector<off_t> offsets[] = {{0, 150 << 20, (300 << 20) - 4}, {4096, terabyte / 2, terabyte - 4}};
    testsupport::plantSparseFile(from / "Disk/300MB.img", 300 << 20, offsets[0], "data");
    testsupport::plantSparseFile(from / "Disk/1TB.img", terabyte, offsets[1], "data");
    testsupport::plantFile(from / "Disk/dense", std::string(100000, 'd'));
    platform::TreeFootprint footprint;
    const platform::Descriptor source(::open(from.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_FALSE(platform::measureTree(source.get(), "Disk", 8, footprint));
    EXPECT_EQ(footprint.entries, 4u);
    EXPECT_LT(footprint.bytes, 1u << 20);

    ASSERT_EQ(copy("Disk"), std::nullopt);
    for (const auto& [name, size, at] : {std::tuple{"300MB.img", off_t{300 << 20}, offsets[0]},
                                         std::tuple{"1TB.img", terabyte, offsets[1]}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::file_size(to / "Disk" / name), static_cast<std::uintmax_t>(size));
        EXPECT_LT(testsupport::allocatedBytes(to / "Disk" / name), 1u << 20);
        for (const off_t offset : at)
            EXPECT_EQ(testsupport::bytesAt(to / "Disk" / name, offset, 4), "data") << offset;
        EXPECT_EQ(testsupport::bytesAt(to / "Disk" / name, 8192, 4), std::string(4, '\0'));
    }
    EXPECT_EQ(testsupport::readFileText(to / "Disk/dense"), std::string(100000, 'd'));
}

// The rules of a release: only files and folders, all the user's, within limits;
// anything else fails the copy at the entry it names, and nothing of it is left.
TEST_F(TreeCopyTest, ARulesBreakingEntryFailsTheCopyAndLeavesNothing)
{
    const TreeCopyRules release{.filesAndFoldersOnly = true, .keepsOwnersAndTimes = false, .keptModeBits = 0755,
                                .owner = ::geteuid(), .maximumBytes = 100, .maximumMembers = 6, .maximumDepth = 3};
    const fs::path item = from / "Release.app";
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::error_code error;
        std::string entry;
    };
    const Case cases[] = {
        {"a link", [&] { fs::create_symlink("/etc/passwd", item / "Contents/leak"); }, TreeCopyError::notFileOrFolder,
         "leak"},
        {"a FIFO", [&] { ::mkfifo((item / "Contents/pipe").c_str(), 0644); }, TreeCopyError::notFileOrFolder, "pipe"},
        {"a socket", [&] { ::close(testsupport::bindSocketAt(item / "Contents/socket")); },
         TreeCopyError::notFileOrFolder, "socket"},
        {"another user's file",
         [&] { (void)!::chown(testsupport::plantFile(item / "Contents/theirs").c_str(), 65534, 65534); },
         TreeCopyError::notOwned, "theirs"},
        {"too many bytes", [&] { testsupport::plantFile(item / "Contents/big", std::string(101, 'b')); },
         TreeCopyError::tooManyBytes, "big"},
        {"too many members",
         [&] {
             for (const char* name : {"a", "b", "c", "d", "e"})
                 testsupport::plantFile(item / "Contents" / name);
         },
         TreeCopyError::tooManyMembers, ""},
        {"too deep", [&] { testsupport::plantFile(item / "Contents/1/2/3/file"); }, TreeCopyError::tooDeep, "3"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        fs::remove_all(item);
        testsupport::plantFile(item / "Contents/Info.plist", "plist");
        each.plant();
        const auto failure = copy("Release.app", release);
        ASSERT_NE(failure, std::nullopt);
        EXPECT_EQ(failure->error, each.error) << failure->error.message();
        EXPECT_TRUE(each.entry.empty() || failure->entry == each.entry) << failure->entry;
        EXPECT_TRUE(fs::is_empty(to));
    }
    fs::remove_all(item);
    testsupport::plantFile(item / "Contents/Info.plist", "plist");
    EXPECT_EQ(copy("Release.app", release), std::nullopt) << "the same item, within the rules, is copied";
}

// A name already taken where the copy goes is another's: the copy fails and leaves it.
TEST_F(TreeCopyTest, ATakenNameIsLeftAsItWas)
{
    testsupport::plantFile(from / "Setup.app/Contents/Info.plist", "new");
    testsupport::plantFile(to / "Setup.app/kept", "kept");
    const auto failure = copy("Setup.app");
    ASSERT_NE(failure, std::nullopt);
    EXPECT_EQ(failure->error, std::errc::file_exists);
    EXPECT_EQ(testsupport::folderTree(to), (std::map<std::string, std::string>{{"Setup.app", "folder"},
                                                                                {"Setup.app/kept", "file kept"}}));
}

// A process of the user's exchanging a link to a file of the user's with a FIFO
// of mode 0777 while the item is copied: each copy takes the entry it looked at for
// what it was, and the file the link names keeps its mode. (The window is narrow:
// rounds enough to hit it now and then.)
TEST_F(TreeCopyTest, ALinkExchangedWithAFifoNeverChangesWhatTheLinkNames)
{
    const fs::path usersFile = testsupport::plantFile(testsupport::homeFolder() / "Documents/private.txt");
    fs::permissions(usersFile, fs::perms(0600));
    const fs::path item = from / "Qlorvex.app";
    fs::create_directories(item);
    fs::create_symlink(usersFile, item / "link");
    ASSERT_EQ(::mkfifo((item / "pipe").c_str(), 0777), 0);
    fs::permissions(item / "pipe", fs::perms(0777));
    {
        const testsupport::EntrySwapper swapper(item / "link", item / "pipe");
        for (int round = 0; round < 3000; ++round) {
            (void)copy("Qlorvex.app");
            fs::remove_all(to / "Qlorvex.app");
        }
    }
    EXPECT_EQ(fs::status(usersFile).permissions(), fs::perms(0600));
}

} // namespace
