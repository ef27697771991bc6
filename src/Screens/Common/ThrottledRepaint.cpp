#include "Screens/Common/ThrottledRepaint.h"

#include "Platform/Dispatch/Dispatch.h"

using Clock = std::chrono::steady_clock;

struct ThrottledRepaint::State {
    std::function<void()> paint;
    Clock::time_point lastPaint{};
    bool waiting = false;   // a change not painted yet
    bool scheduled = false; // a repaint at the end of the interval is on the main queue

    void paintNow()
    {
        waiting = false;
        lastPaint = Clock::now();
        paint();
    }

    // Paints what waits once an interval has passed since the last paint, else
    // schedules a look when it will have. A look scheduled before a later paint
    // finds the interval started again, and waits for its end in turn.
    static void paintWhenDue(const std::shared_ptr<State>& state)
    {
        const auto due = state->lastPaint + interval;
        const auto now = Clock::now();
        if (now >= due) {
            state->paintNow();
            return;
        }
        if (state->scheduled)
            return;
        state->scheduled = true;
        platform::dispatch::asyncAfter(due - now, [weak = std::weak_ptr<State>(state)] {
            const auto scheduled = weak.lock();
            if (!scheduled)
                return;
            scheduled->scheduled = false;
            if (scheduled->waiting)
                paintWhenDue(scheduled);
        });
    }
};

ThrottledRepaint::ThrottledRepaint(std::function<void()> paint) : state_(std::make_shared<State>())
{
    state_->paint = std::move(paint);
}

ThrottledRepaint::~ThrottledRepaint() = default;

void ThrottledRepaint::changed()
{
    state_->waiting = true;
    State::paintWhenDue(state_);
}

void ThrottledRepaint::flush()
{
    if (state_->waiting)
        state_->paintNow();
}
