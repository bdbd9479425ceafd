/*
 * Tests the handing over of values between threads and the shared string builder. Several
 * producers push numbered values at once while one consumer collects them, and the collected order
 * is then checked for losses, repeats and swaps. A counter of values in flight keeps the producers
 * within the buffer's size. The builder tests cover its lock, which admits one user at a time, and
 * its release after errors.
 */
#include <atomic>
#include <cstdint>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/core/log_stream.h"
#include "services/polling_customer.h"
#include "services/quick_producer.h"
#include "services/the_one_string_builder.h"

namespace hbr {
namespace {

using Item = std::uint64_t;
// The producer sits in the upper 32 bits and the sequence number in the lower ones, so Tagged(2,
// 5) is 0x200000005. Sequence numbers must stay below 2^32 or they would run into the producer.
constexpr Item Tagged(int producer, Item seq) {
    return (Item(producer) << 32) | seq;
}

// Checks that the values, in the order the consumer saw them, hold every producer's sequence
// 1..perProducer exactly once and in order.
void ExpectEveryItemOnceInOrder(const std::vector<Item>& seen, int producers, Item perProducer) {
    std::vector<Item> last(producers, 0);
    for (Item value : seen) {
        const auto p = value >> 32;
        // Stops before a damaged value could index past the end of `last`.
        ASSERT_LT(p, Item(producers));
        // Each value must be one more than the producer's previous one, starting from 1. After 4,
        // a second 4 is a repeat, 6 is a gap, and 3 is out of order; all of them fail here.
        ASSERT_EQ(value & 0xffffffffu, last[p] + 1) << "producer " << p;
        last[p] = value & 0xffffffffu;
    }
    // Values missing at the end leave no gap to notice, so the last number is compared too.
    for (int p = 0; p < producers; ++p) EXPECT_EQ(last[p], perProducer) << "producer " << p;
}

// Starts producers that push Tagged(p, 1..perProducer) once `start` opens, and never let more than
// `waiting` values be in flight: the consumer lowers `inFlight` as it takes them.
template <class PushFunction>
std::vector<std::thread> StartProducers(std::latch& start, int producers, Item perProducer, int waiting,
                                        std::atomic<int>& inFlight, PushFunction push) {
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&start, &inFlight, push, p, perProducer, waiting] {
            start.arrive_and_wait();
            for (Item seq = 1; seq <= perProducer; ++seq) {
                // fetch_add returns the old value, so with a limit of 256 an old value of 255
                // takes the last place, while 256 means full and the claim is taken back. The
                // counter may exceed the limit for a moment, but the values pushed do not.
                while (inFlight.fetch_add(1) >= waiting) {
                    inFlight.fetch_sub(1);
                    std::this_thread::yield();
                }
                push(Tagged(p, seq));
            }
        });
    return threads;
}

TEST(PollingCustomer, HandsOverWhatWasPushedOnceAndEmptiesTheListOnTheNextTake) {
    PollingCustomer<std::string> buffer(PollingCustomer<std::string>::QueueCapacity);
    EXPECT_EQ(buffer.TryGetQueue(), nullptr);
    buffer.Push("a");
    buffer.Push("b");
    std::vector<std::string>* first = buffer.TryGetQueue();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(buffer.TryGetQueue(), nullptr);
    buffer.Push("c");
    // The list handed out first is not read after this call, since taking again empties it.
    std::vector<std::string>* second = buffer.TryGetQueue();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, (std::vector<std::string>{"c"}));
}

TEST(PollingCustomerThreads, ProducersAndAPollingConsumerLoseRepeatAndReorderNothing) {
    constexpr int producers = 4, waiting = 256;
    constexpr Item perProducer = 20000;
    PollingCustomer<Item> buffer(waiting);
    std::atomic<int> inBuffer{0};
    std::vector<Item> seen;
    // Room for all 80000 values up front, so appending never has to reallocate.
    seen.reserve(producers * perProducer);
    // One more than the producers, for this thread: nobody starts pushing before the consumer is
    // ready.
    std::latch start(producers + 1);
    std::vector<std::thread> threads = StartProducers(start, producers, perProducer, waiting, inBuffer,
                                                      [&buffer](Item value) { buffer.Push(value); });
    test::AllocationCounter counter;
    start.arrive_and_wait();
    // Ends only when every value has arrived, so a lost one would show as a test that does not
    // finish.
    while (seen.size() < producers * perProducer) {
        if (std::vector<Item>* list = buffer.TryGetQueue()) {
            seen.insert(seen.end(), list->begin(), list->end());
            // Lowered only after the values are copied out, so the counter never promises more
            // room than there is.
            inBuffer.fetch_sub(static_cast<int>(list->size()));
        } else {
            std::this_thread::yield();
        }
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter.Count(), 0);
    ExpectEveryItemOnceInOrder(seen, producers, perProducer);
}

