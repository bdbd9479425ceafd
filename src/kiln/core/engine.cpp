/*
 * Drives the frame loop from one process-wide Loop state. RunFrame runs the hooked steps and the
 * engine's own passes in a fixed order, and Run repeats it while pacing the frames. Focus, pause
 * and quit requests are only recorded when they arrive; a later point in the loop acts on them.
 * RunFrame, Run and Shutdown share one flag, so whichever gets there first sends the quit
 * broadcast and the others skip it.
 */
#include "kiln/core/engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "kiln/core/application.h"
#include "kiln/core/component.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/object.h"
#include "kiln/core/process_state.h"
#include "kiln/core/routine.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace kiln {
namespace {

struct Step {
    int key;
    int order;
    /// Shared, so that a frame's snapshot of the steps copies no closure.
    std::shared_ptr<const std::function<void()>> work;
};

struct Loop {
    std::array<std::vector<Step>, static_cast<std::size_t>(FrameStep::Count)> steps;
    /// Snapshots of the steps being run, one a level of nesting; kept, so that a frame allocates nothing.
    std::vector<std::vector<Step>> running;
    std::size_t depth = 0;
    std::vector<std::function<bool(float)>> waiters;
    int nextKey = 1;
    bool quit = false;
    bool quitSent = false;
    int exitCode = 0;
    bool draw = true;
    // Negative until the first drawn frame, which makes that frame draw whatever the clock says.
    double lastDraw = -1;
    // App events waiting for the next frame.
    std::vector<std::pair<bool, bool>> appEvents;  ///< (is focus, value)
};

Loop& State() {
    return ProcessState<Loop>::Get();
}

void RunSteps(FrameStep step) {
    Loop& state = State();
    const auto& list = state.steps[static_cast<std::size_t>(step)];
    if (list.empty()) return;
    // A snapshot: work may add or remove steps.
    if (state.running.size() <= state.depth) state.running.resize(state.depth + 1);
    // The buffer is moved into a local because a step may itself run steps, and that can resize
    // `running`. The nested call sees a higher depth and uses the next buffer.
    std::vector<Step> steps;
    steps.swap(state.running[state.depth]);
    steps.assign(list.begin(), list.end());
    ++state.depth;
    // A step removed by an earlier one still runs in this pass, as the snapshot shares its
    // closure. A step added now waits for the next pass.
    for (const Step& entry : steps) {
        try {
            (*entry.work)();
        } catch (const std::exception& error) {
            debug::Exception(error);
        }
    }
    --state.depth;
    // Clearing lets go of the closures but keeps the capacity, which goes back to this depth's
    // slot for the next frame.
    steps.clear();
    state.running[state.depth].swap(steps);
}

/// Runs a piece of the frame; an exception is logged and the frame goes on.
template <class Work>
void Guard(Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        debug::Exception(error);
    }
}

void DeliverAppEvents() {
    Loop& state = State();
    std::vector<std::pair<bool, bool>> events;
    // Taking the whole queue first means that events raised by the callbacks below wait for the
    // next frame. Each state is set before its broadcast, so callbacks that ask Application see
    // the new value.
    events.swap(state.appEvents);
    for (auto [isFocus, value] : events) {
        if (isFocus) {
            Application::SetFocusedState(value);
            Lifecycle::BroadcastFocus(value);
        } else {
            Application::SetPausedState(value);
            Lifecycle::BroadcastPause(value);
        }
    }
}

bool AnythingInFlight(float maxSeconds) {
    bool inFlight = false;
    const auto waiters = State().waiters;
    // The call stands left of the ||, so every waiter is called even after one has reported work.
    for (const auto& waiter : waiters) inFlight = waiter(maxSeconds) || inFlight;
    return inFlight;
}

}  // namespace

int Engine::AddStep(FrameStep step, std::function<void()> work, int order) {
    Loop& state = State();
    auto& list = state.steps[static_cast<std::size_t>(step)];
    const int key = state.nextKey++;
    // upper_bound lands after entries of equal order, which keeps the order of adding: with orders
    // 0, 0, 5, a new 0 goes in at index 2.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int value, const Step& entry) { return value < entry.order; });
    list.insert(at, Step{key, order, std::make_shared<const std::function<void()>>(std::move(work))});
    return key;
}

void Engine::RemoveStep(int key) {
    // A key does not tell its step, so every list is searched. Keys are unique across all steps,
    // and an unknown key removes nothing.
    for (auto& list : State().steps)
        std::erase_if(list, [key](const Step& entry) { return entry.key == key; });
}

void Engine::AddWaiter(std::function<bool(float)> waiter) {
    State().waiters.push_back(std::move(waiter));
}

