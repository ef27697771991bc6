#include "Platform/FSEvents/PendingEvents.h"

#include <algorithm>

namespace platform::fsevents {

bool PendingEvents::add(std::vector<Event> events)
{
    std::lock_guard lock(mutex_);
    for (auto& event : events) {
        const std::uint64_t serial = handedOver_ + events_.size();
        const auto [last, isFirst] = lastOfPath_.try_emplace(event.path, LastEvent{event.flags, serial});
        if (!isFirst && last->second.serial >= handedOver_ && last->second.flags == event.flags)
            continue;
        last->second = {event.flags, serial};
        events_.push_back(std::move(event));
    }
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
        events_.erase(events_.begin(), events_.begin() + count);
        handedOver_ += count;
        forgetHandedOver();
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
        lastOfPath_.clear();
    else if (lastOfPath_.size() > 2 * maxPendingEvents)
        std::erase_if(lastOfPath_, [this](const auto& entry) { return entry.second.serial < handedOver_; });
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
