/*
 * Keeps one listener in a per-process slot and turns it with another object after the frame's
 * updates. Awake fills the slot and switches the component off; SetRefHost gives it a place and a
 * view and switches it on, and from then on LateUpdate copies the orientation.
 */
#include "scene/behaviours/audio_listener_ctrl.h"

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/math/math.h"
#include "res/res_mgr.h"

namespace hbr {
namespace {

struct ListenerSlot {
    kiln::Ref<AudioListenerCtrl> instance;
};

}  // namespace

void AudioListenerCtrl::Describe(kiln::TypeBuilder<AudioListenerCtrl>& type) {
    type.Field<&AudioListenerCtrl::rotOrigin>("rotOrigin");
}

AudioListenerCtrl* AudioListenerCtrl::Inst() {
    // Peek may give no slot, as before the first Awake, hence the check.
    const ListenerSlot* slot = kiln::ProcessState<ListenerSlot>::Peek();
    return slot ? slot->instance.Raw() : nullptr;
}

void AudioListenerCtrl::Awake() {
    kiln::ProcessState<ListenerSlot>::Get().instance = kiln::Ref<AudioListenerCtrl>(this);
    res::ResMgr::DontDestroyOnLoad(sceno());
    SetEnabled(false);
}

void AudioListenerCtrl::SetRefHost(kiln::Transform* posOrigin, kiln::Transform* rotationOrigin) {
    kiln::Transform& at = transform();
    // The parent comes first, since the position and rotation set next are relative to it.
    at.SetParent(posOrigin, false);
    at.SetLocalPosition({0, 2, 0});
    at.SetLocalRotation({1, 0, 0, 0});
    rotOrigin = kiln::Ref<kiln::Transform>(rotationOrigin);
    SetEnabled(true);
}

void AudioListenerCtrl::LateUpdate() {
    const kiln::Transform* look = rotOrigin.Raw();
    if (!look) return;
    kiln::Transform& at = transform();
    // The up direction first, then the forward one, which settles the turn about the new up.
    at.SetRotation(kiln::math::FromToRotation(at.up(), look->up()) * at.rotation());
    at.SetForward(look->forward());
}

}  // namespace hbr
