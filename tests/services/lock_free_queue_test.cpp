#include "services/lock_free_queue.h"

#include <atomic>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"

namespace hbr {
namespace {

TEST(LockFreeQueue, GivesItemsBackInOrderAndTheEmptyItemWhenDrained) {
    LockFreeQueue<int> numbers;
    int item = -1;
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
    for (int i = 0; i < most; ++i) queue.Enqueue(i);
    while (queue.Dequeue(item)) {
    }

    allocations::StartCounting();
    std::uint64_t sum = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < most; ++i) queue.Enqueue(i);
        while (queue.Dequeue(item)) sum += item;
    }
    EXPECT_EQ(allocations::StopCounting(), 0);
    EXPECT_EQ(sum, 50ull * most * (most - 1) / 2);
}

// Producers tag each item with their number and a sequence; every consumer must see each producer's
// items in rising order, and all consumers together every item exactly once. At most `waiting` items
// are in the queue at any moment, so after a warm-up no enqueue may allocate.
TEST(LockFreeQueueThreads, ManyProducersAndConsumersLoseRepeatAndReorderNothing) {
    constexpr int producers = 4, consumers = 3, perProducer = 40000, waiting = 64;
    constexpr int total = producers * perProducer;
    LockFreeQueue<std::uint64_t> queue;
    std::uint64_t item;
    for (int i = 0; i < waiting + consumers + producers + 8; ++i) queue.Enqueue(0);
    while (queue.Dequeue(item)) {
    }

    std::atomic<int> inQueue{0}, taken{0};
    std::vector<std::vector<std::uint64_t>> seen(consumers, std::vector<std::uint64_t>(total));
    std::vector<int> seenCount(consumers, 0);
    std::latch start(producers + consumers + 1);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            start.arrive_and_wait();
            for (std::uint64_t seq = 1; seq <= perProducer; ++seq) {
                while (inQueue.fetch_add(1) >= waiting) {
                    inQueue.fetch_sub(1);
                    std::this_thread::yield();
                }
                queue.Enqueue((std::uint64_t(p) << 32) | seq);
            }
        });
    for (int c = 0; c < consumers; ++c)
        threads.emplace_back([&, c] {
            start.arrive_and_wait();
            std::uint64_t got;
            while (taken.load() < total) {
                if (!queue.Dequeue(got)) {
                    std::this_thread::yield();
                    continue;
                }
                inQueue.fetch_sub(1);
                taken.fetch_add(1);
                seen[c][seenCount[c]++] = got;
            }
        });
    allocations::StartCounting();
    start.arrive_and_wait();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(allocations::StopCounting(), 0);

    std::vector<int> times(total, 0);
    for (int c = 0; c < consumers; ++c) {
        std::vector<std::uint64_t> last(producers, 0);
        for (int i = 0; i < seenCount[c]; ++i) {
            const auto p = seen[c][i] >> 32;
            const auto seq = seen[c][i] & 0xffffffffu;
            ASSERT_LT(p, producers);
            ASSERT_GT(seq, last[p]) << "producer " << p << " reordered for consumer " << c;
            last[p] = seq;
            ++times[p * perProducer + seq - 1];
        }
    }
    for (int i = 0; i < total; ++i) ASSERT_EQ(times[i], 1) << "item " << i;
    EXPECT_FALSE(queue.Dequeue(item));
}

}  // namespace
}  // namespace hbr
