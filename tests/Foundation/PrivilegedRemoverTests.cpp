#include "PrivilegedRemove.h"

#include "Platform/FileManager/FileManager.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Tools/ToolPaths.h"
#include "Platform/Tools/ToolProcess.h"

#include "FilePermissionsObeyed.h"
#include "RacingWriter.h"
#include "TestRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using privileged::Request;

namespace {

// A found bundle three folders below the user's Downloads, the user's Trash, and a
// folder outside both that a planted link would lead to.
class PrivilegedRemover : public testsupport::PlatformRootTest {
protected:
    void SetUp() override
    {
        PlatformRootTest::SetUp();
        item = testsupport::plantFile(downloads() / "Deep/Evil/Tool.app/Contents/Info.plist", "found").parent_path()
                   .parent_path();
        outside = testsupport::underRoot("/private/etc/profile.d");
        fs::create_directories(outside);
    }

    static fs::path downloads() { return testsupport::homeFolder() / "Downloads"; }
    static fs::path trash() { return testsupport::homeFolder() / ".Trash"; }

    Request trashRequest() const { return {Request::Action::moveToTrash, item.string(), trash().string(), ::getuid()}; }
    Request removeRequest() const { return {Request::Action::remove, item.string(), {}, 0}; }

    // Puts a link in place of `folder`, to a copy of it outside with a bundle of the
    // same name in the same place.
    void swapForLink(const fs::path& folder)
    {
        const auto copy = outside / folder.filename();
        testsupport::plantFile(copy / fs::relative(item, folder) / "Contents/Info.plist", "outside");
        fs::rename(folder, folder.string() + ".real");
        fs::create_directory_symlink(copy, folder);
    }

    fs::path item;
    fs::path outside;
};

TEST_F(PrivilegedRemover, ALinkSwappedInAtAnyStepFailsBothStepsAndTouchesNothing)
{
    const auto outsideBefore = [&] { return testsupport::folderTree(outside); };
    for (const fs::path& folder : {downloads(), downloads() / "Deep", downloads() / "Deep/Evil"}) {
        SCOPED_TRACE(folder.string());
        ASSERT_NO_FATAL_FAILURE(swapForLink(folder));
        const auto before = outsideBefore();
        EXPECT_EQ(privileged::perform(trashRequest()).error, std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(privileged::perform(removeRequest()).error, std::errc::too_many_symbolic_link_levels);
        EXPECT_EQ(outsideBefore(), before);
        EXPECT_TRUE(fs::is_empty(trash()));
        fs::remove(folder);
        fs::rename(folder.string() + ".real", folder);
        EXPECT_TRUE(fs::exists(item / "Contents/Info.plist"));
    }
    std::string trashedName;
    EXPECT_FALSE(platform::moveIntoTrash(item.string(), trash().string(), ::getuid(), &trashedName));
    EXPECT_EQ(trashedName, "Tool.app");
    EXPECT_EQ(testsupport::readFileText(trash() / "Tool.app/Contents/Info.plist"), "found");
}

TEST_F(PrivilegedRemover, TheTrashMustBeARealFolderOfTheUsers)
{
    const auto moved = fs::path(outside / "Trash");
    fs::create_directories(moved);
    fs::remove(trash());
    fs::create_directory_symlink(moved, trash());
    EXPECT_EQ(privileged::perform(trashRequest()).error, std::errc::too_many_symbolic_link_levels);
    EXPECT_TRUE(fs::is_empty(moved));

    fs::remove(trash());
    testsupport::plantFile(trash());
    EXPECT_EQ(privileged::perform(trashRequest()).error, std::errc::not_a_directory);

    fs::remove(trash());
    fs::create_directory(trash());
    auto someoneElses = trashRequest();
    someoneElses.owner = ::getuid() + 1;
    EXPECT_EQ(privileged::perform(someoneElses).error, std::errc::operation_not_permitted);
    EXPECT_TRUE(fs::is_empty(trash()));
    EXPECT_TRUE(fs::exists(item / "Contents/Info.plist"));
}

TEST_F(PrivilegedRemover, NothingInTheTrashIsReplaced)
{
    testsupport::plantFile(trash() / "Tool.app", "earlier");
    testsupport::plantFile(trash() / "Tool 2.app/Contents/Info.plist", "earlier 2");
    std::string trashedName;
    EXPECT_FALSE(platform::moveIntoTrash(item.string(), trash().string(), ::getuid(), &trashedName));
    EXPECT_EQ(trashedName, "Tool 3.app");
    EXPECT_EQ(testsupport::readFileText(trash() / "Tool.app"), "earlier");
    EXPECT_EQ(testsupport::readFileText(trash() / "Tool 2.app/Contents/Info.plist"), "earlier 2");
    EXPECT_EQ(testsupport::readFileText(trash() / "Tool 3.app/Contents/Info.plist"), "found");
}

TEST_F(PrivilegedRemover, RemovalTakesLinksInsideTheItemNotWhatTheyLeadTo)
{
    const auto victim = testsupport::plantFile(outside / "victim/keep", "keep");
    fs::create_directory_symlink(victim.parent_path(), item / "Contents/Folder link");
    fs::create_symlink(victim, item / "Contents/File link");
    const auto linkItem = downloads() / "Link.app";
    fs::create_directory_symlink(victim.parent_path(), linkItem);

    EXPECT_FALSE(privileged::perform(removeRequest()).error);
    EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    EXPECT_FALSE(privileged::perform({Request::Action::remove, linkItem.string(), {}, 0}).error);
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkItem)));
    EXPECT_EQ(testsupport::readFileText(victim), "keep");
    EXPECT_EQ(privileged::perform(removeRequest()).error, std::errc::no_such_file_or_directory);
}


