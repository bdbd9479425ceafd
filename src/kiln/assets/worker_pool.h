#pragma once
// The engine's worker threads for reading, inflating and decoding assets. Work handed in runs on one of
// a few threads in the order given; it must touch no engine object. The pool lives in a process state,
// so its threads are joined when the engine's states are dropped.
//
// The background loading priority is a real scheduling priority of the worker threads: each level is a
// nice value relative to the thread that made the pool (see SetPriority).

#include <functional>

namespace kiln {

class WorkerPool {
public:
    /// Background loading priorities, from the lowest.
    enum Priority : int { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

    /// Runs `work` on a worker. An exception that escapes it is lost, so work reports its own.
    static void Run(std::function<void()> work);
    /// Worker threads (made on first use).
    static int ThreadCount();

    /// Sets the workers' priority: Low and BelowNormal are 10 and 5 nice steps below the priority the
    /// pool began with, Normal is that priority, and High (3 and above) 5 steps above it where the
    /// system allows a thread to raise itself (otherwise it stays at Normal, with a warning). Levels
    /// below 0 count as Low. A kernel that refuses to raise a worker back from a lower level gets fresh
    /// workers instead: the old ones finish the work they hold and end, and queued work keeps its order.
    static void SetPriority(int level);
    /// The level last set; Normal at first.
    static int CurrentPriority();
};

}  // namespace kiln
