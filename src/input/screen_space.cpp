/*
 * Wraps the UI layer's conversions between screen points and rectangles, checking for finite
 * coordinates before a point goes in and, for local points, after it comes out.
 */
#include "input/screen_space.h"

#include <cmath>

#include "kiln/ui/canvas.h"
#include "kiln/ui/rect_transform_utility.h"

namespace hbr::screen_space {
namespace {

bool Finite(kiln::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

kiln::Camera* CameraOf(const kiln::ui::Canvas* canvas) {
    return canvas ? canvas->EventCamera() : nullptr;
}

bool ToLocalPoint(const kiln::RectTransform& rect, kiln::Vector2 screenPoint, const kiln::Camera* camera,
                  kiln::Vector2& local) {
    // The result is built in a temporary, so a refused conversion leaves the caller's value as it
    // was.
    kiln::Vector2 found;
    if (!Finite(screenPoint) ||
        !kiln::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera,
                                                                            found) ||
        !Finite(found))
        return false;
    local = found;
    return true;
}

kiln::Vector2 FromWorld(const kiln::Camera* camera, kiln::Vector3 world) {
    return kiln::ui::RectTransformUtility::WorldToScreenPoint(camera, world);
}

bool Contains(const kiln::RectTransform& rect, kiln::Vector2 screenPoint, const kiln::Camera* camera) {
    return Finite(screenPoint) &&
           kiln::ui::RectTransformUtility::RectangleContainsScreenPoint(rect, screenPoint, camera);
}

kiln::Vector2 Normalised(kiln::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // (3, 4) has length 5 and gives (0.6, 0.8). Lengths up to 0.00001 give zero instead of a
    // direction made of rounding noise, and so do components so large that their squares overflow.
    return length > 1e-5f && std::isfinite(length) ? v / length : kiln::Vector2(0);
}

kiln::Vector3 Normalised(kiln::Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f && std::isfinite(length) ? v / length : kiln::Vector3(0);
}

}  // namespace hbr::screen_space
