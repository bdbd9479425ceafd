#pragma once
// Random draws for scene behaviours that need no reproducible sequence. Main thread only.

#include <cstdint>

namespace hbr::scene {

/// A float uniformly in [low, high].
float RandomRange(float low, float high);
/// An integer uniformly in [low, high); `low` when the range is empty.
std::int32_t RandomRange(std::int32_t low, std::int32_t high);

}  // namespace hbr::scene
