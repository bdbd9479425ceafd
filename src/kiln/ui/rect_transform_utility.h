#pragma once
// Screen points against UI rectangles: hit tests, conversions between screen, world and a rectangle's
// local space, snapping to whole pixels, bounds of a subtree, and mirroring a layout.
//
// A null camera stands for an overlay canvas, whose world units are screen pixels: a screen point is the
// world point (x, y, 0), and rays run along +z from 100 units in front of the screen.

#include "kiln/math/math.h"
#include "kiln/math/ray.h"

namespace kiln {
class Camera;
class RectTransform;
class Transform;
}  // namespace kiln

namespace kiln::ui {

class Canvas;

class RectTransformUtility {
public:
    /// Whether the screen point, seen through `camera`, falls inside the rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
    /// Where the ray through the screen point meets the rectangle's plane; false when it runs along the
    /// plane or meets it behind its origin.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    /// The same point in the rectangle's local space (the pivot at the origin).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);

    /// A point in `element`'s local space moved onto the nearest whole screen pixel, when the canvas
    /// draws pixel perfect on the screen; unchanged otherwise (no canvas, world space, no scale).
    static Vector2 PixelAdjustPoint(Vector2 point, const Transform& element, const Canvas* canvas);
    /// The rectangle with its corners moved onto whole screen pixels, under the same conditions.
    static Rect PixelAdjustRect(const RectTransform& rect, const Canvas* canvas);

    /// The box, in `root`'s local space, around the corners of every rectangle in `child`'s subtree
    /// (inactive ones too); zero when there is none.
    static Bounds CalculateRelativeRectTransformBounds(const Transform& root, const Transform& child);
    static Bounds CalculateRelativeRectTransformBounds(const Transform& root) {
        return CalculateRelativeRectTransformBounds(root, root);
    }

    /// Mirrors the pivot along axis 0 (x) or 1 (y) and, unless `keepPositioning`, the anchors and the
    /// anchored position too, so the element lands on the other side of its parent; with `recursive`
    /// every rectangle below is mirrored in full.
    static void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning, bool recursive);
    /// Swaps x and y of the pivot and the size and, unless `keepPositioning`, of the anchors and the
    /// anchored position; with `recursive` every rectangle below is swapped in full.
    static void FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive);
};

}  // namespace kiln::ui
