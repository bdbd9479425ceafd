#include "kiln/assets/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "kiln/core/process_state.h"

namespace kiln {
namespace {

class Pool {
public:
    Pool() {
        // A few threads are enough: reads wait on the disk, and the main thread needs a core to itself.
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const unsigned count = std::clamp(cores - 1, 1u, 4u);
        for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads) thread.join();
    }

    void Add(std::function<void()> work) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(work));
        }
        wake.notify_one();
    }
    int Count() const { return static_cast<int>(threads.size()); }

private:
    void Work() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                // Work already handed in still runs, so that nobody waits for it forever.
                if (queue.empty()) return;
                work = std::move(queue.front());
                queue.pop_front();
            }
            try {
                work();
            } catch (const std::exception&) {
                // Work reports its own failures; one that slips through must not end the thread.
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace

void WorkerPool::Run(std::function<void()> work) {
    ProcessState<Pool>::Get().Add(std::move(work));
}

int WorkerPool::ThreadCount() {
    return ProcessState<Pool>::Get().Count();
}

}  // namespace kiln
