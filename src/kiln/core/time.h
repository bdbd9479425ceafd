#pragma once
// Game time. The frame loop advances it once a frame; everything reads it on the main thread.

#include <cstdint>

namespace kiln {

class Time {
public:
    /// Seconds of game time since start-up (scaled).
    static float time();
    /// Seconds since start-up, unscaled, from the wall clock.
    static float realtimeSinceStartup();
    /// Scaled seconds between this frame and the last, at most maximumDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    /// deltaTime smoothed over recent frames.
    static float smoothDeltaTime();
    /// The fixed step, 0.02 s by default.
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    /// Frames begun since start-up.
    static std::int64_t frameCount();
    /// Frames a second the loop aims for; -1 for as fast as it can (drawing at most 60 a second).
    static int targetFrameRate();
    static void SetTargetFrameRate(int rate);
    /// When set, every frame lasts exactly this long in game time, however long it took.
    static void SetFixedFrameTime(float seconds);
    static float fixedFrameTime();
    /// Inside FixedUpdate: the time of the fixed step being run.
    static float fixedTime();
    static bool inFixedTimeStep();

    /// Starts a frame (frame loop only): measures the wall clock and advances the clocks.
    static void BeginFrame();
    /// The fixed steps due this frame (frame loop only); each call advances fixedTime by one step.
    static bool NextFixedStep();
    static void EndFixedSteps();
};

}  // namespace kiln
