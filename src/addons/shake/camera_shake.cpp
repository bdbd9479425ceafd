/*
 * Shakes a list of cameras by adding an offset just before they draw and taking it off at the end
 * of the frame. The static calls reach one live component through process-wide state; Shake only
 * queues a run of swings, and the Layout step advances them. Step records each camera's pose in
 * `applied` before moving it, and Restore writes those poses back and empties the list, so the two
 * must alternate.
 */
#include "addons/shake/camera_shake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace hbr::addons {
namespace {

struct ShakeInstance {
    CameraShake* live = nullptr;
};

}  // namespace

void CameraShake::Describe(kiln::TypeBuilder<CameraShake>& type) {
    type.Field<&CameraShake::cameras>("cameras");
}

CameraShake* CameraShake::Instance() {
    const ShakeInstance* state = kiln::ProcessState<ShakeInstance>::Peek();
    return state ? state->live : nullptr;
}

void CameraShake::Shake(int numberOfShakes, kiln::Vector3 positionAmount, kiln::Vector3 rotationAmount,
                        float distance, float speed, float decay, float guiShakeModifier,
                        bool multiplyByTimeScale) {
    CameraShake* instance = Instance();
    // Without swings or speed a shake has nothing to do; one that never advanced would never end.
    if (!instance || numberOfShakes <= 0 || !(speed > 0)) return;
    // The values follow the field order of Running; phase, noise and noiseSwing keep their
    // defaults. Holding decay to 0..1 keeps the base of the power in Step from going negative.
    instance->shakes.push_back({numberOfShakes, positionAmount, rotationAmount, distance, speed,
                                std::clamp(decay, 0.0f, 1.0f), guiShakeModifier, multiplyByTimeScale});
}

void CameraShake::CancelShake() {
    if (CameraShake* instance = Instance()) instance->shakes.clear();
}

void CameraShake::Awake() {
    kiln::ProcessState<ShakeInstance>::Get().live = this;
}

void CameraShake::OnEnable() {
    // After layout, before the cameras draw; taken off once the frame is drawn.
    applyKey = kiln::Engine::AddStep(
        kiln::FrameStep::Layout, [this] { Step(); }, 1000);
    restoreKey = kiln::Engine::AddStep(kiln::FrameStep::EndOfFrame, [this] { Restore(); });
}

void CameraShake::OnDisable() {
    // Disabling may fall between the two steps of a frame, and the removed EndOfFrame step could
    // then no longer put the cameras back. The shakes stay queued and go on when the component is
    // enabled again.
    Restore();
    kiln::Engine::RemoveStep(applyKey);
    kiln::Engine::RemoveStep(restoreKey);
    applyKey = restoreKey = -1;
}

void CameraShake::OnDestroy() {
    ShakeInstance* state = kiln::ProcessState<ShakeInstance>::Peek();
    // A later component may have taken over as the live one; only the current holder clears the
    // pointer.
    if (state && state->live == this) state->live = nullptr;
}

float CameraShake::Random() {
    // xorshift: the noise needs no quality, only no shared state.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // The top 24 bits over 2^24 give a value from 0 up to but not including 1, which a float holds
    // exactly.
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

void CameraShake::Step() {
    if (shakes.empty()) return;
    kiln::Vector3 move{}, turn{}, guiMove{}, guiTurn{};
    for (Running& shake : shakes) {
        shake.phase +=
            (shake.scaled ? kiln::Time::deltaTime() : kiln::Time::unscaledDeltaTime()) * shake.speed;
        // A finished shake adds nothing more; it is erased after the loop, so the vector does not
        // change while it is walked.
        if (shake.phase >= static_cast<float>(shake.swings)) continue;
        const int swing = static_cast<int>(shake.phase);
        // New noise is drawn once a swing, so the direction holds steady from the start of a swing
        // to its end.
        if (swing != shake.noiseSwing) {
            shake.noiseSwing = swing;
            shake.noise = {0.5f + Random() / 2, 0.5f + Random() / 2, 0.5f + Random() / 2};
        }
        // Out and back once a swing, the other way each next swing.
        const float wave = std::sin(std::numbers::pi_v<float> * shake.phase);
        // With decay 0.25 and phase 2.5, swing is 2 and the wave is 1, so the strength is 0.75
        // squared, 0.5625; at phase 1.5 it is -0.75.
        const float strength = std::pow(1 - shake.decay, static_cast<float>(swing)) * wave;
        const kiln::Vector3 moved = shake.position * shake.noise * (shake.distance * strength);
        const kiln::Vector3 turned = shake.rotation * shake.noise * strength;
        move += moved;
        turn += turned;
        guiMove += moved * shake.guiModifier;
        guiTurn += turned * shake.guiModifier;
    }
    std::erase_if(shakes,
                  [](const Running& shake) { return shake.phase >= static_cast<float>(shake.swings); });
    for (const kiln::Ref<kiln::Camera>& camera : cameras) {
        if (!camera || !camera->Owner()) continue;
        kiln::Transform& at = camera->transform();
        applied.push_back({camera, at.localPosition(), at.localRotation()});
        const bool gui = camera->orthographic;
        at.SetPosition(at.position() + (gui ? guiMove : move));
        // Multiplying on the right turns the camera about its own axes, while the move above is
        // along the world's.
        at.SetRotation(at.rotation() * kiln::math::Euler(gui ? guiTurn : turn));
    }
}

void CameraShake::Restore() {
    // Back to exactly where the camera stood: the shake leaves no drift behind.
    for (const Applied& was : applied) {
        if (!was.camera || !was.camera->Owner()) continue;
        kiln::Transform& at = was.camera->transform();
        at.SetLocalPosition(was.position);
        at.SetLocalRotation(was.rotation);
    }
    applied.clear();
}

void RegisterShakeTypes() {
    kiln::Types::Register<CameraShake, kiln::Behaviour>("CameraShake");
}

}  // namespace hbr::addons