void Engine::RunFrame() {
    Loop& state = State();
    Time::BeginFrame();
    const double now = Time::realtimeSinceStartup();
    // With a target rate or a fixed frame time every frame draws. Otherwise about 16.57 ms must
    // have passed since the last drawn frame: after 10 ms the frame is not drawn, after 16.6 ms it
    // is. The 0.1 ms of slack accepts a frame that comes slightly early.
    state.draw = Time::targetFrameRate() > 0 || Time::fixedFrameTime() > 0 || state.lastDraw < 0 ||
                 now - state.lastDraw >= 1.0 / 60.0 - 1e-4;
    if (state.draw) state.lastDraw = now;

    // 1. Events, messages, loads and requests.
    RunSteps(FrameStep::Platform);
    Guard(DeliverAppEvents);
    Guard(Sceno::DeliverPostedMessages);
    Guard(Scenes::ProcessLoads);
    RunSteps(FrameStep::Requests);
    // 2. Starts.
    Guard(Lifecycle::RunStarts);
    // 3. Fixed steps.
    while (Time::NextFixedStep()) {
        Guard(Lifecycle::RunFixedUpdate);
        RunSteps(FrameStep::Physics);
        Guard(Routines::ResumeAfterFixedUpdate);
    }
    Time::EndFixedSteps();
    // 4. Pointer, Update, routines, animation.
    RunSteps(FrameStep::Pointer);
    Guard(Lifecycle::RunUpdate);
    Guard(Routines::ResumeAfterUpdate);
    RunSteps(FrameStep::Animation);
    // 5. LateUpdate, layout, drawing, end of frame, destruction.
    Guard(Lifecycle::RunLateUpdate);
    RunSteps(FrameStep::Layout);
    // Only drawing is skipped; layout and the end-of-frame work run in every frame.
    if (state.draw) RunSteps(FrameStep::Render);
    Guard(Routines::ResumeAtEndOfFrame);
    RunSteps(FrameStep::EndOfFrame);
    Guard([] { ObjectStore::DeleteDestroyed(Time::time()); });

    if (state.quit && !state.quitSent) {
        // Set before the broadcast, so a quit callback that ends up in Shutdown does not send it
        // again.
        state.quitSent = true;
        Guard(Lifecycle::BroadcastQuit);
    }
}

void Engine::Run(const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    if (options.fixedStep) Time::SetFixedFrameTime(1.0f / 30.0f);
    // Quit is tested before each frame, so the frame that asks for it still finishes. A maxFrames
    // of 0 runs no frame.
    for (long frame = 0; !QuitRequested() && (options.maxFrames < 0 || frame < options.maxFrames); ++frame) {
        const Clock::time_point start = Clock::now();
        RunFrame();
        const int rate = Time::targetFrameRate();
        const float length = rate > 0 ? 1.0f / static_cast<float>(rate) : 1.0f / 60.0f;
        if (options.fixedStep) {
            // Game time must not outrun the network: wait up to a frame for a request in flight.
            AnythingInFlight(length);
            continue;
        }
        const float spent = std::chrono::duration<float>(Clock::now() - start).count();
        const float left = length - spent;
        if (left <= 0) continue;
        if (rate <= 0 && AnythingInFlight(0)) continue;  // The boot does not sleep while it downloads.
        // While work is in flight, the waiters' wait takes the place of the sleep, so activity can
        // start the next frame early. At a rate of 30, a frame that spent 10 ms leaves about 23
        // ms. The time is measured again before sleeping because the waiters may have used some of
        // it.
        if (!AnythingInFlight(left)) {
            const float remaining = length - std::chrono::duration<float>(Clock::now() - start).count();
            if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<float>(remaining));
        }
    }
    // Reached without a broadcast when maxFrames ended the loop instead of Quit.
    if (!State().quitSent) {
        State().quitSent = true;
        Guard(Lifecycle::BroadcastQuit);
    }
}

void Engine::Quit(int exitCode) {
    Loop& state = State();
    // The first request decides the exit code: Quit(2) followed by Quit(0) leaves 2.
    if (!state.quit) state.exitCode = exitCode;
    state.quit = true;
}

bool Engine::QuitRequested() {
    return State().quit;
}
int Engine::ExitCode() {
    return State().exitCode;
}
bool Engine::ShouldDraw() {
    return State().draw;
}
void Engine::SetFocused(bool focused) {
    // Focus and pause share one queue, so they are delivered in the order they came. The queue has
    // no lock; call this on the loop's thread.
    State().appEvents.emplace_back(true, focused);
}
void Engine::SetPaused(bool paused) {
    State().appEvents.emplace_back(false, paused);
}

void Engine::Shutdown() {
    Loop& state = State();
    if (!state.quitSent) {
        state.quitSent = true;
        Guard(Lifecycle::BroadcastQuit);
    }
    // Comes after the quit broadcast, which needs the components still alive.
    ObjectStore::Clear();
}

}  // namespace kiln
