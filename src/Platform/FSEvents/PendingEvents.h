#pragma once

#include "Platform/FSEvents/EventStream.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform::fsevents {

// The events read and not yet handed over, between a stream's reader thread and
// its delivery queue. An event equal to the last one pending for its path (the
// same flags) tells nothing new and joins it; the reader waits while
// maxPendingEvents are pending, so a flood costs bounded memory and one queued
// delivery at a time, and what the system cannot hold meanwhile overflows its
// own queue.
class PendingEvents {
public:
    // Adds the events in their order; true when a delivery is to be queued for
    // them (none is queued yet).
    [[nodiscard]] bool add(std::vector<Event> events);
    // The delivery's side: every pending event, in order; the next add queues a
    // new delivery.
    std::vector<Event> take();
    // Blocks while the pending events are at the bound; false once closed.
    bool waitForRoom();
    // Ends the waits; deliveries queued before hand over nothing more.
    void close();
    bool isOpen() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable roomMade_;
    std::vector<Event> events_;
    std::unordered_map<std::string, std::uint32_t> lastFlags_; // path -> flags of its last pending event
    bool deliveryQueued_ = false;
    bool open_ = true;
};

} // namespace platform::fsevents
