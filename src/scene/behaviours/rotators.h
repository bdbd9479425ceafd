#pragma once
// Turning props: RandomRotation turns its object once, when it starts, by a random angle within a range
// about each of its own axes (so that copies of a prop do not all stand alike); RotateThis spins its
// object about its own axes at a steady speed.

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

class RandomRotation : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<RandomRotation>& type);

    // Degrees; each angle is drawn from minus to plus its maximum.
    float rotationMaxX = 0;
    float rotationMaxY = 360;
    float rotationMaxZ = 0;

private:
    void Start() override;
};

class RotateThis : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<RotateThis>& type);

    // Degrees a second; taken when it starts, so later changes do not alter the spin.
    float rotationSpeedX = 90;
    float rotationSpeedY = 0;
    float rotationSpeedZ = 0;
    kiln::Vector3 rotationVec{0};

private:
    void Start() override;
    void Update() override;
};

}  // namespace hbr
