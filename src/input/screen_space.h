#pragma once
// Screen points and UI rectangles, as the on-screen sticks place themselves: the UI layer's conversions,
// refusing points that are not numbers so that none reaches a stick's place. Screen points are pixels
// from the bottom-left corner; the camera is the one that sees the canvas, null for an overlay canvas.

#include "kiln/math/math.h"

namespace kiln {
class Camera;
class RectTransform;
namespace ui {
class Canvas;
}
}  // namespace kiln

namespace hbr::screen_space {

/// The camera through which a canvas maps onto the screen: none for an overlay (or no canvas).
kiln::Camera* CameraOf(const kiln::ui::Canvas* canvas);

/// Where the ray through `screenPoint` meets the rectangle's plane, in the rectangle's own space (its
/// pivot at the origin). False, leaving `local` alone, for a point that is not a number, a ray along the
/// plane or one that meets it behind the camera.
bool ToLocalPoint(const kiln::RectTransform& rect, kiln::Vector2 screenPoint, const kiln::Camera* camera,
                  kiln::Vector2& local);

/// The screen point of a world point.
kiln::Vector2 FromWorld(const kiln::Camera* camera, kiln::Vector3 world);

/// Whether the screen point lies inside the rectangle.
bool Contains(const kiln::RectTransform& rect, kiln::Vector2 screenPoint, const kiln::Camera* camera);

/// `v` scaled to length 1; the zero vector (and one that is not a number) stays zero.
kiln::Vector2 Normalised(kiln::Vector2 v);
kiln::Vector3 Normalised(kiln::Vector3 v);

}  // namespace hbr::screen_space
