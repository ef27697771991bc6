#include "Platform/FSEvents/EventStream.h"

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/FSEvents/PendingEvents.h"
#include "Platform/FSEvents/WatchTree.h"
#include "Platform/Root/PathText.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <thread>

namespace platform::fsevents {

namespace {

// After a read that left the buffer mostly empty, the reader lets the events of a
// burst gather this long before it reads again: the first event of a burst is
// handed over at once, and the rest in a few reads and hand-overs instead of one
// each (the system's queue holds far more than a burst makes meanwhile).
constexpr std::chrono::milliseconds gatherTime{1};
// How long a folder move's second half is waited for when no event comes.
constexpr std::chrono::milliseconds moveSettleTime{10};

} // namespace

struct EventStream::Impl {
    std::vector<std::string> roots;
    Handler handler;
    DeliveryQueue queue;
    int inotifyFd = -1;
    int wakeFd = -1;
    WatchTree tree{-1};
    std::thread reader;
    std::shared_ptr<PendingEvents> pending = std::make_shared<PendingEvents>();
    bool started = false;
    std::uint64_t rescans = 0;

    ~Impl()
    {
        if (inotifyFd >= 0)
            close(inotifyFd);
        if (wakeFd >= 0)
            close(wakeFd);
    }

    using Clock = std::chrono::steady_clock;

    // Waits for events; while folders are left unwatched at the watch limit, tries
    // them again every retryInterval, and after an overflow rescans the roots.
    void readLoop()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        std::optional<Clock::time_point> retryAt;
        std::optional<Clock::time_point> rescanAt;
        Clock::time_point lastRescan;
        while (pending->waitForRoom()) {
            if (!tree.hasUnwatched())
                retryAt.reset();
            else if (!retryAt)
                retryAt = Clock::now() + retryInterval;
            if (tree.takeOverflow() && !rescanAt)
                rescanAt = std::max(Clock::now(), lastRescan + rescanInterval);
            std::optional<Clock::time_point> settleAt;
            if (tree.hasMovesUnderWay())
                settleAt = Clock::now() + moveSettleTime;
            const int ready = poll(fds, 2, millisecondsUntil(std::min({retryAt, rescanAt, settleAt}, earliest)));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (isDue(retryAt)) {
                deliver(tree.retryUnwatched());
                reportNotices();
            }
            if (isDue(rescanAt)) {
                lastRescan = Clock::now();
                rescan();
            }
            if (ready == 0 && settleAt)
                tree.settleMoves();
            if (ready == 0 || !(fds[0].revents & POLLIN))
                continue;
            const ssize_t length = read(inotifyFd, buffer, sizeof buffer);
            if (length > 0)
                deliver(translate(buffer, static_cast<size_t>(length)));
            if (length > 0 && static_cast<size_t>(length) < sizeof buffer / 2)
                std::this_thread::sleep_for(gatherTime);
        }
    }

    // The earlier of two times set; an unset one is later than any.
    static bool earliest(const std::optional<Clock::time_point>& one, const std::optional<Clock::time_point>& other)
    {
        return one && (!other || *one < *other);
    }

    // The poll timeout until `time`: none when unset.
    static int millisecondsUntil(const std::optional<Clock::time_point>& time)
    {
        if (!time)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*time - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    // Whether the time set has come; it is unset then.
    static bool isDue(std::optional<Clock::time_point>& time)
    {
        if (!time || Clock::now() < *time)
            return false;
        time.reset();
        return true;
    }

    // Events were lost in the system's queue: the watches are brought up to date
    // and each root is handed over to be looked at again. Told in a line at the
    // 1st, 2nd, 4th... rescan, so a lasting flood does not fill the log.
    void rescan()
    {
        deliver(tree.rescan(kKernelDropped));
        reportNotices();
        if (std::has_single_bit(++rescans))
            std::fprintf(stderr,
                         "File watcher: the system's inotify event queue overflowed and events were lost; "
                         "the watched folders are looked at again (rescan %llu)\n",
                         static_cast<unsigned long long>(rescans));
    }

    std::vector<Event> translate(const char* buffer, size_t length)
    {
        std::vector<Event> events;
        for (size_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            for (auto& translated : tree.translate(*event))
                events.push_back(std::move(translated));
            offset += sizeof(inotify_event) + event->len;
        }
        tree.ageMoves();
        reportNotices();
        return events;
    }

    void reportNotices()
    {
        for (const auto& notice : tree.takeNotices())
            std::fprintf(stderr, "File watcher: %s\n", notice.c_str());
    }

    void deliver(std::vector<Event> events)
    {
        if (pending->add(std::move(events)))
            queueDelivery(pending, handler, queue);
    }

    // One batch; the events left wait for the next, queued when it is handed over.
    static void queueDelivery(std::shared_ptr<PendingEvents> pending, Handler handler, DeliveryQueue queue)
    {
        queue([pending, handler, queue] {
            bool more = false;
            for (const auto& event : pending->take(more)) {
                if (!pending->isOpen())
                    return;
                handler(event);
            }
            if (more && pending->isOpen())
                queueDelivery(pending, handler, queue);
        });
    }
};

std::unique_ptr<EventStream> EventStream::create(std::vector<std::string> roots, Handler handler, DeliveryQueue queue,
                                                 LinkedRootCheck followsLinkedRoot)
{
    auto impl = std::make_unique<Impl>();
    impl->inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    impl->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->inotifyFd < 0 || impl->wakeFd < 0) {
        const int reason = errno;
        impl.reset();
        errno = reason;
        return nullptr;
    }
    for (auto& root : roots)
        impl->roots.push_back(withoutTrailingSlashes(std::move(root)));
    impl->handler = std::move(handler);
    impl->queue = queue ? std::move(queue) : DeliveryQueue([](std::function<void()> task) {
        platform::dispatch::asyncMain(std::move(task));
    });
    impl->tree = WatchTree(impl->inotifyFd, std::move(followsLinkedRoot));
    return std::unique_ptr<EventStream>(new EventStream(std::move(impl)));
}

EventStream::EventStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EventStream::~EventStream()
{
    stop();
}

bool EventStream::start()
{
    if (impl_->started)
        return false;
    impl_->started = true;
    impl_->deliver(impl_->tree.addRoots(impl_->roots));
    impl_->reportNotices();
    impl_->reader = std::thread([impl = impl_.get()] { impl->readLoop(); });
    return true;
}

void EventStream::stop()
{
    impl_->pending->close();
    if (!impl_->reader.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(impl_->wakeFd, &one, sizeof one);
    impl_->reader.join();
}

} // namespace platform::fsevents