// The tool as the elevation tool runs it, through a shell command that may prepare
// its world first ("$@" is the tool and its arguments): what it printed, and its
// exit status.
struct ToolRun {
    std::string printed;
    int status = -1;
};
ToolRun runTool(const std::string& script, const std::vector<std::string>& arguments)
{
    std::vector<std::string> shellArguments{"-c", script, "sh",
                                            platform::resolveToolPath(platform::kPrivilegedRemoveTool)};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    auto tool = platform::ToolProcess::launch("/bin/sh", shellArguments, platform::ToolProcess::Capture::OutputAndError);
    if (!tool)
        return {};
    ToolRun run{tool->readOutputToEnd(), 0};
    run.status = tool->waitForExit();
    return run;
}

// The raised tool acts for the user who asked (PKEXEC_UID): an item whose every
// entry is that user's or root's is removed, in the Trash or for good; one that is,
// or holds at any depth, an entry of any other user's (root's folder in another
// home holding that user's file) is refused in one line and nothing of it moves.
TEST_F(PrivilegedRemover, AnItemOfAnotherUserOrHoldingOneIsRefused)
{
    constexpr uid_t caller = 65534;
    constexpr uid_t someoneElse = 4242;
    const std::string asCaller = "PKEXEC_UID=" + std::to_string(caller) + " exec \"$@\"";
    const fs::path documents = testsupport::underRoot("/Users/other/Documents");
    const fs::path folder = documents / "rootowned";
    struct Case {
        const char* tree;
        fs::path item;
        std::map<std::string, uid_t> owners; // below the item ("." itself); root's otherwise
        const char* refusal;
    };
    const Case cases[] = {
        {"another user's file", documents / "thesis.txt", {{".", someoneElse}}, "belongs to another user"},
        {"the caller's file", documents / "thesis.txt", {{".", caller}}, nullptr},
        {"root's file", documents / "thesis.txt", {}, nullptr},
        {"root's folder, another user's file", folder, {{"secret.txt", someoneElse}},
         "holds an item of another user"},
        {"root's folder, another user's file deep down", folder, {{"sub/deep/notes.txt", someoneElse}},
         "holds an item of another user"},
        {"root's folder, another user's link", folder, {{"sub/link", someoneElse}}, "holds an item of another user"},
        {"root's folder, another user's empty folder", folder, {{"sub/deep", someoneElse}},
         "holds an item of another user"},
        {"root's folder, the caller's files", folder, {{"secret.txt", caller}, {"sub", caller}}, nullptr},
        {"the caller's folder, root's files", folder, {{".", caller}}, nullptr},
        {"root's folder, root's files only", folder, {}, nullptr},
    };
    ASSERT_EQ(::chown(trash().c_str(), caller, caller), 0);
    for (const Case& each : cases) {
        for (const std::string action : {"remove", "trash"}) {
            SCOPED_TRACE(std::string(each.tree) + ", " + action);
            if (each.item == folder) {
                testsupport::plantFile(folder / "secret.txt", "someone's secret");
                testsupport::plantFile(folder / "sub/deep/notes.txt", "notes");
                fs::create_symlink("deep/notes.txt", folder / "sub/link");
            } else {
                testsupport::plantFile(each.item, "years of work");
            }
            for (const auto& [entry, owner] : each.owners) {
                const fs::path path = entry == "." ? each.item : each.item / entry;
                ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << entry;
            }
            const auto before = testsupport::folderTree(documents);
            std::vector<std::string> request{action, each.item.string()};
            if (action == "trash")
                request.insert(request.end(), {trash().string(), std::to_string(caller)});
            const auto run = runTool(asCaller, request);
            if (each.refusal) {
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.printed, "privileged-remove: \"" + each.item.string() + "\" " + each.refusal + "\n");
                EXPECT_EQ(testsupport::folderTree(documents), before);
                EXPECT_TRUE(fs::is_empty(trash()));
                fs::remove_all(each.item);
            } else {
                EXPECT_EQ(run.status, 0) << run.printed;
                EXPECT_EQ(run.printed, "");
                EXPECT_FALSE(fs::exists(fs::symlink_status(each.item)));
                EXPECT_EQ(fs::exists(trash() / each.item.filename()), action == "trash");
                fs::remove_all(trash() / each.item.filename());
            }
        }
    }
}

