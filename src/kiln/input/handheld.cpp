/*
 * Looks for a haptic device that can rumble when a vibration is first asked for, keeps it open in
 * per-process state and plays the same short rumble on each call.
 */
#include "kiln/input/handheld.h"

#include <SDL.h>

#include "kiln/core/process_state.h"

namespace kiln::Handheld {
namespace {

constexpr float strength = 0.75f;
constexpr Uint32 milliseconds = 400;

struct Motor {
    ~Motor() {
        // The device is closed while its subsystem is still up; `open` pairs the quit with a
        // successful init.
        if (haptic) SDL_HapticClose(haptic);
        if (open) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    bool tried = false;
    bool open = false;
    SDL_Haptic* haptic = nullptr;
};

/// The first device with a rumble effect, opened on first use; null when there is none.
SDL_Haptic* Device() {
    Motor& motor = ProcessState<Motor>::Get();
    // The search runs once, and a failed one is remembered as well.
    if (motor.tried) return motor.haptic;
    motor.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    motor.open = true;
    for (int i = 0; i < SDL_NumHaptics() && !motor.haptic; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (haptic && SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0)
            motor.haptic = haptic;
        else if (haptic)
            SDL_HapticClose(haptic);
    }
    return motor.haptic;
}

}  // namespace

void Vibrate() {
    if (SDL_Haptic* haptic = Device()) SDL_HapticRumblePlay(haptic, strength, milliseconds);
}

}  // namespace kiln::Handheld
