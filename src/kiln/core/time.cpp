/*
 * Advances game time from a steady clock and divides it into fixed steps, all in one shared Clocks
 * record. BeginFrame must come first in a frame, as it moves the time that NextFixedStep then
 * catches up with. The loop calls NextFixedStep until it returns false; while a step is running,
 * deltaTime reports the fixed step instead of the frame's length.
 */
#include "kiln/core/time.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "kiln/core/process_state.h"

namespace kiln {
namespace {

using Clock = std::chrono::steady_clock;

struct Clocks {
    Clock::time_point start = Clock::now();
    Clock::time_point lastFrame = start;
    float time = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float scale = 1;
    float maximumDelta = 1.0f / 3.0f;
    float fixedFrame = 0;
    float fixedTime = 0;
    bool inFixed = false;
    std::int64_t frames = 0;
    int targetRate = -1;
    std::array<float, 8> recent{};
};

Clocks& State() {
    return ProcessState<Clocks>::Get();
}

}  // namespace

float Time::time() {
    return State().time;
}

float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(Clock::now() - State().start).count();
}

float Time::deltaTime() {
    return State().inFixed ? State().fixedDelta : State().delta;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDelta;
}

float Time::smoothDeltaTime() {
    const Clocks& clocks = State();
    // Until all eight slots have been filled only the used ones are averaged; the lower bound of 1
    // avoids dividing by zero before the first frame.
    const std::size_t count =
        std::min<std::size_t>(clocks.recent.size(), std::max<std::int64_t>(clocks.frames, 1));
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += clocks.recent[i];
    return sum / static_cast<float>(count);
}

float Time::fixedDeltaTime() {
    return State().fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    State().fixedDelta = std::max(seconds, 0.0001f);
}
float Time::timeScale() {
    return State().scale;
}
void Time::SetTimeScale(float scale) {
    State().scale = std::max(scale, 0.0f);
}
float Time::maximumDeltaTime() {
    return State().maximumDelta;
}
void Time::SetMaximumDeltaTime(float seconds) {
    State().maximumDelta = std::max(seconds, 0.0001f);
}
std::int64_t Time::frameCount() {
    return State().frames;
}
int Time::targetFrameRate() {
    return State().targetRate;
}
void Time::SetTargetFrameRate(int rate) {
    State().targetRate = rate <= 0 ? -1 : rate;
}
void Time::SetFixedFrameTime(float seconds) {
    State().fixedFrame = std::max(seconds, 0.0f);
}
float Time::fixedFrameTime() {
    return State().fixedFrame;
}
float Time::fixedTime() {
    return State().fixedTime;
}
bool Time::inFixedTimeStep() {
    return State().inFixed;
}

void Time::BeginFrame() {
    Clocks& clocks = State();
    const Clock::time_point now = Clock::now();
    float elapsed = std::chrono::duration<float>(now - clocks.lastFrame).count();
    clocks.lastFrame = now;
    if (clocks.fixedFrame > 0) elapsed = clocks.fixedFrame;
    // The first frame has no earlier one to measure from, so it lasts zero seconds unless a fixed
    // frame time is set.
    if (clocks.frames == 0) elapsed = clocks.fixedFrame > 0 ? clocks.fixedFrame : 0;
    clocks.unscaledDelta = elapsed;
    // The cap applies before scaling: a one-second frame with the default cap and scale 2 advances
    // time by about 0.67.
    clocks.delta = std::min(elapsed, clocks.maximumDelta) * clocks.scale;
    clocks.time += clocks.delta;
    clocks.recent[static_cast<std::size_t>(clocks.frames) % clocks.recent.size()] = clocks.delta;
    ++clocks.frames;
}

bool Time::NextFixedStep() {
    Clocks& clocks = State();
    // With time at 0.05 and steps of 0.02, steps run to 0.02 and 0.04, and the remaining 0.01
    // carries over to later frames. The small tolerance keeps float rounding from delaying a step
    // that is due. At scale 0 no step runs.
    if (clocks.scale == 0 || clocks.fixedTime + clocks.fixedDelta > clocks.time + 1e-6f) {
        clocks.inFixed = false;
        return false;
    }
    clocks.fixedTime += clocks.fixedDelta;
    clocks.inFixed = true;
    return true;
}

void Time::EndFixedSteps() {
    State().inFixed = false;
}

}  // namespace kiln
