/*
 * Checks that the alert queue shows one item at a time and drops duplicates of the shown or
 * waiting items. Withdrawn or dealt-with items can arrive again, and a drained queue starts a new
 * round.
 */
#include "Agent/AlertQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool isB(const std::string& item)
{
    return item == "b";
}

TEST(AlertQueueTest, AnItemEqualToOneShownOrWaitingIsDroppedUntilItIsDealtWithOrWithdrawn)
{
    AlertQueue<std::string> queue;
    EXPECT_EQ(queue.arrive("a"), "a");
    for (const char* item : {"a", "b", "c", "b", "c"})
        EXPECT_EQ(queue.arrive(item), std::nullopt);
    // The count is "a" shown plus "b" and "c" waiting; the repeats added nothing.
    EXPECT_EQ(queue.count(), 3u);

    EXPECT_TRUE(queue.withdraw(isB));
    EXPECT_FALSE(queue.withdraw(isB));
    EXPECT_EQ(queue.count(), 2u);
    queue.arrive("b"); // withdrawn, so it waits again
    EXPECT_EQ(queue.count(), 3u);

    // "b" arrived again after "c", so "c" comes first.
    EXPECT_EQ(queue.next(), "c");
    queue.arrive("c"); // shown
    queue.arrive("a"); // dealt with, so it waits again
    EXPECT_EQ(queue.next(), "b");
    EXPECT_EQ(queue.next(), "a");
    EXPECT_EQ(queue.next(), std::nullopt);
    EXPECT_EQ(queue.arrive("b"), "b"); // a new round
    // After the queue drained, "b" opens a new round as its first item.
    EXPECT_EQ(queue.position(), 1u);
    EXPECT_EQ(queue.count(), 1u);
}

TEST(AlertQueueTest, AFloodRepeatedAndThenWithdrawnLeavesOnlyTheShownItem)
{
    AlertQueue<std::string> queue;
    constexpr int flood = 20'000;
    for (int repeat = 0; repeat < 2; ++repeat)
        for (int item = 0; item < flood; ++item)
            queue.arrive(std::to_string(item));
    // The second pass is all duplicates, so only the first 20,000 count.
    EXPECT_EQ(queue.count(), static_cast<std::size_t>(flood));
    EXPECT_TRUE(queue.withdraw([](const std::string&) { return true; }));
    // Withdrawing every item spares the one on show.
    EXPECT_EQ(queue.shown(), "0");
    EXPECT_EQ(queue.count(), 1u);
    EXPECT_EQ(queue.next(), std::nullopt);
}

} // namespace
