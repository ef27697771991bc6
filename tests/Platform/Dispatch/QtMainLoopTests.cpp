#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Dispatch/QtMainLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;
namespace dispatch = platform::dispatch;

namespace {

// A Qt application whose event loop runs the main queue.
struct QtMainQueue {
    QtMainQueue() { dispatch::attachToQtEventLoop(); }
    int argc = 1;
    char name[7] = "qtmain";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

TEST(QtMainLoop, EventLoopDrainsTasksFromAnyThreadAndDelayedOnes)
{
    QtMainQueue qt;

    // Each step queues the next, so the order holds however slowly threads
    // start: 'a' from before the loop, 'b' from a worker while the loop sleeps
    // (the wake hook), 'c' delayed.
    std::string order;
    std::thread worker;
    dispatch::asyncMain([&] {
        order += 'a';
        worker = std::thread([&] {
            dispatch::asyncMain([&] {
                order += 'b';
                dispatch::asyncAfter(20ms, [&] {
                    order += 'c';
                    QCoreApplication::quit();
                });
            });
        });
    });
    // Nothing else ends the loop: only the delayed task's quit, or this guard.
    QTimer::singleShot(60000, &qt.application, [] { QCoreApplication::exit(1); });

    EXPECT_EQ(qt.application.exec(), 0);
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(order, "abc");
}

// A main queue kept busy (a task queuing itself again at once) leaves Qt's own
// events their turn: a timer due now fires after one turn of the queue, not after
// the chain.
TEST(QtMainLoop, QtEventsInterleaveWithABusyMainQueue)
{
    QtMainQueue qt;

    constexpr int chain = 1000000;
    int runs = 0;
    bool stopped = false;
    std::function<void()> again = [&] {
        if (++runs < chain && !stopped)
            dispatch::asyncMain(again);
        else
            QCoreApplication::quit();
    };
    dispatch::asyncMain(again);
    int runsWhenTimerFired = -1;
    QTimer::singleShot(0, &qt.application, [&] {
        runsWhenTimerFired = runs;
        stopped = true;
    });

    EXPECT_EQ(qt.application.exec(), 0);
    EXPECT_GE(runsWhenTimerFired, 0);
    EXPECT_LE(runsWhenTimerFired, 2 * dispatch::mainQueueTasksPerTurn);
}

} // namespace
