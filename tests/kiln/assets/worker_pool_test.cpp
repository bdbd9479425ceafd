#include "kiln/assets/worker_pool.h"

#include <algorithm>
#include <filesystem>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kiln/core/process_state.h"

namespace {

using kiln::WorkerPool;

/// The nice value of every worker: one job each, held until all of them run.
std::set<int> WorkerNices() {
    const int count = WorkerPool::ThreadCount();
    std::latch together(count);
    std::latch done(count);
    std::mutex mutex;
    std::set<int> nices;
    for (int i = 0; i < count; ++i)
        WorkerPool::Run([&] {
            together.arrive_and_wait();
            const int nice = getpriority(PRIO_PROCESS, 0);
            {
                std::lock_guard lock(mutex);
                nices.insert(nice);
            }
            done.count_down();
        });
    done.wait();
    return nices;
}

std::size_t Threads() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator()));
}

/// Takes the right to raise priorities from this thread (and the threads it starts) while it lives, as an
/// unprivileged user has it; nothing when the right is not there to begin with.
class WithoutRaising {
public:
    WithoutRaising() {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        changed = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~WithoutRaising() {
        if (changed) syscall(SYS_capset, &header, saved);
    }
    WithoutRaising(const WithoutRaising&) = delete;
    WithoutRaising& operator=(const WithoutRaising&) = delete;

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool changed = false;
};

class WorkerPoolTest : public ::testing::Test {
protected:
    void TearDown() override { kiln::ProcessStates::DropAll(); }
};

TEST_F(WorkerPoolTest, EachLevelIsTheWorkersOwnNiceValueAndNormalIsWhereThePoolBegan) {
    const int base = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(WorkerNices(), std::set<int>{base});
    const struct {
        int level;
        int nice;
    } cases[] = {{WorkerPool::Low, base + 10},
                 {WorkerPool::BelowNormal, base + 5},
                 {WorkerPool::Normal, base},
                 {-3, base + 10},
                 {WorkerPool::Normal, base}};
    for (const auto& c : cases) {
        WorkerPool::SetPriority(c.level);
        EXPECT_EQ(WorkerNices(), std::set<int>{std::min(c.nice, 19)}) << c.level;
    }
    EXPECT_EQ(WorkerPool::CurrentPriority(), WorkerPool::Normal);
    // High where the system allows it, else normal.
    WorkerPool::SetPriority(WorkerPool::High);
    const std::set<int> high = WorkerNices();
    ASSERT_EQ(high.size(), 1u);
    EXPECT_LE(*high.begin(), base);
}

TEST_F(WorkerPoolTest, WithoutTheRightToRaiseFreshWorkersComeBackToNormalAndTheOldOnesEnd) {
    const int base = getpriority(PRIO_PROCESS, 0);
    WithoutRaising unprivileged;
    WorkerNices();
    const std::size_t before = Threads();
    WorkerPool::SetPriority(WorkerPool::Low);
    EXPECT_EQ(WorkerNices(), std::set<int>{std::min(base + 10, 19)});
    // Work queued behind a busy worker still runs once the priority changes.
    std::latch release(1);
    std::latch ran(3);
    WorkerPool::Run([&] { release.wait(); });
    for (int i = 0; i < 2; ++i) WorkerPool::Run([&] { ran.count_down(); });
    WorkerPool::SetPriority(WorkerPool::Normal);
    WorkerPool::Run([&] { ran.count_down(); });
    release.count_down();
    ran.wait();
    EXPECT_EQ(WorkerNices(), std::set<int>{base});
    WorkerPool::SetPriority(WorkerPool::High);
    EXPECT_EQ(WorkerNices(), std::set<int>{base});
    // The retired threads end and are joined as work comes in.
    for (int i = 0; i < 1000 && Threads() != before; ++i) {
        WorkerPool::Run([] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Threads(), before);
}

}  // namespace
