#pragma once
// A trigger volume that plays its mechanism's animation once, the first time a character walks in:
// the animator waits switched off until then, and the sensor switches itself off once it has fired.

#include "kiln/anim/animator.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "scene/camera/camera_follow_trigger.h"

namespace hbr {

class SceneMechanismCtrl : public CharacterControllerSensor {
public:
    static void Describe(kiln::TypeBuilder<SceneMechanismCtrl>& type);

    kiln::Ref<kiln::Animator> animHost;  ///< Plays the mechanism; set in the scene.

    void OnTriggerControllerEnter(kiln::Sceno* go) override;
    void OnTriggerControllerStay(kiln::Sceno*) override {}
    void OnTriggerControllerExit(kiln::Sceno*) override {}

private:
    /// Without an animator the whole mechanism goes out of the scene.
    void Start() override;
};

}  // namespace hbr
