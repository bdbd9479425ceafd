#include "kiln/assets/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"

namespace kiln {
namespace {

/// The calling thread's nice value (Linux keeps one per thread).
int OwnNice() {
    return getpriority(PRIO_PROCESS, 0);
}

class Pool {
public:
    Pool() : baseNice(OwnNice()) {
        // A few threads are enough: reads wait on the disk, and the main thread needs a core to itself.
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        count = std::clamp(cores - 1, 1u, 4u);
        std::unique_lock lock(mutex);
        Spawn(lock);
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (Worker& worker : workers) worker.thread.join();
    }

    void Add(std::function<void()> work) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(work));
            if (retiredCount > 0) Reap();
        }
        wake.notify_one();
    }
    int Count() const { return static_cast<int>(count); }

    void SetPriority(int wanted) {
        // Logged once the pool's lock is let go: the log takes the process states' lock, which is held
        // around the pool's making, when the pool's lock is taken inside it.
        std::string warning;
        {
            std::unique_lock lock(mutex);
            warning = Reprioritise(lock, wanted);
        }
        if (!warning.empty()) debug::Warning(warning);
    }
    int Level() {
        std::lock_guard lock(mutex);
        return level;
    }

private:
    struct Worker {
        std::thread thread;
        pid_t tid = 0;
        bool retired = false;  ///< Takes no more work.
        bool ended = false;
    };

    /// Gives the workers the nice value of the level; what went wrong, if anything. Called with the lock
    /// held.
    std::string Reprioritise(std::unique_lock<std::mutex>& lock, int wanted) {
        level = wanted;
        int nice = baseNice;
        if (wanted <= WorkerPool::Low)
            nice = baseNice + 10;
        else if (wanted == WorkerPool::BelowNormal)
            nice = baseNice + 5;
        else if (wanted > WorkerPool::Normal)
            nice = baseNice - 5;
        nice = std::clamp(nice, -20, 19);
        if (Apply(nice)) return {};
        std::string warning;
        if (nice < baseNice) {
            if (!warnedHigh)
                warning =
                    "WorkerPool: the system lets no thread raise its priority; the workers stay at normal";
            warnedHigh = true;
            nice = baseNice;
            if (Apply(nice)) return warning;
        }
        // An unprivileged thread may lower its priority but not raise it again: fresh threads start at
        // the priority of their maker, and the old ones end once they have finished what they hold.
        for (Worker& worker : workers)
            if (!std::exchange(worker.retired, true)) ++retiredCount;
        wake.notify_all();
        Spawn(lock);
        if (!Apply(nice))
            warning = "WorkerPool: the workers' priority could not be set to nice " + std::to_string(nice);
        Reap();
        return warning;
    }

    /// Starts `count` workers and waits until each knows its thread id. Called with the lock held.
    void Spawn(std::unique_lock<std::mutex>& lock) {
        for (unsigned i = 0; i < count; ++i) {
            Worker& worker = workers.emplace_back();
            worker.thread = std::thread([this, &worker] { Work(worker); });
            started.wait(lock, [&worker] { return worker.tid != 0; });
        }
    }

    /// Gives every working thread the nice value; whether the system allowed it for all.
    bool Apply(int nice) {
        bool allowed = true;
        for (Worker& worker : workers)
            if (!worker.retired && setpriority(PRIO_PROCESS, static_cast<id_t>(worker.tid), nice) != 0)
                allowed = false;
        return allowed;
    }

    /// Joins the retired workers that have ended.
    void Reap() {
        for (auto worker = workers.begin(); worker != workers.end();) {
            if (!worker->ended) {
                ++worker;
                continue;
            }
            worker->thread.join();
            worker = workers.erase(worker);
            --retiredCount;
        }
    }

    void Work(Worker& self) {
        {
            std::lock_guard lock(mutex);
            self.tid = static_cast<pid_t>(syscall(SYS_gettid));
        }
        started.notify_all();
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || self.retired || !queue.empty(); });
                // Work already handed in still runs, so that nobody waits for it forever; a retired
                // worker leaves it to the fresh ones.
                if (self.retired || queue.empty()) {
                    self.ended = true;
                    return;
                }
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

    const int baseNice;  ///< The priority of the thread that made the pool: Normal.
    unsigned count = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable started;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    int level = WorkerPool::Normal;
    bool warnedHigh = false;
    int retiredCount = 0;       ///< Workers told to end and not joined yet.
    std::list<Worker> workers;  ///< A list, so that each thread's record stays where it is.
};

}  // namespace

void WorkerPool::Run(std::function<void()> work) {
    ProcessState<Pool>::Get().Add(std::move(work));
}

int WorkerPool::ThreadCount() {
    return ProcessState<Pool>::Get().Count();
}

void WorkerPool::SetPriority(int level) {
    ProcessState<Pool>::Get().SetPriority(level);
}

int WorkerPool::CurrentPriority() {
    return ProcessState<Pool>::Get().Level();
}

}  // namespace kiln
