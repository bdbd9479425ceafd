/*
 * Converts between screen points and UI rectangles, and mirrors or swaps layouts. Hit tests run as
 * a chain: a screen point becomes a ray, the ray meets the rectangle's plane, the hit moves into
 * local space and is compared with the rectangle's edges, and a failure at any step ends the chain
 * with false. Pixel snapping goes the other way, from local space to the screen and back. No state
 * is kept between calls.
 */
#include "kiln/ui/rect_transform_utility.h"

#include <cmath>
#include <stdexcept>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"

namespace kiln::ui {
namespace {

/// Where an overlay's rays start: in front of everything on the screen.
constexpr float overlayRayStart = 100;

/// The camera through which a canvas's points reach the screen: null for an overlay.
const Camera* ScreenCamera(const Canvas& canvas) {
    return canvas.EventCamera();
}

// Both adjusting methods pass their canvas here unchecked, and PixelAdjustPoint dereferences it
// after a true result, so the null test has to come first.
bool SnapsToPixels(const Canvas* canvas) {
    return canvas && canvas->pixelPerfect && canvas->renderMode() != RenderMode::WorldSpace &&
           canvas->scaleFactor() != 0;
}

Vector3 ToScreen(const Camera* camera, Vector3 world) {
    return camera ? camera->WorldToScreenPoint(world) : world;
}

Vector3 FromScreen(const Camera* camera, Vector3 screen) {
    return camera ? camera->ScreenToWorldPoint(screen) : screen;
}

/// The world point moved onto the nearest whole pixel of the screen, at the same depth.
Vector3 Snapped(const Camera* camera, Vector3 world) {
    Vector3 screen = ToScreen(camera, world);
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. With a null camera (10.4,
    // 20.6, 5) becomes (10, 21, 5).
    screen.x = std::round(screen.x);
    screen.y = std::round(screen.y);
    return FromScreen(camera, screen);
}

void Collect(const Transform& transform, const Matrix4x4& toRoot, Bounds& bounds, bool& any) {
    if (const auto* rect = dynamic_cast<const RectTransform*>(&transform)) {
        Vector3 corners[4];
        rect->GetWorldCorners(corners);
        for (const Vector3& corner : corners) {
            const Vector3 local = math::MultiplyPoint(toRoot, corner);
            // The first corner replaces the box instead of growing it. Otherwise the default box
            // would count as content, and a rectangle far from the root's origin would get bounds
            // that reach back to it.
            if (any) {
                bounds.Encapsulate(local);
            } else {
                bounds = Bounds{local, Vector3(0)};
                any = true;
            }
        }
    }
    // Children are visited even when this transform is not a rectangle, so rectangles below plain
    // transforms are found too.
    for (const Transform* child : transform.Children()) Collect(*child, toRoot, bounds, any);
}

Vector2 Transposed(Vector2 v) {
    return {v.y, v.x};
}

}  // namespace

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screenPoint) {
    if (camera) return camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    return Ray({screenPoint.x, screenPoint.y, -overlayRayStart}, {0, 0, 1});
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    return Vector2(ToScreen(camera, worldPoint));
}

// Solves for the distance along the ray at which it crosses the plane through the rectangle's
// position. With a null camera, point (30, 40) and an unrotated rectangle at z 0, the ray starts
// at z -100, the distance is 100 and the hit is (30, 40, 0). On failure the output is zero.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
    worldPoint = Vector3(0);
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    const Vector3 normal = rect.rotation() * Vector3(0, 0, 1);
    const float facing = glm::dot(ray.direction, normal);
    // The absolute value lets the plane be hit from the front or the back. Written as a negated
    // comparison, the test also rejects NaN, as does the distance test below.
    if (!(std::abs(facing) > 1e-6f)) return false;
    const float distance = glm::dot(rect.position() - ray.origin, normal) / facing;
    if (!(distance >= 0)) return false;
    worldPoint = ray.origin + ray.direction * distance;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
    localPoint = Vector2(0);
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    localPoint = Vector2(rect.InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    const Rect area = rect.rect();
    // Points on the edges count as inside, so two rectangles that share an edge both contain a
    // point on it.
    return local.x >= area.xMin() && local.x <= area.xMax() && local.y >= area.yMin() &&
           local.y <= area.yMax();
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, const Transform& element,
                                               const Canvas* canvas) {
    if (!SnapsToPixels(canvas)) return point;
    const Vector3 world = element.TransformPoint({point.x, point.y, 0});
    return Vector2(element.InverseTransformPoint(Snapped(ScreenCamera(*canvas), world)));
}

Rect RectTransformUtility::PixelAdjustRect(const RectTransform& rect, const Canvas* canvas) {
    const Rect area = rect.rect();
    if (!SnapsToPixels(canvas)) return area;
    const Vector2 low = PixelAdjustPoint({area.xMin(), area.yMin()}, rect, canvas);
    const Vector2 high = PixelAdjustPoint({area.xMax(), area.yMax()}, rect, canvas);
    // The size comes from the two snapped corners, so it can change: in an overlay at scale 1,
    // edges at 10.4 and 20.6 go to 10 and 21, and the width grows from 10.2 to 11.
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform& root,
                                                                  const Transform& child) {
    Bounds bounds;
    bool any = false;
    Collect(child, root.worldToLocalMatrix(), bounds, any);
    return bounds;
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning,
                                            bool recursive) {
    // Checked before anything is changed, since the axis is used as an index below.
    if (axis != 0 && axis != 1)
        throw std::out_of_range("the axis is 0 (x) or 1 (y), not " + std::to_string(axis));
    // Children are flipped in full even when this rectangle keeps its position. A child that is
    // not a rectangle is skipped together with everything below it, unlike in Collect.
    if (recursive)
        for (Transform* child : rect.Children())
            if (auto* childRect = dynamic_cast<RectTransform*>(child))
                FlipLayoutOnAxis(*childRect, axis, false, true);
    Vector2 pivot = rect.pivot();
    pivot[axis] = 1 - pivot[axis];
    rect.SetPivot(pivot);
    if (keepPositioning) return;
    // The position is read before the anchors are set and written after them, so the result does
    // not depend on what the anchor setters do to it.
    Vector2 position = rect.anchoredPosition();
    position[axis] = -position[axis];
    Vector2 low = rect.anchorMin(), high = rect.anchorMax();
    // Both ends mirror and trade places, which keeps the minimum below the maximum: 0.1 and 0.4
    // become 0.6 and 0.9. The old minimum is saved because the next line overwrites it.
    const float oldLow = low[axis];
    low[axis] = 1 - high[axis];
    high[axis] = 1 - oldLow;
    rect.SetAnchorMin(low);
    rect.SetAnchorMax(high);
    rect.SetAnchoredPosition(position);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive) {
    if (recursive)
        for (Transform* child : rect.Children())
            if (auto* childRect = dynamic_cast<RectTransform*>(child))
                FlipLayoutAxes(*childRect, false, true);
    rect.SetPivot(Transposed(rect.pivot()));
    // The size is swapped even with `keepPositioning`: 100 by 30 becomes 30 by 100.
    rect.SetSizeDelta(Transposed(rect.sizeDelta()));
    if (keepPositioning) return;
    rect.SetAnchorMin(Transposed(rect.anchorMin()));
    rect.SetAnchorMax(Transposed(rect.anchorMax()));
    rect.SetAnchoredPosition(Transposed(rect.anchoredPosition()));
}

}  // namespace kiln::ui
