/*
 * Rotates objects, once by a random amount in RandomRotation and continuously in RotateThis, which
 * fixes its speed vector in Start and applies it in Update.
 */
#include "scene/behaviours/rotators.h"

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "scene/misc/random.h"

namespace hbr {

void RandomRotation::Describe(kiln::TypeBuilder<RandomRotation>& type) {
    type.Field<&RandomRotation::rotationMaxX>("rotationMaxX")
        .Field<&RandomRotation::rotationMaxY>("rotationMaxY")
        .Field<&RandomRotation::rotationMaxZ>("rotationMaxZ");
}

void RandomRotation::Start() {
    // The default maxima 0, 360 and 0 give a turn about y alone, between -360 and 360 degrees.
    const auto draw = [](float most) { return scene::RandomRange(-most, most); };
    transform().Rotate({draw(rotationMaxX), draw(rotationMaxY), draw(rotationMaxZ)});
}

void RotateThis::Describe(kiln::TypeBuilder<RotateThis>& type) {
    type.Field<&RotateThis::rotationSpeedX>("rotationSpeedX")
        .Field<&RotateThis::rotationSpeedY>("rotationSpeedY")
        .Field<&RotateThis::rotationSpeedZ>("rotationSpeedZ");
}

void RotateThis::Start() {
    rotationVec = {rotationSpeedX, rotationSpeedY, rotationSpeedZ};
}

void RotateThis::Update() {
    // Scaling by frame time keeps the speed independent of frame rate: 90 degrees a second over
    // 0.02 seconds turns 1.8 degrees.
    transform().Rotate(rotationVec * kiln::Time::deltaTime());
}

}  // namespace hbr
