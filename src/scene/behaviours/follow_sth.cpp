/*
 * Copies another transform's world placement onto this object each LateUpdate, while Init and
 * Uninit choose the target and switch the component on and off.
 */
#include "scene/behaviours/follow_sth.h"

namespace hbr::Misc {

void FollowSth::Describe(kiln::TypeBuilder<FollowSth>& type) {
    type.Field<&FollowSth::owner>("owner").Field<&FollowSth::me>("me");
}

void FollowSth::Init(kiln::Transform* host, std::string_view childName) {
    if (!host) return;
    owner = kiln::Ref<kiln::Transform>(childName.empty() ? host : host->Find(childName));
    // Init replaces any `me` set in the scene, so after it the component always moves its own
    // object.
    me = kiln::Ref<kiln::Transform>(&transform());
    SetEnabled(true);
}

void FollowSth::Uninit() {
    owner = nullptr;
    SetEnabled(false);
}

void FollowSth::LateUpdate() {
    const kiln::Transform* followed = owner.Raw();
    kiln::Transform* self = me.Raw();
    if (!followed || !self) return;
    self->SetPositionAndRotation(followed->position(), followed->rotation());
}

}  // namespace hbr::Misc
