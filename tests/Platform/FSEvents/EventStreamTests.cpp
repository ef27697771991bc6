#include "Platform/FSEvents/EventStream.h"
#include "Platform/FSEvents/PendingEvents.h"
#include "Platform/FSEvents/WatchTree.h"

#include "EntrySwapper.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace platform::fsevents;

namespace {

class EventStreamTest : public testsupport::PlatformRootTest {
protected:
    // A delivery queue that runs batches at once on the stream's own thread.
    std::unique_ptr<EventStream> makeStream(std::vector<std::string> roots)
    {
        return EventStream::create(
            std::move(roots),
            [this](const Event& event) {
                std::lock_guard lock(mutex);
                received.push_back(event);
                changed.notify_all();
            },
            [](std::function<void()> task) { task(); });
    }

    bool waitFor(const fs::path& path, std::uint32_t flags)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto& event : received)
                if (event.path == path.string() && (event.flags & flags) == flags)
                    return true;
            return false;
        });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> received;
};

TEST_F(EventStreamTest, DeliversOnTheGivenQueue)
{
    const auto documents = testsupport::homeFolder() / "Documents";
    auto stream = makeStream({(testsupport::homeFolder() / "Absent/root").string(), documents.string() + "//"});
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->start());
    EXPECT_FALSE(stream->start());

    const auto folder = documents / "made";
    fs::create_directory(folder);
    ASSERT_TRUE(waitFor(folder, kItemCreated | kItemIsDir));
    fs::remove(folder);
    ASSERT_TRUE(waitFor(folder, kItemRemoved | kItemIsDir));
}

// A delivery queue that holds the batches until the test hands them over.
class HeldBatches {
public:
    DeliveryQueue queue()
    {
        return [this](std::function<void()> batch) {
            std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch));
            changed_.notify_all();
        };
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return batches_.size();
    }

    bool waitForOne()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !batches_.empty(); });
    }

    // Hands the oldest batch over, on this thread.
    void deliverOldest()
    {
        std::function<void()> batch;
        {
            std::lock_guard lock(mutex_);
            batch = std::move(batches_.front());
            batches_.erase(batches_.begin());
        }
        batch();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::function<void()>> batches_;
};

// A process of the user's exchanging a file and a FIFO in a loop gives events as
// fast as the kernel makes them: one batch waits on the queue however long it
// waits, it holds no more than the bound, and a download renamed in meanwhile (or
// after) is still handed over: its own event, or, when a slow reader let the
// system's queue overflow, a rescan of the folder in a batch made after it came.
TEST_F(EventStreamTest, AFloodOfSwapsQueuesOneBoundedBatchAtATimeAndLosesNoNewArrival)
{
    const auto downloads = testsupport::homeFolder() / "Downloads";
    std::ofstream(downloads / "swapped.txt") << "text";
    ASSERT_EQ(mkfifo((downloads / "swapped.fifo").c_str(), 0600), 0);
    HeldBatches held;
    std::vector<Event> batch;
    auto stream = EventStream::create({downloads.string()}, [&](const Event& event) { batch.push_back(event); },
                                      held.queue());
    ASSERT_TRUE(stream && stream->start());
    // `madeBefore`: the batches waiting when the download came (the stream makes
    // no other while one waits).
    const auto arrived = [&](const fs::path& path, std::size_t madeBefore) {
        const auto names = [&](const Event& event, bool madeAfterIt) {
            return event.path == path.string() ||
                   (madeAfterIt && event.path == downloads.string() && (event.flags & kMustScanSubDirs));
        };
        for (std::size_t round = 0; round < 1000 && held.waitForOne(); ++round) {
            batch.clear();
            held.deliverOldest();
            EXPECT_LE(batch.size(), eventsPerDelivery);
            if (std::ranges::any_of(batch, [&](const Event& event) { return names(event, round >= madeBefore); }))
                return true;
        }
        return false;
    };
    {
        const testsupport::EntrySwapper swapper(downloads / "swapped.txt", downloads / "swapped.fifo");
        ASSERT_TRUE(held.waitForOne());
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the swapper goes on meanwhile
        EXPECT_EQ(held.count(), 1u);
        std::ofstream(testsupport::homeFolder() / "during.dmg") << "download";
        fs::rename(testsupport::homeFolder() / "during.dmg", downloads / "during.dmg");
        EXPECT_TRUE(arrived(downloads / "during.dmg", 1));
        EXPECT_TRUE(swapper.isRunning());
    }
    std::ofstream(testsupport::homeFolder() / "after.dmg") << "download";
    const std::size_t waiting = held.count();
    fs::rename(testsupport::homeFolder() / "after.dmg", downloads / "after.dmg");
    EXPECT_TRUE(arrived(downloads / "after.dmg", waiting));
}

