#pragma once
// An event that lets one wait through per signal and then closes again by itself. A closed event lets
// every wait through at once, for good: that is how an owner that stops wakes its thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace hbr {

class AutoResetEvent {
public:
    /// Lets the next wait (or the one under way) through.
    void Set() {
        std::lock_guard lock(mutex);
        signalled = true;
        changed.notify_one();
    }
    /// Waits up to `limit` for a signal and takes it; true when it was signalled. False at once when closed.
    bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, limit, [this] { return signalled || closed; });
        if (closed) return false;
        return std::exchange(signalled, false);
    }
    void Close() {
        std::lock_guard lock(mutex);
        closed = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
    bool closed = false;
};

}  // namespace hbr
