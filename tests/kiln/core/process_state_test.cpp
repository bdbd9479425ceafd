/*
 * Checks that kiln::ProcessState makes one object per type on the first Get(), hands the same one
 * to later callers, including threads that ask together, and that DropAll destroys the objects in
 * reverse order of creation, which First and Second record in Dropped().
 */
#include "kiln/core/process_state.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string>& Dropped() {
    static std::vector<std::string> dropped;
    return dropped;
}

struct First {
    ~First() { Dropped().push_back("first"); }
};
struct Second {
    ~Second() { Dropped().push_back("second"); }
};

TEST(ProcessState, IsMadeOnFirstUseAndDroppedNewestFirst) {
    Dropped().clear();
    EXPECT_EQ(kiln::ProcessState<First>::Peek(), nullptr);
    First* first = &kiln::ProcessState<First>::Get();
    EXPECT_EQ(&kiln::ProcessState<First>::Get(), first);
    kiln::ProcessState<Second>::Get();
    kiln::ProcessStates::DropAll();
    EXPECT_EQ(Dropped(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(kiln::ProcessState<First>::Peek(), nullptr);
}

}  // namespace

#include <thread>

namespace {

struct Shared {
    int value = 7;
};

TEST(ProcessStateThreads, IsMadeOnceWhenManyThreadsAskAtOnce) {
    // The vector has its full size before a thread starts and each thread writes only its own
    // slot, so no lock is needed; the joins come before the reads.
    std::vector<Shared*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &kiln::ProcessState<Shared>::Get(); });
    for (auto& thread : threads) thread.join();
    for (Shared* state : seen) EXPECT_EQ(state, seen[0]);
    EXPECT_EQ(seen[0]->value, 7);
}

}  // namespace