// A path changed in a loop with flags that alternate (a file and a FIFO swapped)
// holds no more than its own bound while nothing is handed over: its first events
// keep their order, later ones join the last with their flags, and another path's
// event between them is kept.
TEST(PendingEventsTest, APathChangedInALoopHoldsNoMoreThanItsBound)
{
    PendingEvents pending;
    std::uint64_t id = 0;
    const auto swapped = [&](std::uint32_t flags) { return Event{++id, "/Downloads/swapped", flags}; };
    std::vector<Event> flood;
    for (int round = 0; round < 50'000; ++round)
        flood.push_back(swapped(round % 2 ? kItemRenamed : kItemRenamed | kItemIsFile));
    flood.insert(flood.begin() + 25'000, Event{++id, "/Downloads/arrived.dmg", kItemRenamed | kItemIsFile});
    ASSERT_TRUE(pending.add(std::move(flood)));

    bool more = false;
    const auto taken = pending.take(more);
    EXPECT_FALSE(more);
    ASSERT_EQ(taken.size(), maxPendingEventsOfAPath + 1);
    for (std::size_t index = 0; index + 1 < maxPendingEventsOfAPath; ++index)
        EXPECT_EQ(taken[index].flags, index % 2 ? kItemRenamed : kItemRenamed | kItemIsFile) << index;
    EXPECT_EQ(taken[maxPendingEventsOfAPath - 1].flags, kItemRenamed | kItemIsFile);
    EXPECT_EQ(taken.back().path, "/Downloads/arrived.dmg");
}

// Twenty thousand files moved in at once (an archive unpacked into Downloads)
// while no batch is handed over: the stream keeps reading them, so the system's
// queue does not overflow and the download renamed in after them is handed over.
TEST_F(EventStreamTest, ABurstBeyondTheSystemsQueueIsKeptWhileABatchWaits)
{
    const auto downloads = testsupport::homeFolder() / "Downloads";
    const auto staging = testsupport::homeFolder() / "Staging";
    fs::create_directories(staging);
    constexpr int burst = 20000;
    for (int i = 0; i < burst; ++i)
        std::ofstream(staging / ("file" + std::to_string(i)));
    std::ofstream(staging / "last.dmg") << "download";
    HeldBatches held;
    std::size_t handed = 0;
    bool lastHanded = false;
    auto stream = EventStream::create(
        {downloads.string()},
        [&](const Event& event) {
            ++handed;
            lastHanded = lastHanded || event.path == (downloads / "last.dmg").string();
        },
        held.queue());
    ASSERT_TRUE(stream && stream->start());
    testing::internal::CaptureStderr();
    for (int i = 0; i < burst; ++i)
        fs::rename(staging / ("file" + std::to_string(i)), downloads / ("file" + std::to_string(i)));
    fs::rename(staging / "last.dmg", downloads / "last.dmg");
    while (!lastHanded && held.waitForOne())
        held.deliverOldest();
    stream->stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(lastHanded);
    EXPECT_EQ(handed, burst + 1u);
}

TEST(WatchTreeTest, QueueOverflowMakesNoEventAndIsTakenOnce)
{
    const int fd = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    WatchTree tree(fd);
    inotify_event overflow{};
    overflow.wd = -1;
    overflow.mask = IN_Q_OVERFLOW;
    EXPECT_TRUE(tree.translate(overflow).empty());
    EXPECT_TRUE(tree.translate(overflow).empty());
    EXPECT_TRUE(tree.takeOverflow());
    EXPECT_FALSE(tree.takeOverflow());
    EXPECT_TRUE(tree.takeNotices().empty());
    close(fd);
}

// In a new user namespace of this (forked, single-threaded) process, at most
// `watches` inotify watches; false when the system allows no such namespace.
bool limitWatchesInANewUserNamespace(int watches)
{
    const auto uid = getuid(), gid = getgid();
    if (unshare(CLONE_NEWUSER) != 0)
        return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    std::ofstream limit("/proc/sys/user/max_inotify_watches");
    return static_cast<bool>(limit << watches << std::flush);
}

// A chain of folders, watched under a lowered watch limit.
class WatchLimitTest : public testsupport::PlatformRootTest {
protected:
    void SetUp() override
    {
        PlatformRootTest::SetUp();
        root = testsupport::platformRootFolder() / "chain";
        fs::create_directories(root / "a" / "b" / "c");
        fs::create_directories(other);
    }

    // Runs `body` in a forked child whose user namespace allows at most two inotify
    // watches; the child's exit status is what the body returns. Null when the
    // system allows no such namespace.
    static std::optional<int> underWatchLimit(const std::function<int()>& body)
    {
        constexpr int cannotLimit = 77;
        const pid_t child = fork();
        if (child == 0)
            _exit(limitWatchesInANewUserNamespace(2) ? body() : cannotLimit);
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        if (WEXITSTATUS(status) == cannotLimit)
            return std::nullopt;
        return WEXITSTATUS(status);
    }

    fs::path root;
    fs::path other = testsupport::platformRootFolder() / "other";
};

// What the line names, by the roots asked for under a limit of two watches.
TEST_F(WatchLimitTest, OneLineNamesTheFirstWatchedFolderLeftOut)
{
    struct Case {
        const char* name;
        std::vector<fs::path> roots;
        std::string leftOut;
    };
    const std::vector<Case> cases{
        {"a tree larger than the limit", {root}, (root / "a" / "b").string() + " is not watched"},
        {"a missing root waited for", {root / "a" / "b" / "c", other, root / "x" / "y"},
         (root / "x" / "y").string() + " is not watched"},
        {"a tree that fills the limit",
         {root / "a" / "b"},
         "the folders on the watched folders' paths are not watched for renames"},
    };
    for (const auto& testCase : cases) {
        const auto status = underWatchLimit([&] {
            WatchTree tree(inotify_init1(IN_CLOEXEC));
            std::vector<std::string> paths(testCase.roots.begin(), testCase.roots.end());
            tree.addRoots(paths);
            const std::vector<std::string> expected{"the system's inotify watch limit is reached; " + testCase.leftOut +
                                                    ", nor is any folder while the limit holds; what arrives "
                                                    "in them meanwhile is checked once it lifts"};
            const auto notices = tree.takeNotices();
            if (notices != expected)
                std::fprintf(stderr, "%s: %s\n", testCase.name, notices.empty() ? "(none)" : notices.front().c_str());
            return notices == expected ? 0 : 1;
        });
        if (!status)
            GTEST_SKIP() << "no user namespace to lower the watch limit in";
        EXPECT_EQ(*status, 0) << testCase.name << ": the notice names what is left out first, once";
    }
}

// With the system's own limit: what was left unwatched stays so while the limit
// holds, and a retry once it is raised watches it, reporting from then on.
TEST_F(WatchLimitTest, FoldersLeftUnwatchedAreWatchedByARetryOnceTheLimitIsRaised)
{
    const auto status = underWatchLimit([this] {
        const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        WatchTree tree(fd);
        tree.addRoots({root.string()});
        tree.retryUnwatched();
        if (!tree.hasUnwatched())
            return 1;
        std::ofstream("/proc/sys/user/max_inotify_watches") << 100 << std::flush;
        tree.retryUnwatched();
        if (tree.hasUnwatched())
            return 2;
        const auto file = root / "a" / "b" / "c" / "new.txt";
        constexpr std::uint32_t created = kItemCreated | kItemIsFile;
        std::ofstream(file) << "x";
        alignas(inotify_event) char buffer[4096];
        const ssize_t length = read(fd, buffer, sizeof buffer);
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            for (const auto& translated : tree.translate(*event))
                if (translated.path == file.string() && (translated.flags & created) == created)
                    return 0;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return 3;
    });
    if (!status)
        GTEST_SKIP() << "no user namespace to lower the watch limit in";
    EXPECT_EQ(*status, 0) << "1: watched while the limit holds; 2: unwatched after it was raised; "
                             "3: no event from the folder watched again";
}

} // namespace

// A stream held up by its receiver while a process of the user's exchanges two
// folders in a loop: the system's queue overflows and the download renamed in
// meanwhile has no event of its own. The stream hands over a rescan of each root
// and says so in one line; its watches follow the folders as they stand after the
// flood, wherever the exchanges left them.
TEST_F(EventStreamTest, AnOverflowOfTheSystemsQueueHandsOverARescanOfEachRoot)
{
    const auto downloads = testsupport::homeFolder() / "Downloads";
    const auto documents = testsupport::homeFolder() / "Documents";
    fs::create_directories(downloads / "one/inner");
    fs::create_directories(downloads / "two/inner");
    std::mutex holdMutex;
    std::condition_variable released;
    bool held = true;
    auto stream = EventStream::create(
        {downloads.string(), documents.string()},
        [&](const Event& event) {
            {
                std::unique_lock lock(holdMutex);
                released.wait(lock, [&] { return !held; });
            }
            std::lock_guard lock(mutex);
            received.push_back(event);
            changed.notify_all();
        },
        [](std::function<void()> task) { task(); });
    ASSERT_TRUE(stream && stream->start());
    testing::internal::CaptureStderr();
    {
        const testsupport::EntrySwapper swapper(downloads / "one", downloads / "two");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(testsupport::homeFolder() / "during.dmg") << "download";
        fs::rename(testsupport::homeFolder() / "during.dmg", downloads / "during.dmg");
    }
    {
        std::lock_guard lock(holdMutex);
        held = false;
    }
    released.notify_all();

    EXPECT_TRUE(waitFor(downloads, kMustScanSubDirs | kKernelDropped));
    EXPECT_TRUE(waitFor(documents, kMustScanSubDirs | kKernelDropped));
    std::ofstream(downloads / "one/inner/after.txt") << "text";
    EXPECT_TRUE(waitFor(downloads / "one/inner/after.txt", kItemModified | kItemIsFile));
    stream->stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "File watcher: the system's inotify event queue overflowed and events were lost; the watched folders "
              "are looked at again (rescan 1)\n");
}

