#pragma once
// Turns an object's start, its trigger contacts and its character-controller hits into messages for the
// scripts (EventCenter), and guards protected roots: destroying one while the game runs is logged as an
// error. Sends nothing while `inst` is 0.

#include <cstdint>

#include "kiln/anim/animation.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/physics/physics.h"
#include "scene/anim/anim_event_receiver.h"
#include "services/events/event_center.h"

namespace hbr {

class KilnEventListener : public kiln::ScriptComponent, public kiln::PhysicsEvents {
public:
    static void Describe(kiln::TypeBuilder<KilnEventListener>& type);

    // Set on the object template, read by the scripts.
    kiln::Ref<kiln::Animation> anim;
    kiln::Ref<kiln::CharacterController> charCtrl;
    kiln::Ref<AnimEventReceiver> animEventReceiver;
    std::int32_t inst = 0;   ///< The id the scripts gave this object; 0 sends nothing.
    bool limitRoot = false;  ///< A protected root: its destruction is an error.

    void Init(std::int32_t Inst, bool limitRoot);

    void Start() override;
    void OnTriggerEnter(kiln::Collider& other) override;
    void OnTriggerExit(kiln::Collider& other) override;
    void OnControllerColliderHit(const kiln::ControllerColliderHit& hit) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void SendTrigger(EventCenter::UMSG msg, kiln::Collider& other);
};

}  // namespace hbr
