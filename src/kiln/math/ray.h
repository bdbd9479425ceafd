#pragma once
// A half-line: an origin and a unit direction.

#include <glm/geometric.hpp>

#include "kiln/math/math.h"

namespace kiln {

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : origin(origin), direction(glm::normalize(direction)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace kiln
