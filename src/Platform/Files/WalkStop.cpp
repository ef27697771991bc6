/*
 * Keeps one process-wide count of walks under way. TreeWalkUnderWay raises and lowers it under the
 * mutex, and stopTreeWalks sets the atomic flag and sleeps on the condition variable until the
 * last destructor brings the count to zero.
 */
#include "Platform/Files/WalkStop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

struct Walks {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    std::atomic<bool> stopping{false};
};

Walks& walks()
{
    static Walks* shared = new Walks; // outlives the walks of detached threads
    return *shared;
}

} // namespace

void stopTreeWalks()
{
    Walks& all = walks();
    std::unique_lock held(all.lock);
    all.stopping = true;
    // The flag is set under the lock, so a walk that ends after it still notifies this wait.
    all.ended.wait(held, [&] { return all.running == 0; });
}

std::error_code walkStopped()
{
    return std::make_error_code(std::errc::operation_canceled);
}

TreeWalkUnderWay::TreeWalkUnderWay()
{
    const std::lock_guard held(walks().lock);
    ++walks().running;
}

TreeWalkUnderWay::~TreeWalkUnderWay()
{
    Walks& all = walks();
    const std::lock_guard held(all.lock);
    if (--all.running == 0)
        all.ended.notify_all();
}

bool treeWalksStopping()
{
    return walks().stopping;
}

} // namespace platform
