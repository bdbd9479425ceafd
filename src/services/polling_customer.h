#pragma once
// A double-buffered list that producer threads fill and one consumer takes whole, guarded by one
// integer word: producers spin for it, the consumer never waits.

#include <atomic>
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace hbr {

template <class T>
class PollingCustomer {
public:
    static constexpr std::size_t QueueCapacity = 10;  ///< A suggested capacity.

    explicit PollingCustomer(std::size_t capacity) {
        First.reserve(capacity);
        Second.reserve(capacity);
    }

    /// Adds a value; any producer thread. Spins, yielding, while another holds the guard.
    void Push(T value) {
        while (!Take(producerHeld)) std::this_thread::yield();
        Second.push_back(std::move(value));
        Release(producerHeld);
    }

    /// The consumer: the values pushed since the last successful call, or null when there are none
    /// or the guard is busy (it never waits). The list stays valid, and the consumer may take from
    /// it, until the next successful call, which empties it.
    std::vector<T>* TryGetQueue() {
        if (!Take(consumerHeld)) return nullptr;
        std::vector<T>* list = nullptr;
        if (!Second.empty()) {
            First.clear();
            std::swap(First, Second);
            list = &First;
        }
        Release(consumerHeld);
        return list;
    }

private:
    static constexpr int free = 0;
    static constexpr int consumerHeld = INT_MAX;
    static constexpr int producerHeld = INT_MIN;

    bool Take(int holder) {
        int expected = free;
        return Lock.compare_exchange_strong(expected, holder, std::memory_order_acquire,
                                            std::memory_order_relaxed);
    }
    void Release(int holder) {
        if (Lock.exchange(free, std::memory_order_release) != holder)
            throw std::logic_error("PollingCustomer: guard released by a thread that did not hold it");
    }

    std::vector<T> First;   ///< The list last handed to the consumer.
    std::vector<T> Second;  ///< What producers fill.
    std::atomic<int> Lock{free};
};

}  // namespace hbr