// How many files called `name` lie anywhere below `folder`.
int filesNamed(const fs::path& folder, const std::string& name)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.path().filename() == name;
    return count;
}

// Another process of the caller's exchanges the item (or its folder) with another
// tree, over and over, while the raised request runs: the request acts only on the
// entry it checked. Another user's tree is refused and stays whole, never in the
// Trash; with the found item given, a tree of the caller's other than that one is
// kept too ("It changed since it was found").
TEST_F(PrivilegedRemover, AnEntryExchangedWhileTheRaisedRequestRunsIsNeverTaken)
{
    constexpr uid_t caller = 65534;
    constexpr uid_t someoneElse = 4242;
    const fs::path sub = downloads() / "sub";
    struct Case {
        const char* race;
        fs::path first, second;  // exchanged in a loop
        fs::path otherFile;      // the other tree's file, made where `second` is
        uid_t otherOwner;
        bool foundGiven;
    };
    const Case cases[] = {
        {"the item and another user's tree beside it", sub / "Mine", sub / "Theirs", sub / "Theirs/theirs.txt",
         someoneElse, false},
        {"the item's folder and a folder holding another user's tree of the item's name", sub,
         downloads() / "other", downloads() / "other/Mine/theirs.txt", someoneElse, false},
        {"the item and a tree of the caller's that was not found", sub / "Mine", sub / "Kept",
         sub / "Kept/theirs.txt", caller, true},
    };
    ASSERT_EQ(::chown(trash().c_str(), caller, caller), 0);
    for (const Case& each : cases) {
        for (const auto action : {Request::Action::remove, Request::Action::moveToTrash}) {
            SCOPED_TRACE(std::string(each.race) + (action == Request::Action::remove ? ", remove" : ", trash"));
            std::map<std::string, int> outcomes;
            for (int round = 0; round < 25; ++round) {
                fs::remove_all(downloads());
                testsupport::plantFile(sub / "Mine/Contents/mine.txt", "mine");
                testsupport::plantFile(each.otherFile, "theirs");
                ASSERT_EQ(::chown(each.otherFile.c_str(), each.otherOwner, each.otherOwner), 0);
                Request request{action, (sub / "Mine").string(), trash().string(), caller, caller};
                if (each.foundGiven)
                    request.found = platform::identityAt((sub / "Mine").string());
                std::atomic<bool> done{false};
                std::atomic<int> exchanges{0};
                std::thread exchanger([&] {
                    while (!done)
                        exchanges += ::renameat2(AT_FDCWD, each.first.c_str(), AT_FDCWD, each.second.c_str(),
                                                 RENAME_EXCHANGE) == 0;
                });
                while (exchanges < 50)
                    std::this_thread::yield();
                const auto outcome = privileged::perform(request);
                done = true;
                exchanger.join();
                ++outcomes[outcome.error ? outcome.refusal + outcome.error.message() : "done"];
                EXPECT_EQ(filesNamed(downloads(), "theirs.txt"), 1);
                EXPECT_EQ(filesNamed(trash(), "theirs.txt"), 0);
                EXPECT_TRUE(outcome.keptAs.empty()) << outcome.keptAs;
                EXPECT_EQ(filesNamed(downloads(), "mine.txt") + filesNamed(trash(), "mine.txt"),
                          action == Request::Action::moveToTrash || outcome.error ? 1 : 0);
                for (const auto& entry : fs::recursive_directory_iterator(downloads()))
                    EXPECT_EQ(entry.path().filename().string().find(".privileged-remove-"), std::string::npos);
                fs::remove_all(trash());
                fs::create_directory(trash());
                ASSERT_EQ(::chown(trash().c_str(), caller, caller), 0);
            }
            const std::string refusal =
                each.foundGiven ? "It changed since it was found" : "holds an item of another user" +
                                                                        std::string("Operation not permitted");
            for (const auto& [said, count] : outcomes)
                EXPECT_TRUE(said == "done" || said == refusal) << said << " (" << count << " times)";
        }
    }
}

