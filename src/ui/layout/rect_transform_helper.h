#pragma once
// Changing the margins, pivot and anchors of UI rectangles, the "smart" forms keeping the rectangle
// where it is on screen; and fitting a rectangle to its children. Axis 0 is x, 1 is y; any other axis
// throws std::invalid_argument. Main thread only.

#include <cstdint>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/math/math.h"

namespace hbr::RectTransformHelper {

enum class MARGIN : std::int32_t { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

/// TOP sets the upper offset's y to -value and BOTTOM the lower offset's y to value, insetting those
/// edges. LEFT sets the upper offset's x to value and RIGHT the lower offset's x to -value: each moves
/// the edge opposite its name outward. Any other type is logged as a warning and changes nothing.
void SetMargin(kiln::RectTransform& rect, std::int32_t marginType, float value);

/// Sets the pivot's x, then its y, measured in the parent's space.
void SetPivotSmart(kiln::RectTransform& rect, kiln::Vector2 pivot, bool smart);
/// Sets one component of the pivot; with `smart` the rectangle is moved back so that its reference
/// corner (in the parent's space, or in the world without `parentSpace`) stays where it was.
void SetPivotSmart(kiln::RectTransform& rect, float value, int axis, bool smart, bool parentSpace);

/// Sets both anchors, keeping the rectangle in place: per axis the minimum first when the new maximum
/// lies below the current minimum, else the maximum first, so that they never cross.
void SetAnchorSmart(kiln::RectTransform& rect, kiln::Vector2 anchorMin, kiln::Vector2 anchorMax);
/// Sets the maximum (isMax) or minimum anchor's x, then its y.
void SetAnchorSmart(kiln::RectTransform& rect, float valueX, float valueY, bool isMax, bool smart);
/// Sets one component of the maximum or minimum anchor, clamped to 0..1 and kept from crossing the
/// other anchor. With `smart`, and a UI rectangle as parent, the offsets change so that the rectangle
/// stays where it is; under a screen-space canvas the change is snapped to whole units.
void SetAnchorSmart(kiln::RectTransform& rect, float value, int axis, bool isMax, bool smart);

/// The rectangle's lower-left corner: from its world corners (in the parent's space when there is a
/// parent) with `worldSpace`, else its rect's minimum plus its local position.
kiln::Vector3 GetRectReferenceCorner(const kiln::RectTransform& gui, bool worldSpace);
/// Whether the rectangle lies under a canvas that is not in world space.
bool ShouldDoIntSnapping(const kiln::RectTransform& rect);
/// floor(value + 0.5).
float Round(float value);

/// (0, 0, preferred width, preferred height), as the layout elements on the rectangle's object ask.
kiln::Rect GetPreferredSize(const kiln::RectTransform& rect);
/// Sizes the object's rectangle to reach the right and bottom of its active direct children: the
/// largest anchored x + width and height - anchored y, each at least 0. Children without a rectangle
/// are passed over; an object without a rectangle is left as it is.
void RecalculateSize(kiln::Sceno& object);

}  // namespace hbr::RectTransformHelper