TEST(QuickProducerThreads, EveryValueReachesTheCustomerOnceAndInPushOrder) {
    constexpr int producers = 4, waiting = 256;
    constexpr Item perProducer = 20000;
    std::vector<Item> seen;
    seen.reserve(producers * perProducer);
    std::atomic<int> inQueues{0};
    std::atomic<bool> sawInCustom{true};
    // The callback needs the producer that is still being constructed, so it goes through this
    // pointer, which is set before any thread starts.
    QuickProducer<Item>* self = nullptr;
    QuickProducer<Item> producer(
        [&](std::vector<Item>& queue) {
            if (!self->InCustom()) sawInCustom = false;
            seen.insert(seen.end(), queue.begin(), queue.end());
            inQueues.fetch_sub(static_cast<int>(queue.size()));
        },
        waiting);
    self = &producer;
    // Two more than the producers: the consumer thread and this one.
    std::latch start(producers + 2);
    std::thread consumer([&] {
        start.arrive_and_wait();
        producer.CustomerProcsess();
    });
    std::vector<std::thread> threads = StartProducers(start, producers, perProducer, waiting, inQueues,
                                                      [&producer](Item value) { producer.Push(value); });
    test::AllocationCounter counter;
    start.arrive_and_wait();
    for (auto& thread : threads) thread.join();
    // All producers have been joined, so this hands over the last values with no new ones coming
    // in.
    producer.Flush();
    EXPECT_EQ(counter.Count(), 0);
    // Quitting lets the consumer's loop return. `seen` is checked only after the join, when no
    // other thread can still write to it.
    producer.Quit();
    consumer.join();
    EXPECT_FALSE(producer.InCustom());
    EXPECT_TRUE(sawInCustom);
    ExpectEveryItemOnceInOrder(seen, producers, perProducer);
    EXPECT_THROW(producer.Quit(), std::logic_error);
}

TEST(TheOneStringBuilder, FormatsAndEmptiesTheSharedBuilder) {
    EXPECT_EQ(TheOneStringBuilder::Format("{0} of {1}", 3, "five"), "3 of five");
    EXPECT_EQ(TheOneStringBuilder::Length(), 0u);
    EXPECT_GE(TheOneStringBuilder::Capacity(), TheOneStringBuilder::DefaultCapacity);
}

TEST(TheOneStringBuilder, IsOneUserAtATime) {
    {
        TheOneStringBuilder::Lock held(5);
        held.TheOne() += "partial";
        try {
            TheOneStringBuilder::Format("{0}", 1);
            ADD_FAILURE() << "Format ran while the builder was held";
        } catch (const std::runtime_error& error) {
            // The message ends with the number that the holder gave when it took the lock.
            EXPECT_STREQ(error.what(), "已被锁定！5");
        }
        try {
            TheOneStringBuilder::Lock second(6);
            ADD_FAILURE() << "a second lock was granted";
        } catch (const std::runtime_error& error) {
            // The number is again the holder's, 5, and not the 6 of the refused request.
            EXPECT_STREQ(error.what(), "5");
        }
        // Neither refused attempt may touch the text that the holder is building.
        EXPECT_EQ(held.TheOne(), "partial");
    }
    EXPECT_EQ(TheOneStringBuilder::Length(), 0u);
    EXPECT_THROW(TheOneStringBuilder::Lock(0), std::invalid_argument);
    // The refused lock with number 0 must not leave the builder held.
    EXPECT_EQ(TheOneStringBuilder::Format("{}", "free again"), "free again");
}

TEST(TheOneStringBuilder, SafeFormatLogsABadFormatAndFreesTheBuilder) {
    std::vector<std::string> errors;
    const int key =
        kiln::debug::Subscribe([&](std::string_view message, std::string_view, kiln::LogType type) {
            // Collects both kinds, as the failure is logged as two entries, the first of them the
            // format text itself.
            if (type == kiln::LogType::Error || type == kiln::LogType::Exception)
                errors.emplace_back(message);
        });
    EXPECT_EQ(TheOneStringBuilder::SafeFormat("{0} and {1}", 1), "Error!!!");
    // The callback refers to the local `errors`, so it must be removed before that goes out of
    // scope.
    kiln::debug::Unsubscribe(key);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "{0} and {1}");
    EXPECT_EQ(TheOneStringBuilder::Format("{0}", 2), "2");
}

}  // namespace
}  // namespace hbr
