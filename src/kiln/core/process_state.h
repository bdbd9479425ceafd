#pragma once
// Process-wide state that tests and the engine can drop as a whole.
//
// A ProcessState<T> is made on first use and dropped, with every other one, in the reverse order of
// making when the engine shuts down (or a test ends). Nothing relies on static initialisers, so a test
// gets a clean process image by calling ProcessStates::DropAll().

#include <atomic>
#include <mutex>

namespace kiln {

class ProcessStates {
public:
    /// Destroys every state made so far, newest first. Threads owned by states are joined by their
    /// destructors, so nothing made here outlives this call.
    static void DropAll();

    /// Used by ProcessState<T>: remembers how to drop a state that was just made.
    static void Remember(void (*drop)());
    /// Recursive: a state whose constructor asks for another state makes that one under the same lock.
    static std::recursive_mutex& Lock();
};

template <class T>
class ProcessState {
public:
    /// The state, made now if it does not exist. Safe from any thread.
    static T& Get() {
        if (T* made = instance.load(std::memory_order_acquire)) return *made;
        std::lock_guard lock(ProcessStates::Lock());
        if (T* made = instance.load(std::memory_order_relaxed)) return *made;
        T* made = new T();
        instance.store(made, std::memory_order_release);
        ProcessStates::Remember(&Drop);
        return *made;
    }

    /// The state if it has been made, else null; never makes it.
    static T* Peek() { return instance.load(std::memory_order_acquire); }

private:
    static void Drop() { delete instance.exchange(nullptr, std::memory_order_acq_rel); }

    static inline std::atomic<T*> instance{nullptr};
};

}  // namespace kiln
