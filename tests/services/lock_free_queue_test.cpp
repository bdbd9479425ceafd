/*
 * Tests a queue shared between threads for order, completeness and reuse of its nodes. The
 * single-threaded tests fix what single and batch takes return, including on an empty queue. The
 * threaded helper then runs several producers and consumers on one queue and checks their records
 * after all have been joined. Allocation checks follow one scheme: fill and drain the queue first,
 * then start a counter and expect it to stay at zero.
 */
#include "services/lock_free_queue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <latch>
#include <span>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"

namespace hbr {
namespace {

TEST(LockFreeQueue, GivesItemsBackInOrderAndTheEmptyItemWhenDrained) {
    LockFreeQueue<int> numbers;
    int item = -1;
    // A failed take overwrites the output with the type's empty value, here 0 in place of -1 and
    // nullptr in the pointer case below.
    EXPECT_FALSE(numbers.Dequeue(item));
    EXPECT_EQ(item, 0);
    for (int value : {7, 8, 9}) numbers.Enqueue(value);
    for (int expected : {7, 8, 9}) {
        ASSERT_TRUE(numbers.Dequeue(item));
        EXPECT_EQ(item, expected);
    }
    EXPECT_FALSE(numbers.Dequeue(item));
    EXPECT_EQ(item, 0);

    int object = 0;
    LockFreeQueue<int*> references;
    int* reference = &object;
    EXPECT_FALSE(references.Dequeue(reference));
    EXPECT_EQ(reference, nullptr);
    references.Enqueue(&object);
    ASSERT_TRUE(references.Dequeue(reference));
    EXPECT_EQ(reference, &object);
}

TEST(LockFreeQueue, ReusesItsNodesOnceAsManyItemsAsEverWaitedHavePassed) {
    LockFreeQueue<std::uint64_t> queue;
    constexpr int most = 1000;  // Spans several chunks of the arena.
    std::uint64_t item;
    // Warm-up: the queue must own enough nodes for the largest load before counting starts.
    for (int i = 0; i < most; ++i) queue.Enqueue(i);
    while (queue.Dequeue(item)) {
    }

    test::AllocationCounter counter;
    std::uint64_t sum = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < most; ++i) queue.Enqueue(i);
        while (queue.Dequeue(item)) sum += item;
    }
    EXPECT_EQ(counter.Count(), 0);
    // Each round adds up 0 to 999, which is 499500, so 50 rounds give 24975000. A lost or repeated
    // item would change the sum.
    EXPECT_EQ(sum, 50ull * most * (most - 1) / 2);
}

TEST(LockFreeQueue, TakesABatchOfTheOldestItemsInOrderAndReusesTheirNodes) {
    LockFreeQueue<std::uint64_t> queue;
    std::array<std::uint64_t, 4> batch{};
    EXPECT_EQ(queue.Dequeue(std::span(batch)), 0u);
    for (std::uint64_t i = 1; i <= 6; ++i) queue.Enqueue(i);
    ASSERT_EQ(queue.Dequeue(std::span(batch)), 4u);
    EXPECT_EQ(batch, (std::array<std::uint64_t, 4>{1, 2, 3, 4}));
    std::uint64_t item = 0;
    ASSERT_TRUE(queue.Dequeue(item));  // Single and batch takes mix on one queue.
    EXPECT_EQ(item, 5u);
    queue.Enqueue(7);
    // Asks for four but only 6 and 7 are waiting; a batch takes what is there and returns the
    // count without waiting for more.
    ASSERT_EQ(queue.Dequeue(std::span(batch)), 2u);
    EXPECT_EQ(batch[0], 6u);
    EXPECT_EQ(batch[1], 7u);
    EXPECT_EQ(queue.Dequeue(std::span(batch)), 0u);
    // An empty span is allowed and takes nothing.
    EXPECT_EQ(queue.Dequeue(std::span(batch).first(0)), 0u);

    // Every node that a batch spent went back to the pool: the same traffic again makes none.
    test::AllocationCounter counter;
    for (int round = 0; round < 50; ++round) {
        for (std::uint64_t i = 1; i <= 7; ++i) queue.Enqueue(i);
        std::uint64_t sum = 0;
        // Seven items leave in takes of 4 and 3, and the following 0 ends the loop. 1 to 7 add up
        // to 28.
        while (const std::size_t taken = queue.Dequeue(std::span(batch)))
            for (std::size_t i = 0; i < taken; ++i) sum += batch[i];
        EXPECT_EQ(sum, 28u);
    }
    EXPECT_EQ(counter.Count(), 0);
}

