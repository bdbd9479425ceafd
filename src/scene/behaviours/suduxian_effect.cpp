/*
 * Static calls look up the one instance and act on its nodes; without an instance they do nothing,
 * and an unset node is skipped on its own.
 */
#include "scene/behaviours/suduxian_effect.h"

#include "kiln/math/math.h"

namespace hbr {

void SuduxianEffect::Describe(kiln::TypeBuilder<SuduxianEffect>& type) {
    type.Field<&SuduxianEffect::DirectionNode>("DirectionNode")
        .Field<&SuduxianEffect::UpNode>("UpNode")
        .Field<&SuduxianEffect::DownNode>("DownNode");
}

void SuduxianEffect::SetShow(bool show) {
    SuduxianEffect* effect = Instance();
    if (!effect) return;
    if (kiln::Sceno* up = effect->UpNode.Raw()) up->SetActive(show);
    if (kiln::Sceno* down = effect->DownNode.Raw()) down->SetActive(show);
}

void SuduxianEffect::SetDirection(float degrees) {
    SuduxianEffect* effect = Instance();
    if (!effect) return;
    // The rotation is set, not added: calling with 90 twice still leaves -90 degrees.
    if (kiln::Transform* node = effect->DirectionNode.Raw())
        node->SetLocalRotation(kiln::math::AngleAxis(-degrees, {0, 0, 1}));
}

}  // namespace hbr
