#pragma once
// An event with any number of handlers, which any thread may add, remove and raise.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hbr {

/// Handlers are kept in an immutable list that Add and Remove replace with one compare-and-swap, so
/// neither takes a lock and a raise that is under way keeps the list it started with. A replaced list
/// stays alive, linked from its successor, until the event goes: handlers change a few times a run.
template <class... Args>
class MulticastEvent {
public:
    using Handler = std::function<void(Args...)>;

    MulticastEvent() = default;
    MulticastEvent(const MulticastEvent&) = delete;
    MulticastEvent& operator=(const MulticastEvent&) = delete;
    ~MulticastEvent() {
        for (const List* list = current.load(std::memory_order_acquire); list;) {
            const List* previous = list->previous;
            delete list;
            list = previous;
        }
    }

    /// Adds a handler after the others; returns the key that removes it.
    int Add(Handler handler) {
        const int key = nextKey.fetch_add(1, std::memory_order_relaxed);
        Replace([&](std::vector<Entry>& handlers) { handlers.emplace_back(key, handler); });
        return key;
    }

    /// Removes the handler added under `key`; an unknown key changes nothing.
    void Remove(int key) {
        Replace([&](std::vector<Entry>& handlers) {
            std::erase_if(handlers, [key](const Entry& entry) { return entry.first == key; });
        });
    }

    bool HasHandler() const {
        const List* list = current.load(std::memory_order_acquire);
        return list && !list->handlers.empty();
    }

    /// Calls every handler in the order they were added; a handler's exception ends the raise and
    /// reaches the caller.
    void Raise(Args... args) const {
        const List* list = current.load(std::memory_order_acquire);
        if (!list) return;
        for (const auto& entry : list->handlers) entry.second(args...);
    }

private:
    using Entry = std::pair<int, Handler>;
    struct List {
        std::vector<Entry> handlers;
        const List* previous = nullptr;  ///< Owned; raises that started earlier may still read it.
    };

    template <class Change>
    void Replace(Change change) {
        auto next = std::make_unique<List>();
        const List* seen = current.load(std::memory_order_acquire);
        while (true) {
            next->handlers = seen ? seen->handlers : std::vector<Entry>{};
            change(next->handlers);
            next->previous = seen;
            if (current.compare_exchange_weak(seen, next.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                break;
        }
        next.release();
    }

    std::atomic<const List*> current{nullptr};
    std::atomic<int> nextKey{1};
};

}  // namespace hbr