// A chain of `depth` folders named "d" below `top`, made on descriptors (its path is
// far longer than a path may be).
void plantDeepChain(const fs::path& top, int depth)
{
    fs::create_directories(top);
    platform::Descriptor folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < depth && folder; ++level) {
        ASSERT_EQ(::mkdirat(folder.get(), "d", 0755), 0) << "level " << level;
        folder = platform::Descriptor(::openat(folder.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ASSERT_TRUE(folder);
    ASSERT_EQ(::close(::openat(folder.get(), "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644)), 0);
}

// A tree far deeper than the descriptors the tool may open: removed whole.
TEST_F(PrivilegedRemover, ATreeDeeperThanTheDescriptorLimitIsRemovedWhole)
{
    ASSERT_NO_FATAL_FAILURE(plantDeepChain(item / "Contents/Deep", 3000));
    const auto run = runTool("ulimit -n 16 && exec \"$@\"", {"remove", item.string()});
    EXPECT_EQ(run.status, 0) << run.printed;
    EXPECT_EQ(run.printed, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    if (fs::exists(fs::symlink_status(item))) {
        ASSERT_FALSE(platform::removeForGood(item.string()));
    }
}

// Another process empties parts of the tree while the walk goes: what vanished
// counts as removed, and the walk goes on to the end.
TEST_F(PrivilegedRemover, EntriesThatVanishMidWalkCountAsRemoved)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (int folder = 0; folder < 40; ++folder)
            for (int file = 0; file < 25; ++file)
                testsupport::plantFile(item / "Contents" / std::to_string(folder) / "sub/deeper" / std::to_string(file));
        // The other process takes the folders in the order the walk meets them (the
        // listing's, from its end), so the two meet inside the same folders.
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(item / "Contents"))
            folders.push_back(entry.path());
        std::atomic<bool> started{false};
        std::thread other([&] {
            started = true;
            for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
                std::error_code ignored;
                fs::remove_all(*folder, ignored);
            }
        });
        while (!started)
            std::this_thread::yield();
        EXPECT_FALSE(platform::removeForGood(item.string()));
        other.join();
        EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
        testsupport::plantFile(item / "Contents/Info.plist", "found");
    }
}

// Another process keeps creating files in a folder of the item, 100 microseconds
// apart, until the folder is gone: the walk lists it again for the names that
// arrived and removes the item whole.
TEST_F(PrivilegedRemover, AFolderWrittenToWhileItIsRemovedIsRemovedWhole)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int file = 0; file < 300; ++file)
            testsupport::plantFile(item / "Contents/Resources" / std::to_string(file));
        const fs::path cache = item / "Contents/Resources/cache";
        fs::create_directories(cache);
        std::atomic<int> written{0};
        std::atomic<bool> removed{false};
        std::thread writer([&] {
            for (int n = 0; !removed; ++n) {
                const int fd = ::open((cache / std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0)
                    return; // the folder is gone
                ::close(fd);
                ++written;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        while (written < 200)
            std::this_thread::yield();
        const std::error_code error = platform::removeForGood(item.string());
        removed = true;
        writer.join();
        EXPECT_FALSE(error) << error.message();
        EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
        testsupport::plantFile(item / "Contents/Info.plist", "found");
    }
}

// Names in the folder that holds the item which the removal made: its private
// names for the item, which must not outlive it.
std::vector<std::string> privateNamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".removing-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// A bundle of 300 files and processes that keep creating files in its
// Contents/Resources/cache. Writers by path lose it at once: the item goes aside
// first, and the new one they make at its path is not touched. Writers through a
// descriptor of the folder keep reaching it: the removal stops at its bound, says so
// and puts what is left back where it was.
TEST_F(PrivilegedRemover, ARemovalRacingWritersEndsWithinItsBoundAndSaysWhatItLeft)
{
    using Reach = testsupport::RacingWriter::Reach;
    const fs::path bundle = downloads() / "Qlorvex.app";
    const auto neighbour = testsupport::plantFile(downloads() / "Qlorvex.dmg", "neighbour");
    for (const Reach reach : {Reach::byPath, Reach::throughDescriptor}) {
        SCOPED_TRACE(reach == Reach::byPath ? "by path" : "through a descriptor");
        for (int file = 0; file < 300; ++file)
            testsupport::plantFile(bundle / "Contents/Resources" / std::to_string(file));
        std::error_code error;
        {
            testsupport::RacingWriter first(bundle, "Contents/Resources/cache", reach);
            testsupport::RacingWriter second(bundle, "Contents/Resources/cache", reach);
            ASSERT_TRUE(first.waitForWritten(200) && second.waitForWritten(200));
            error = platform::removeForGood(bundle.string());
        }
        if (reach == Reach::byPath) {
            EXPECT_FALSE(error) << error.message();
            EXPECT_FALSE(fs::exists(bundle / "Contents/Resources/0")) << "the item at the path now is the writers'";
        } else {
            // A writer may still lose the race at the last listing: then all is gone.
            EXPECT_TRUE(!error || error == platform::TreeRemovalError::keptArriving) << error.message();
            if (error) {
                EXPECT_EQ(error.message(), "Files kept arriving in it while it was removed");
                EXPECT_TRUE(fs::exists(bundle / "Contents/Resources/cache"));
            }
        }
        EXPECT_EQ(privateNamesIn(downloads()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::readFileText(neighbour), "neighbour");
        fs::remove_all(bundle);
    }
}

// A folder the user may not take out of its folder could not be removed there either:
// the removal leaves it whole rather than emptied.
TEST_F(PrivilegedRemover, AnItemThatMayNotBeRenamedIsLeftWhole)
{
    fs::permissions(downloads() / "Deep/Evil", fs::perms::owner_write, fs::perm_options::remove);
    std::error_code error;
    {
        testsupport::FilePermissionsObeyed obeyed;
        if (!obeyed.isSet())
            GTEST_SKIP() << "the kernel cannot be made to refuse here";
        error = platform::removeForGood(item.string());
    }
    fs::permissions(downloads() / "Deep/Evil", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(testsupport::readFileText(item / "Contents/Info.plist"), "found");
}

// In a mount namespace of its own, a tmpfs is mounted on the item, then inside it:
// neither file system loses a file, and the tool says why.
TEST_F(PrivilegedRemover, ItNeverRemovesAcrossAMountPointTheItemIncluded)
{
    const fs::path inner = item / "Contents/Mounted";
    fs::create_directories(inner);
    const std::string inNamespace = // $1 the tool, $2 where to mount, $3 what to remove
        "unshare --mount --propagation private sh -c '"
        "mount -t tmpfs bgx-test \"$2\" || exit 77; echo kept > \"$2/file\"; "
        "\"$1\" remove \"$3\"; echo \"status $?\"; cat \"$2/file\"' sh \"$@\"";
    for (const fs::path& mounted : {item, inner}) {
        SCOPED_TRACE(mounted.string());
        const auto run = runTool(inNamespace, {mounted.string(), item.string()});
        if (run.status == 77 || run.printed.find("unshare") != std::string::npos)
            GTEST_SKIP() << "no mount namespace here: " << run.printed;
        EXPECT_NE(run.printed.find("could not be removed: Another file system is mounted there\nstatus 1\nkept\n"),
                  std::string::npos)
            << run.printed;
        EXPECT_TRUE(fs::exists(inner)) << "nothing of the item was removed around the mount";
    }
}

TEST(PrivilegedRemoverArguments, HostileArgumentsMakeNoRequest)
{
    const std::string uid = std::to_string(::getuid());
    const std::vector<std::vector<std::string>> refused{
        {},
        {"remove"},
        {"remove", "Downloads/Tool.app"},
        {"remove", "/"},
        {"remove", "/Users/joe/Downloads/../../../etc"},
        {"remove", "/Users/joe/./Tool.app"},
        {"remove", "/Users/joe//Tool.app"},
        {"remove", "/Users/joe/Tool.app/"},
        {"remove", ""},
        {"remove", "/Users/joe/Tool.app", "/extra"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/../root", uid},
        {"trash", "/Users/joe/Tool.app", ".Trash", uid},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", "-1"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", "501x"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", "4294967295"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", "99999999999999999999"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", ""},
        {"move", "/Users/joe/Tool.app", "/etc"},
        {"remove", "/Users/joe/Tool.app", ""},
        {"remove", "/Users/joe/Tool.app", "2049"},
        {"remove", "/Users/joe/Tool.app", "2049:"},
        {"remove", "/Users/joe/Tool.app", ":77"},
        {"remove", "/Users/joe/Tool.app", "2049:77:1"},
        {"remove", "/Users/joe/Tool.app", "-1:77"},
        {"remove", "/Users/joe/Tool.app", "+2049:77"},
        {"remove", "/Users/joe/Tool.app", " 2049:77"},
        {"remove", "/Users/joe/Tool.app", "2049:0x4d"},
        {"remove", "/Users/joe/Tool.app", "2049:99999999999999999999"},
        {"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", uid, "2049:77", "extra"},
    };
    for (const auto& arguments : refused) {
        std::string shown;
        for (const auto& argument : arguments)
            shown += "[" + argument + "]";
        EXPECT_TRUE(std::holds_alternative<std::string>(privileged::parseRequest(arguments))) << shown;
    }
    const std::vector<std::string> asked{"trash", "/Users/joe/Tool.app", "/Users/joe/.Trash", "501"};
    EXPECT_TRUE(std::holds_alternative<std::string>(privileged::parseRequest(asked, "502")))
        << "the Trash of another user than the one who asked";
    const auto parsed = privileged::parseRequest(asked, "501");
    ASSERT_TRUE(std::holds_alternative<Request>(parsed));
    const auto& request = std::get<Request>(parsed);
    EXPECT_EQ(request.action, Request::Action::moveToTrash);
    EXPECT_EQ(request.item, "/Users/joe/Tool.app");
    EXPECT_EQ(request.trash, "/Users/joe/.Trash");
    EXPECT_EQ(request.owner, 501u);
    EXPECT_EQ(request.found, std::nullopt);
    const auto withFound = privileged::parseRequest({"remove", "/Users/joe/Tool.app", "2049:18446744073709551615"});
    ASSERT_TRUE(std::holds_alternative<Request>(withFound));
    EXPECT_EQ(std::get<Request>(withFound).found, (platform::ItemIdentity{2049, 18446744073709551615u}));
    EXPECT_TRUE(std::holds_alternative<Request>(privileged::parseRequest({"remove", "/Applications/-rf Tool.app"})));
    EXPECT_TRUE(std::holds_alternative<std::string>(privileged::parseRequest({"remove", "/Users/joe/Tool.app"}, "joe")))
        << "a caller that names no user";
}

} // namespace
