#pragma once
// A half-line: a point and a unit direction.

#include <glm/geometric.hpp>

#include "kiln/math/math.h"

namespace kiln {

struct Ray {
    Ray() = default;
    /// The direction is normalised (a zero direction stays zero).
    Ray(Vector3 origin, Vector3 direction) : origin(origin) {
        const float length = glm::length(direction);
        this->direction = length > 0 ? direction / length : direction;
    }
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace kiln
