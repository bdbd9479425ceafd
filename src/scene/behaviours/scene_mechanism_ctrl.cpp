/*
 * Holds an animator still from Start until a character enters the trigger, then lets it run and
 * switches itself off.
 */
#include "scene/behaviours/scene_mechanism_ctrl.h"

#include "kiln/core/sceno.h"

namespace hbr {

void SceneMechanismCtrl::Describe(kiln::TypeBuilder<SceneMechanismCtrl>& type) {
    type.Field<&SceneMechanismCtrl::animHost>("animHost");
}

void SceneMechanismCtrl::Start() {
    kiln::Animator* animator = animHost.Raw();
    if (!animator) {
        // Without an animator there is nothing to set off, so the whole object is deactivated.
        sceno().SetActive(false);
        return;
    }
    animator->SetEnabled(false);
}

void SceneMechanismCtrl::OnTriggerControllerEnter(kiln::Sceno*) {
    // Only the first character counts, however the call comes.
    if (!enabled()) return;
    if (kiln::Animator* animator = animHost.Raw()) animator->SetEnabled(true);
    SetEnabled(false);
}

}  // namespace hbr
