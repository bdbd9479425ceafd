#pragma once
// The one running instance of a host component, kept for the process: null before one set itself and
// once it is destroyed.

#include "kiln/core/object.h"
#include "kiln/core/process_state.h"

namespace hbr {

template <class T>
struct RunningInstance {
    kiln::Ref<T> instance;

    static T* Get() { return kiln::ProcessState<RunningInstance>::Get().instance.Raw(); }
    static void Set(T* value) { kiln::ProcessState<RunningInstance>::Get().instance = kiln::Ref<T>(value); }
};

}  // namespace hbr
