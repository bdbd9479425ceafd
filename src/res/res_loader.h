#pragma once
// The job runner of the resource subsystem: a long-lived scene component that runs load jobs and unload
// jobs as routines, with at most 20 workers. Every asynchronous step of the loaders is such a job: bundle
// and asset loads, scene loads, delayed unloads, the unused-asset sweep and the restart.
//
// A worker runs one job at a time, to its end. Unload jobs are taken first, but never while a load job
// runs; a worker that has finished an unload takes a queued load before the next unload, so load jobs
// never wait for unloads. A job that throws is logged with its description and ends there; its worker
// gives its count back and goes on. Each frame the runner also calls the tick of the bundle loader built
// last. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "kiln/core/component.h"
#include "kiln/core/routine.h"

namespace kiln {
template <class T>
class TypeBuilder;
}

namespace hbr {

class ResLoader final : public kiln::ScriptComponent {
public:
    /// Live workers at most.
    static constexpr int maxWorkerCnt = 20;

    /// The running runner; null before one woke and once it is destroyed.
    static ResLoader* Instance();
    /// The running runner, made on a long-lived object "ResLoader" of its own when the scene has none.
    static ResLoader& Ensure();

    /// Queue a job; it starts at once when fewer than maxWorkerCnt workers live, else when one is free.
    static void StartAsyncLoad(kiln::Routine job, std::string desc);
    static void StartUnloadRes(kiln::Routine job, std::string desc);

    /// A load (unload) job runs or waits.
    static bool HasLoadTask();
    static bool HasUnLoadTask();
    /// Empties both queues. Running jobs finish, and their workers give their counts back as usual.
    static void CloseAllJob();
    /// Logs what runs and what waits, with each waiting job's description.
    static void DiagnoseJobQueue();

    /// The loader's per-frame tick; kept until another replaces it.
    static void SetCheckFunc(std::function<void()> tick);

    std::int32_t inLoad = 0;     ///< Load jobs running now.
    std::int32_t inUnLoad = 0;   ///< Unload jobs running now.
    std::int32_t workerCnt = 0;  ///< Live workers.

private:
    struct Job {
        kiln::Routine routine;
        std::string desc;
    };

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Queue(std::deque<Job>& queue, kiln::Routine job, std::string desc);
    kiln::Routine Worker();

    std::deque<Job> loadTask;
    std::deque<Job> unloadTask;
    std::function<void()> checkFunc;
};

}  // namespace hbr
