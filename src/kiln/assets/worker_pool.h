#pragma once
// The engine's worker threads for reading, inflating and decoding assets. Work handed in runs on one of
// a few threads in the order given; it must touch no engine object. The pool lives in a process state,
// so its threads are joined when the engine's states are dropped.

#include <functional>

namespace kiln {

class WorkerPool {
public:
    /// Runs `work` on a worker. An exception that escapes it is lost, so work reports its own.
    static void Run(std::function<void()> work);
    /// Worker threads (made on first use).
    static int ThreadCount();
};

}  // namespace kiln
