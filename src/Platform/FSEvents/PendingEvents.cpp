/*
 * Holds events read by the stream's reader thread until the delivery queue hands them over: add()
 * appends and merges them, take() hands over one batch, waitForRoom() blocks the reader at
 * maxPendingEvents, and close() wakes it and stops further deliveries, all under one mutex.
 */
#include "Platform/FSEvents/PendingEvents.h"

#include <algorithm>

namespace platform::fsevents {

bool PendingEvents::add(std::vector<Event> events)
{
    std::lock_guard lock(mutex_);
    for (auto& event : events) {
        auto& path = pathEvents_[event.path];
        if (path.pending > 0) {
            // lastSerial counts from the stream's first event, so subtracting handedOver_ gives
            // its index in events_: serial 10 with 8 handed over is index 2.
            auto& last = events_[path.lastSerial - handedOver_];
            if (last.flags == event.flags || path.pending >= maxPendingEventsOfAPath) {
                last.flags |= event.flags;
                continue;
            }
        }
        path = {handedOver_ + events_.size(), path.pending + 1};
        events_.push_back(std::move(event));
    }
    // True only for the call that must queue a delivery, so at most one is queued at a time.
    if (events_.empty() || deliveryQueued_ || !open_)
        return false;
    deliveryQueued_ = true;
    return true;
}

std::vector<Event> PendingEvents::take(bool& more)
{
    std::vector<Event> taken;
    {
        std::lock_guard lock(mutex_);
        const auto count = std::min(events_.size(), eventsPerDelivery);
        taken.assign(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.begin() + count));
        for (const auto& event : taken)
            --pathEvents_[event.path].pending;
        events_.erase(events_.begin(), events_.begin() + count);
        handedOver_ += count;
        forgetHandedOver();
        // With events left, the running delivery queues the next itself, so add() must not.
        more = deliveryQueued_ = !events_.empty();
    }
    roomMade_.notify_all();
    return taken;
}

// Drops what is kept of paths whose events were all handed over, once it
// outgrows what is pending.
void PendingEvents::forgetHandedOver()
{
    if (events_.empty())
        pathEvents_.clear();
    else if (pathEvents_.size() > 2 * maxPendingEvents)
        std::erase_if(pathEvents_, [](const auto& entry) { return entry.second.pending == 0; });
}

bool PendingEvents::waitForRoom()
{
    std::unique_lock lock(mutex_);
    roomMade_.wait(lock, [this] { return events_.size() < maxPendingEvents || !open_; });
    return open_;
}

void PendingEvents::close()
{
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    roomMade_.notify_all();
}

bool PendingEvents::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

} // namespace platform::fsevents
