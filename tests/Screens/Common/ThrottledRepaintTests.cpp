#include "Screens/Common/ThrottledRepaint.h"

#include "Platform/Dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A repaint scheduled for the end of one interval, whose change a later post
// painted at once, must not paint the next change before its own interval ends.
TEST(ThrottledRepaint, PaintsAreAnIntervalApartAfterALateQueue)
{
    std::vector<Clock::time_point> paints;
    ThrottledRepaint repaint([&] { paints.push_back(Clock::now()); });
    repaint.changed(); // painted at once
    repaint.changed(); // waits for the end of the interval
    std::this_thread::sleep_for(ThrottledRepaint::interval); // the main queue is not run meanwhile
    repaint.changed(); // due: painted at once
    repaint.changed(); // waits again
    platform::dispatch::drainMainQueue();
    platform::dispatch::runMainLoopUntil([&] { return paints.size() == 3; }, ThrottledRepaint::interval * 20);

    ASSERT_EQ(paints.size(), 3u) << "the last change is painted";
    for (std::size_t paint = 1; paint < paints.size(); ++paint)
        EXPECT_GE(paints[paint] - paints[paint - 1], ThrottledRepaint::interval) << "paint " << paint;
}

} // namespace