// Producers tag each item with their number and a sequence; every consumer must see each producer's
// items in rising order, and all consumers together every item exactly once. At most `waiting` items
// are in the queue at any moment, so after a warm-up no enqueue may allocate. With `batches`, every
// other consumer takes up to a few items at a time.
void ProducersAndConsumersLoseRepeatAndReorderNothing(bool batches) {
    constexpr int producers = 4, consumers = 3, perProducer = 40000, waiting = 64;
    constexpr int total = producers * perProducer;
    LockFreeQueue<std::uint64_t> queue;
    std::uint64_t item;
    // Puts 79 items through, 15 more than may ever wait, as a reserve for nodes tied up by threads
    // in the middle of an operation.
    for (int i = 0; i < waiting + consumers + producers + 8; ++i) queue.Enqueue(0);
    while (queue.Dequeue(item)) {
    }

    std::atomic<int> inQueue{0}, taken{0};
    // Every consumer writes to its own row, sized for all 160000 items in advance, so recording
    // needs neither a lock nor an allocation.
    std::vector<std::vector<std::uint64_t>> seen(consumers, std::vector<std::uint64_t>(total));
    std::vector<int> seenCount(consumers, 0);
    // The extra count is for the main thread. Starting threads allocates, so it holds them all
    // back until they exist and the counter is running.
    std::latch start(producers + consumers + 1);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            start.arrive_and_wait();
            for (std::uint64_t seq = 1; seq <= perProducer; ++seq) {
                // Reserves a place before enqueuing. fetch_add returns the old value, so the 64th
                // reservation sees 63 and passes, while the next sees 64, gives its place back and
                // retries.
                while (inQueue.fetch_add(1) >= waiting) {
                    inQueue.fetch_sub(1);
                    std::this_thread::yield();
                }
                // Producer 2's fifth item is 0x200000005. Sequences start at 1 so that 0 can stand
                // for "none seen yet" in the order check.
                queue.Enqueue((std::uint64_t(p) << 32) | seq);
            }
        });
    for (int c = 0; c < consumers; ++c)
        threads.emplace_back([&, c] {
            start.arrive_and_wait();
            std::array<std::uint64_t, 5> got;
            // With batches on, consumers 0 and 2 take up to five at a time and consumer 1 takes
            // single items.
            const std::size_t most = batches && c % 2 == 0 ? got.size() : 1;
            while (taken.load() < total) {
                const std::size_t count =
                    most == 1 ? (queue.Dequeue(got[0]) ? 1 : 0) : queue.Dequeue(std::span(got).first(most));
                if (count == 0) {
                    std::this_thread::yield();
                    continue;
                }
                // Lowered only after the items have left, so the count never understates what is
                // in the queue.
                inQueue.fetch_sub(static_cast<int>(count));
                taken.fetch_add(static_cast<int>(count));
                for (std::size_t i = 0; i < count; ++i) seen[c][seenCount[c]++] = got[i];
            }
        });
    test::AllocationCounter counter;
    start.arrive_and_wait();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter.Count(), 0);

    std::vector<int> times(total, 0);
    for (int c = 0; c < consumers; ++c) {
        std::vector<std::uint64_t> last(producers, 0);
        for (int i = 0; i < seenCount[c]; ++i) {
            const auto p = seen[c][i] >> 32;
            const auto seq = seen[c][i] & 0xffffffffu;
            ASSERT_LT(p, producers);
            // Order is checked per producer within one consumer; items that went to different
            // consumers have no order to compare.
            ASSERT_GT(seq, last[p]) << "producer " << p << " reordered for consumer " << c;
            last[p] = seq;
            // Gives each item a slot of its own: producer 1's first item lands at 40000. A lost
            // item then shows as 0 and a repeated one as 2.
            ++times[p * perProducer + seq - 1];
        }
    }
    for (int i = 0; i < total; ++i) ASSERT_EQ(times[i], 1) << "item " << i;
    EXPECT_FALSE(queue.Dequeue(item));
}

TEST(LockFreeQueueThreads, ManyProducersAndConsumersLoseRepeatAndReorderNothing) {
    ProducersAndConsumersLoseRepeatAndReorderNothing(false);
}

TEST(LockFreeQueueThreads, BatchAndSingleConsumersTogetherLoseRepeatAndReorderNothing) {
    ProducersAndConsumersLoseRepeatAndReorderNothing(true);
}

}  // namespace
}  // namespace hbr
