/*
 * Runs load and unload jobs as routines on a single component that survives scene changes.
 * StartAsyncLoad and StartUnloadRes create the runner if needed and queue the job; Queue adds a
 * worker while fewer than maxWorkerCnt run. Each Worker takes jobs from the two queues, runs them
 * through Guard and ends when both are empty. Loads may overlap, but an unload starts only when no
 * load is running.
 */
#include "res/res_loader.h"

#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace hbr {
namespace {

struct Slot {
    kiln::Ref<ResLoader> instance;
};

/// Runs a job step by step in place of the scheduler, so that a failure ends the job and not its
/// worker. A routine that the job waits for is run the same way; its failure ends the job too.
kiln::Routine Guard(std::shared_ptr<kiln::Routine> job, std::string desc, std::shared_ptr<bool> failed) {
    // `failed` is shared by all nested guards of one job, so a failure in a child also stops the
    // routines waiting for it.
    for (;;) {
        bool alive = false;
        try {
            alive = job->MoveNext();
        } catch (const std::exception& error) {
            kiln::debug::Error("ResLoader: the job " + desc + " failed: " + error.what());
            *failed = true;
        }
        if (!alive || *failed) co_return;
        kiln::Routine::Wait wait = job->Current();
        if (auto* child = std::get_if<std::shared_ptr<kiln::Routine>>(&wait)) {
            // The child is wrapped too, because its steps are driven outside this try block and
            // its exceptions would not be caught here.
            kiln::Routine guarded = Guard(std::move(*child), desc, failed);
            co_yield std::move(guarded);
            if (*failed) co_return;
        } else {
            co_yield std::move(wait);
        }
    }
}

}  // namespace

ResLoader* ResLoader::Instance() {
    return kiln::ProcessState<Slot>::Get().instance.Raw();
}

ResLoader& ResLoader::Ensure() {
    if (ResLoader* running = Instance()) return *running;
    kiln::Types::Register<ResLoader, kiln::ScriptComponent>();
    auto* holder = kiln::New<kiln::Sceno>("ResLoader").Raw();
    // Awake has to run within this call, since it fills the slot that the return below
    // dereferences.
    holder->AddComponent<ResLoader>();
    return *Instance();
}

void ResLoader::Awake() {
    Slot& slot = kiln::ProcessState<Slot>::Get();
    if (slot.instance && slot.instance.Raw() != this) {
        // The first runner keeps its queues; a second one (a scene loaded again) goes.
        kiln::Destroy(this);
        return;
    }
    slot.instance = kiln::Ref<ResLoader>(this);
    kiln::Scenes::DontDestroyOnLoad(sceno());
}

void ResLoader::Update() {
    if (checkFunc) checkFunc();
}

void ResLoader::OnDestroy() {
    StopAllRoutines();
    Slot& slot = kiln::ProcessState<Slot>::Get();
    // A surplus runner destroyed by Awake must not clear the slot of the one still in use.
    if (slot.instance.Raw() == this) slot.instance = nullptr;
}

void ResLoader::StartAsyncLoad(kiln::Routine job, std::string desc) {
    ResLoader& runner = Ensure();
    runner.Queue(runner.loadTask, std::move(job), std::move(desc));
}

void ResLoader::StartUnloadRes(kiln::Routine job, std::string desc) {
    ResLoader& runner = Ensure();
    runner.Queue(runner.unloadTask, std::move(job), std::move(desc));
}

void ResLoader::Queue(std::deque<Job>& queue, kiln::Routine job, std::string desc) {
    // The job is queued before the worker starts, as a worker that finds both queues empty ends at
    // once. At the worker limit the job just waits for a worker to get to it.
    queue.push_back({std::move(job), std::move(desc)});
    if (workerCnt >= maxWorkerCnt) return;
    ++workerCnt;
    StartRoutine(Worker());
}

bool ResLoader::HasLoadTask() {
    const ResLoader* runner = Instance();
    // A job leaves its queue when it starts, so running and queued ones are both looked at.
    // Without a runner the answer is false and none is created.
    return runner && (runner->inLoad > 0 || !runner->loadTask.empty());
}

bool ResLoader::HasUnLoadTask() {
    const ResLoader* runner = Instance();
    return runner && (runner->inUnLoad > 0 || !runner->unloadTask.empty());
}

void ResLoader::CloseAllJob() {
    ResLoader* runner = Instance();
    if (!runner) return;
    // Only waiting jobs are dropped. Running ones go on to their end, and their workers lower the
    // counts themselves.
    runner->loadTask.clear();
    runner->unloadTask.clear();
}

void ResLoader::DiagnoseJobQueue() {
    const ResLoader* runner = Instance();
    if (!runner) return;
    if (HasLoadTask()) {
        kiln::debug::Log("ResLoader: Has--[LOAD]--Task : inLoad " + std::to_string(runner->inLoad) +
                         " loadTask.Count " + std::to_string(runner->loadTask.size()));
        // Only queued jobs can be named; the text of a running job has moved into its Guard, so it
        // shows in the count alone.
        for (const Job& job : runner->loadTask) kiln::debug::Log("loadTask loading :" + job.desc);
    }
    if (HasUnLoadTask()) {
        kiln::debug::Log("ResLoader: Has--[UN-load]--Task : inUnLoad " + std::to_string(runner->inUnLoad) +
                         " unloadTask.Count " + std::to_string(runner->unloadTask.size()));
        for (const Job& job : runner->unloadTask) kiln::debug::Log("unloadTask loading :" + job.desc);
    }
}

void ResLoader::SetCheckFunc(std::function<void()> tick) {
    // Replaces the earlier function; an empty one stops the calls in Update.
    Ensure().checkFunc = std::move(tick);
}

kiln::Routine ResLoader::Worker() {
    for (;;) {
        // Look for work: unloads first, once no load runs.
        bool unload = false;
        for (;;) {
            if (!unloadTask.empty()) {
                // While an unload waits here, workers looking for work start no new load, so the
                // running loads drain and inLoad reaches 0.
                if (inLoad > 0) {
                    co_yield nullptr;
                    continue;
                }
                unload = true;
            } else if (loadTask.empty()) {
                --workerCnt;
                co_return;
            }
            break;
        }
        // Run it; after an unload, a queued load goes next.
        for (;;) {
            std::deque<Job>& queue = unload ? unloadTask : loadTask;
            // Nothing yields between the check that chose this queue and front(), so neither
            // another worker nor CloseAllJob can empty it in between.
            Job job = std::move(queue.front());
            queue.pop_front();
            ++(unload ? inUnLoad : inLoad);
            kiln::Routine guarded = Guard(std::make_shared<kiln::Routine>(std::move(job.routine)),
                                          std::move(job.desc), std::make_shared<bool>(false));
            co_yield std::move(guarded);
            // Reached after a failed job too, since Guard ends normally. Otherwise inLoad would
            // stay above 0 and unloads would wait forever. `unload` must not change before this
            // line, so that the same counter goes down.
            --(unload ? inUnLoad : inLoad);
            // Keeps a row of unloads from holding back loads: with one worker, unloads U1 and U2
            // and a load L1 run as U1, L1, U2.
            if (unload && !loadTask.empty()) {
                unload = false;
                continue;
            }
            break;
        }
        if (loadTask.empty() && unloadTask.empty()) {
            --workerCnt;
            co_return;
        }
    }
}

}  // namespace hbr
