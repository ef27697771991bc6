#pragma once

#include "Platform/FSEvents/EventStream.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform::fsevents {

// The events read and not yet handed over, between a stream's reader thread and
// its delivery queue. An event equal to the last one pending for its path (the
// same flags) tells nothing new and joins it, and once maxPendingEventsOfAPath are
// pending for a path, its further events join the last of them, their flags
// added (a path changed in a loop holds no more room than that). The reader waits
// while maxPendingEvents are pending, so a flood costs bounded memory, and what
// the system cannot hold meanwhile overflows its own queue. One delivery is
// queued at a time, handing over at most eventsPerDelivery.
class PendingEvents {
public:
    // Adds the events in their order; true when a delivery is to be queued for
    // them (none is queued yet).
    [[nodiscard]] bool add(std::vector<Event> events);
    // The delivery's side: the oldest pending events, in order; `more` is set when
    // others are left, for a next delivery the caller queues.
    std::vector<Event> take(bool& more);
    // Blocks while the pending events are at the bound; false once closed.
    bool waitForRoom();
    // Ends the waits; deliveries queued before hand over nothing more.
    void close();
    bool isOpen() const;

private:
    struct PathEvents {
        std::uint64_t lastSerial; // of the path's last event pending
        std::size_t pending;
    };

    void forgetHandedOver();

    mutable std::mutex mutex_;
    std::condition_variable roomMade_;
    std::deque<Event> events_;
    std::uint64_t handedOver_ = 0; // the serial of the oldest pending event
    std::unordered_map<std::string, PathEvents> pathEvents_;
    bool deliveryQueued_ = false;
    bool open_ = true;
};

} // namespace platform::fsevents
