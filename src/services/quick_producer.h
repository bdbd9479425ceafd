#pragma once
// A triple-buffered queue: producer threads fill one queue while one consumer thread hands the queue
// before it, whole, to a consumer action. Two queues at most wait for the consumer.

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace hbr {

template <class T>
class QuickProducer {
public:
    static constexpr int MaxQueuesCount = 3;
    static constexpr std::size_t QueueCapacity = 10;  ///< A suggested capacity.

    using CustomerAction = std::function<void(std::vector<T>& queue)>;

    QuickProducer(CustomerAction customer, std::size_t capacity) : Customer(std::move(customer)) {
        for (auto& queue : Queues) queue.reserve(capacity);
    }
    QuickProducer(const QuickProducer&) = delete;
    QuickProducer& operator=(const QuickProducer&) = delete;
    /// The consumer loop must have ended (Quit) before the producer goes.
    ~QuickProducer() = default;

    /// Appends a value to the head queue; any producer thread. Returns that queue's count.
    int Push(T value) {
        TakeHead();
        const int head = HeadIndex.load(std::memory_order_relaxed);
        auto& queue = Queues[head];
        queue.push_back(std::move(value));
        const int count = static_cast<int>(queue.size());
        if (head == Next(TailIndex.load(std::memory_order_relaxed))) {
            // The head queue is the consumer's next one: hand it over and fill the one after.
            HeadIndex.store(Next(head), std::memory_order_relaxed);
            QueueStepping.release();
        }
        ReleaseHead();
        return count;
    }

    /// The consumer loop; the caller runs it on the consumer thread. Ends after Quit, once the
    /// queues that were handed over are done.
    void CustomerProcsess() {
        int expected = 0;
        if (!WorkingValue.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            throw std::logic_error("QuickProducer: a consumer loop already runs");
        int tail = TailIndex.load(std::memory_order_relaxed);
        {
            std::lock_guard monitor(queuesMonitor);
            ThreadReady.store(true, std::memory_order_release);
            ThreadReady.notify_all();
            for (;;) {
                const int next = Next(tail);
                if (QuitValue.load(std::memory_order_acquire)) {
                    tail = next;
                    TailIndex.store(tail, std::memory_order_relaxed);
                } else {
                    std::this_thread::yield();
                    while (!TryTakeHead()) std::this_thread::yield();
                    if (next == HeadIndex.load(std::memory_order_relaxed) && !Queues[next].empty()) {
                        // Producers still fill the next queue: take what it has, leave them ours.
                        std::swap(Queues[next], Queues[tail]);
                        ReleaseHead();
                    } else {
                        ReleaseHead();
                        QueueStepping.acquire();
                        if (next == HeadIndex.load(std::memory_order_relaxed)) break;  // Woken by Quit.
                        tail = next;
                        TailIndex.store(tail, std::memory_order_relaxed);
                    }
                }
                auto& queue = Queues[tail];
                if (queue.empty()) break;
                SetFlag(_CustomValue, 0, 1);
                Customer(queue);
                queue.clear();
                SetFlag(_CustomValue, 1, 0);
            }
        }
        SetFlag(WorkingValue, 1, 0);
    }

    /// Waits, yielding, while a consumer loop runs and the head queue holds values.
    void Flush() {
        while (WorkingValue.load(std::memory_order_acquire) == 1) {
            TakeHead();
            const bool empty = Queues[HeadIndex.load(std::memory_order_relaxed)].empty();
            ReleaseHead();
            if (empty) return;
            std::this_thread::yield();
        }
    }

    /// Stops the consumer loop after what was handed over, and waits until it has ended. Once only.
    void Quit() {
        if (QuitValue.exchange(1, std::memory_order_acq_rel) != 0)
            throw std::logic_error("QuickProducer: Quit called twice");
        if (WorkingValue.load(std::memory_order_acquire) != 1) return;
        ThreadReady.wait(false, std::memory_order_acquire);  // The loop holds the monitor from here on.
        QueueStepping.release();
        std::lock_guard waitForTheLoop(queuesMonitor);
    }

    /// True while the consumer action runs.
    bool InCustom() const { return _CustomValue.load(std::memory_order_acquire) == 1; }

private:
    static int Next(int index) { return (index + 1) % MaxQueuesCount; }

    bool TryTakeHead() {
        int expected = 0;
        return HeadValue.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                               std::memory_order_relaxed);
    }
    void TakeHead() {
        for (int tries = 0; !TryTakeHead(); ++tries)
            if (tries >= 64) std::this_thread::yield();  // Busy spin first: the guard is held briefly.
    }
    void ReleaseHead() { SetFlag(HeadValue, 1, 0); }

    static void SetFlag(std::atomic<int>& flag, int from, int to) {
        if (!flag.compare_exchange_strong(from, to, std::memory_order_acq_rel))
            throw std::logic_error("QuickProducer: a guard was not in the expected state");
    }

    std::vector<T> Queues[MaxQueuesCount];
    alignas(64) std::atomic<int> HeadIndex{0};  ///< The queue that producers fill.
    alignas(64) std::atomic<int> HeadValue{0};  ///< Spin guard of HeadIndex and the head queue.
    alignas(64) std::atomic<int> TailIndex{2};  ///< The queue the consumer handled last.
    alignas(64) std::counting_semaphore<2> QueueStepping{0};
    std::atomic<bool> ThreadReady{false};
    std::atomic<int> WorkingValue{0};
    std::atomic<int> _CustomValue{0};
    std::atomic<int> QuitValue{0};
    std::mutex queuesMonitor;  ///< Held by the consumer loop while it runs.
    CustomerAction Customer;
};

}  // namespace hbr
