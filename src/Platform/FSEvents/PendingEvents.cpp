#include "Platform/FSEvents/PendingEvents.h"

namespace platform::fsevents {

bool PendingEvents::add(std::vector<Event> events)
{
    std::lock_guard lock(mutex_);
    for (auto& event : events) {
        const auto [last, isFirst] = lastFlags_.try_emplace(event.path, event.flags);
        if (!isFirst && last->second == event.flags)
            continue;
        last->second = event.flags;
        events_.push_back(std::move(event));
    }
    if (events_.empty() || deliveryQueued_ || !open_)
        return false;
    deliveryQueued_ = true;
    return true;
}

std::vector<Event> PendingEvents::take()
{
    std::vector<Event> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(events_);
        lastFlags_.clear();
        deliveryQueued_ = false;
    }
    roomMade_.notify_all();
    return taken;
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
