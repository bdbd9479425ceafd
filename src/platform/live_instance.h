#pragma once
// The one instance of a platform helper that the plugin's answers and the static calls reach: the helper
// that woke last, until it is destroyed. Process-wide, so a new process image starts without one.

#include "kiln/core/process_state.h"

namespace hbr::PlatformUtil {

template <class T>
class LiveInstance {
public:
    /// The live helper, or null while none is awake.
    static T* Get() { return Slot().instance; }
    /// Called from `Awake`: `helper` takes over from any earlier one.
    static void Wake(T& helper) { Slot().instance = &helper; }
    /// Called from `OnDestroy`: a destroyed earlier helper leaves a later one in place.
    static void Destroyed(const T& helper) {
        if (Slot().instance == &helper) Slot().instance = nullptr;
    }

private:
    struct State {
        T* instance = nullptr;
    };
    static State& Slot() { return kiln::ProcessState<State>::Get(); }
};

}  // namespace hbr::PlatformUtil