// Folders exchanged and moved about inside a watched tree keep their watches,
// renamed with them: later events carry the paths the folders have now, and a
// folder moved out is no longer reported.
TEST_F(EventStreamTest, WatchesFollowFoldersExchangedAndMovedWithinTheTree)
{
    const auto downloads = testsupport::homeFolder() / "Downloads";
    fs::create_directories(downloads / "one/inner");
    fs::create_directories(downloads / "two/inner");
    fs::create_directories(downloads / "moved/deep");
    auto stream = makeStream({downloads.string()});
    ASSERT_TRUE(stream && stream->start());
    for (int exchange = 0; exchange < 1001; ++exchange)
        ASSERT_EQ(renameat2(AT_FDCWD, (downloads / "one").c_str(), AT_FDCWD, (downloads / "two").c_str(),
                            RENAME_EXCHANGE),
                  0);
    std::ofstream(downloads / "one/inner/marked") << "was two";
    fs::rename(downloads / "moved", downloads / "one/inner/arrived");
    fs::rename(downloads / "two", testsupport::homeFolder() / "outside");
    std::ofstream(testsupport::homeFolder() / "outside/inner/unseen") << "text";
    std::ofstream(downloads / "one/inner/arrived/deep/file") << "text";

    EXPECT_TRUE(waitFor(downloads / "one/inner/marked", kItemModified | kItemIsFile));
    EXPECT_TRUE(waitFor(downloads / "one/inner/arrived/deep/file", kItemModified | kItemIsFile));
    stream->stop();
    for (const auto& event : received) {
        EXPECT_EQ(event.path.find("unseen"), std::string::npos) << event.path;
        EXPECT_EQ(event.flags & kMustScanSubDirs, 0u) << event.path;
    }
}
