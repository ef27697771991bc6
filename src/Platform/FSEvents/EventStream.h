#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::fsevents {

// Stream flags with the values FSEvents gives them: events were lost (dropped by
// the stream itself or by the system), so the path and every folder below it are
// to be looked at again.
inline constexpr std::uint32_t kMustScanSubDirs = 0x01;
inline constexpr std::uint32_t kUserDropped = 0x02;
inline constexpr std::uint32_t kKernelDropped = 0x04;

// Item flags with the values FSEvents gives them.
inline constexpr std::uint32_t kItemCreated = 0x100;
inline constexpr std::uint32_t kItemRemoved = 0x200;
inline constexpr std::uint32_t kItemRenamed = 0x800;
inline constexpr std::uint32_t kItemModified = 0x1000;
inline constexpr std::uint32_t kItemIsFile = 0x10000;
inline constexpr std::uint32_t kItemIsDir = 0x20000;

// Stream creation flags (the stream always reports one event per file).
inline constexpr std::uint32_t kCreateFlagUseCFTypes = 0x01;
inline constexpr std::uint32_t kCreateFlagFileEvents = 0x10;

struct Event {
    std::uint64_t id;  // increasing within the process
    std::string path;  // absolute, without a trailing or doubled "/"
    std::uint32_t flags;
};

// How often what the system refused a stream is tried again.
inline constexpr std::chrono::seconds retryInterval{5};
// The least time between two rescans of a stream's roots after lost events.
inline constexpr std::chrono::seconds rescanInterval{1};

// The most events a stream holds read and not yet handed over, and the most one
// task on the delivery queue hands over.
inline constexpr std::size_t maxPendingEvents = 65536;
inline constexpr std::size_t eventsPerDelivery = 256;
// The most events of one path kept apart while pending; later ones join the last.
inline constexpr std::size_t maxPendingEventsOfAPath = 16;

// Runs a delivery; the default is the main queue.
using DeliveryQueue = std::function<void(std::function<void()>)>;

// Whether a root that is a link (given as the root's path) may be followed.
using LinkedRootCheck = std::function<bool(const std::string& root)>;

// An FSEvents stream over inotify: every root is watched with all the folders
// below it, folders made or moved in later included, and only what happens
// after start() is reported: created, removed, renamed (on both sides of a
// move), modified (a file closed after writing), each with item-is-file or
// item-is-dir. A root that is not there (at the start or later) is watched once
// it appears: what it holds then, made in it or moved in with it, is reported
// as created; the root itself and the folders above it are not. A root that is
// a link is followed only when `followsLinkedRoot` allows it (all are, without
// one), and its events keep the root's path; a refused root is not watched,
// with one line on standard error; a root that is a link is judged again when the
// link is made, removed or re-pointed. Links below a root are not followed. When
// the system's watch limit is reached, one line names the first watched folder
// left out (or says that the folders on the watched folders' paths are not
// watched for renames), and the folders left unwatched are tried again every retryInterval
// until they are watched, reporting from then on (one line says so, once a
// stream). When the system's event queue overflows, events were lost: the stream
// brings its watches up to date with the folders and hands over, for each root,
// one event with kMustScanSubDirs | kKernelDropped and no item flags, telling the
// receiver to look at the root and all below it again; rescans come at most once
// every rescanInterval (one after the last overflow always comes), and a line
// counts them at the 1st, 2nd, 4th, 8th... of a stream. A folder moved within the
// watched trees keeps its watches (only their paths change), so a process moving
// folders about in a loop costs the reader little. Events are handed over in batches, on the delivery queue, in the order
// they happened, one batch of at most eventsPerDelivery queued at a time: the
// events read meanwhile wait for the next (an event equal to the last one waiting
// for its path joins it), and at maxPendingEvents the stream reads no more until
// a batch is handed over, so a flood of changes (a process swapping two entries
// in a loop) grows neither the stream's memory nor the queue's backlog. The first
// event after a quiet spell is read at once; during a burst the reader lets events
// gather for a millisecond between reads, so a burst costs few wake-ups.
class EventStream {
public:
    using Handler = std::function<void(const Event&)>;

    // Null when the system gives no inotify instance (errno tells why).
    [[nodiscard]] static std::unique_ptr<EventStream> create(std::vector<std::string> roots, Handler handler,
                                                             DeliveryQueue queue = {},
                                                             LinkedRootCheck followsLinkedRoot = {});
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Watches the roots and starts reporting; false when already started.
    bool start();
    // Stops reporting; batches already queued are dropped. The stream is done after it.
    void stop();

private:
    struct Impl;
    explicit EventStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::fsevents
