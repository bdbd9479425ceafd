#pragma once
// The frame loop. Each frame, on the main thread:
//   1. platform events, messages posted to objects by name, scene loads, finished requests and loads;
//   2. Start of components that have not started;
//   3. the fixed steps (FixedUpdate, physics, trigger callbacks, fixed-step routines);
//   4. UI pointer dispatch, Update, routines, animation;
//   5. LateUpdate, layout and canvas rebuild, cameras draw, end-of-frame routines, deferred destruction.
// The engine's modules hook their work into the steps below; each runs in a guard.

#include <functional>

namespace kiln {

enum class FrameStep {
    Platform,    ///< Window and input events, replayed input, app pause and focus.
    Requests,    ///< Finished web requests, bundle and asset loads.
    Physics,     ///< After each FixedUpdate pass: simulation and trigger callbacks.
    Pointer,     ///< UI pointer dispatch, before Update.
    Animation,   ///< After Update and its routines.
    Layout,      ///< After LateUpdate: layout and canvas rebuild.
    Render,      ///< Cameras draw.
    EndOfFrame,  ///< After end-of-frame routines, before deferred destruction.
    Count
};

class Engine {
public:
    /// Adds work to a step; steps of one kind run in order of `order`, then of adding. Returns a key.
    static int AddStep(FrameStep step, std::function<void()> work, int order = 0);
    static void RemoveStep(int key);

    /// Adds a check for work in flight (web requests): it waits up to the given seconds for activity
    /// and tells whether anything is still in flight. It stays for the life of the engine.
    static void AddWaiter(std::function<bool(float maxSeconds)> waiter);

    /// One whole frame.
    static void RunFrame();

    struct RunOptions {
        long maxFrames = -1;     ///< -1: until quit.
        bool fixedStep = false;  ///< Each frame 1/30 s of game time, without sleeping.
    };
    /// Runs frames until Quit() (or maxFrames), pacing them to the target frame rate.
    static void Run(const RunOptions& options);

    /// Asks the loop to stop after this frame; OnApplicationQuit goes to every component first.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();

    /// Whether the loop draws this frame: at most 60 times a second while no target rate is set.
    static bool ShouldDraw();

    /// The app lost or regained focus, or was paused or resumed; delivered at the next frame's start.
    static void SetFocused(bool focused);
    static void SetPaused(bool paused);

    /// Ends the engine: quit callbacks if not yet sent, every object destroyed.
    static void Shutdown();
};

}  // namespace kiln
