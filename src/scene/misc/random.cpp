/*
 * Both draws share one Mersenne Twister engine, seeded from std::random_device when first needed.
 */
#include "scene/misc/random.h"

#include <random>

namespace hbr::scene {
namespace {

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

float RandomRange(float low, float high) {
    // Negated so that a NaN bound also yields `low`.
    if (!(high > low)) return low;
    return std::uniform_real_distribution<float>(low, high)(Engine());
}

std::int32_t RandomRange(std::int32_t low, std::int32_t high) {
    if (high <= low) return low;
    // The distribution includes its upper bound: (0, 3) draws 0, 1 or 2.
    return std::uniform_int_distribution<std::int32_t>(low, high - 1)(Engine());
}

}  // namespace hbr::scene
