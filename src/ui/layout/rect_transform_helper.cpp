/*
 * Edits a UI rectangle's offsets, pivot and anchors, and in the smart forms undoes the movement
 * those edits cause. The overloads that take both axes go through the single-axis ones, which do
 * the work. A smart pivot change compares the reference corner before and after and moves the
 * rectangle back by the difference. A smart anchor change works its correction out from the
 * parent's size instead, then writes the anchor, the position and the size. No state is kept
 * between calls.
 */
#include "ui/layout/rect_transform_helper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "kiln/ui/canvas.h"
#include "kiln/ui/layout_utility.h"
#include "services/log.h"

namespace hbr::RectTransformHelper {
namespace {

void CheckAxis(int axis) {
    if (axis != 0 && axis != 1)
        throw std::invalid_argument("the axis is 0 (x) or 1 (y), not " + std::to_string(axis));
}

/// The parent's size along the axis; 0 without a UI rectangle as parent.
float ParentSize(const kiln::RectTransform& rect, int axis) {
    const auto* parent = dynamic_cast<const kiln::RectTransform*>(rect.parent());
    // The cast gives null both for a missing parent and for one that is a plain transform.
    if (!parent) return 0;
    const kiln::Rect area = parent->rect();
    return axis == 0 ? area.width : area.height;
}

/// The value kept within 0..1 and from crossing the other anchor on the axis.
float KeepBetween(const kiln::RectTransform& rect, float value, int axis, bool isMax) {
    value = std::clamp(value, 0.0f, 1.0f);
    // An anchor stops at its partner instead of pushing it: a maximum of 0.2 asked for while the
    // minimum is 0.5 becomes 0.5.
    return isMax ? std::max(value, rect.anchorMin()[axis]) : std::min(value, rect.anchorMax()[axis]);
}

}  // namespace

void SetMargin(kiln::RectTransform& rect, std::int32_t marginType, float value) {
    // Screens are laid out against these edges: LEFT acts on the upper offset and RIGHT on the lower one.
    switch (static_cast<MARGIN>(marginType)) {
        case MARGIN::TOP: {
            // Each case reads the whole offset, changes one component and writes it back, so the
            // other axis keeps its value.
            kiln::Vector2 offset = rect.offsetMax();
            offset.y = -value;
            rect.SetOffsetMax(offset);
            return;
        }
        case MARGIN::BOTTOM: {
            kiln::Vector2 offset = rect.offsetMin();
            offset.y = value;
            rect.SetOffsetMin(offset);
            return;
        }
        case MARGIN::LEFT: {
            kiln::Vector2 offset = rect.offsetMax();
            offset.x = value;
            rect.SetOffsetMax(offset);
            return;
        }
        case MARGIN::RIGHT: {
            kiln::Vector2 offset = rect.offsetMin();
            offset.x = -value;
            rect.SetOffsetMin(offset);
            return;
        }
    }
    // Reached only by values outside 0 to 3, since each case returns.
    Log::KilnWarning("Invalid Margin Type\t" + std::to_string(marginType));
}

void SetPivotSmart(kiln::RectTransform& rect, kiln::Vector2 pivot, bool smart) {
    SetPivotSmart(rect, pivot.x, 0, smart, true);
    SetPivotSmart(rect, pivot.y, 1, smart, true);
}

void SetPivotSmart(kiln::RectTransform& rect, float value, int axis, bool smart, bool parentSpace) {
    CheckAxis(axis);
    const kiln::Vector3 before = GetRectReferenceCorner(rect, !parentSpace);
    kiln::Vector2 pivot = rect.pivot();
    pivot[axis] = value;
    rect.SetPivot(pivot);
    if (!smart) return;
    // With both anchors at one point and a width of 100, moving the pivot from 0 to 0.5 takes the
    // rect's xMin from 0 to -50. The corner's change is -50, so the anchored x grows by 50 and the
    // left edge is back where it was.
    const kiln::Vector3 change = GetRectReferenceCorner(rect, !parentSpace) - before;
    rect.SetAnchoredPosition(rect.anchoredPosition() - kiln::Vector2(change));
    kiln::Vector3 position = rect.position();
    position.z -= change.z;
    rect.SetPosition(position);
}

void SetAnchorSmart(kiln::RectTransform& rect, kiln::Vector2 anchorMin, kiln::Vector2 anchorMax) {
    for (int axis = 0; axis < 2; ++axis) {
        // KeepBetween would cut an anchor moved in the wrong order. Going from 0.5..0.8 to
        // 0.1..0.3, a maximum set first would stop at 0.5; with the minimum already at 0.1 it
        // reaches 0.3.
        if (anchorMax[axis] < rect.anchorMin()[axis]) {
            SetAnchorSmart(rect, anchorMin[axis], axis, false, true);
            SetAnchorSmart(rect, anchorMax[axis], axis, true, true);
        } else {
            SetAnchorSmart(rect, anchorMax[axis], axis, true, true);
            SetAnchorSmart(rect, anchorMin[axis], axis, false, true);
        }
    }
}

void SetAnchorSmart(kiln::RectTransform& rect, float valueX, float valueY, bool isMax, bool smart) {
    SetAnchorSmart(rect, valueX, 0, isMax, smart);
    SetAnchorSmart(rect, valueY, 1, isMax, smart);
}

void SetAnchorSmart(kiln::RectTransform& rect, float value, int axis, bool isMax, bool smart) {
    CheckAxis(axis);
    smart = smart && dynamic_cast<const kiln::RectTransform*>(rect.parent());
    value = KeepBetween(rect, value, axis, isMax);

    float offset = 0;
    float shift = 0;
    if (smart) {
        const float current = isMax ? rect.anchorMax()[axis] : rect.anchorMin()[axis];
        const float size = ParentSize(rect, axis);
        // In a parent 200 wide, a minimum going from 0 to 0.25 gives an offset of 50. With the
        // pivot at 0.5 the anchored position drops by 25 and the size delta grows by 50, which
        // cancels the move of the anchor.
        offset = (value - current) * size;
        // On a screen the edges stay on whole units: the anchor takes up the rounding.
        const float snap = ShouldDoIntSnapping(rect) ? std::nearbyint(offset) - offset : 0;
        // A parent of no size has nothing to snap to (and dividing by it would make the anchor NaN).
        if (size != 0) value += snap / size;
        // Removes float noise near a thousandth: 0.33304 becomes 0.333, while 0.3333 is too far
        // from one and stays.
        const float thousandths = std::round(value * 1000);
        if (std::abs(value * 1000 - thousandths) < 0.1f) value = thousandths / 1000;
        // Snapping and rounding may have carried the value past 0..1 or the other anchor, so the
        // limits are applied again.
        value = KeepBetween(rect, value, axis, isMax);
        offset += snap;
        shift = offset * (isMax ? rect.pivot()[axis] : 1 - rect.pivot()[axis]);
    }

    kiln::Vector2 anchor = isMax ? rect.anchorMax() : rect.anchorMin();
    anchor[axis] = value;
    if (isMax)
        rect.SetAnchorMax(anchor);
    else
        rect.SetAnchorMin(anchor);

    if (smart) {
        kiln::Vector2 anchored = rect.anchoredPosition();
        anchored[axis] -= shift;
        rect.SetAnchoredPosition(anchored);
        kiln::Vector2 size = rect.sizeDelta();
        size[axis] += isMax ? -offset : offset;
        rect.SetSizeDelta(size);
    }
}

kiln::Vector3 GetRectReferenceCorner(const kiln::RectTransform& gui, bool worldSpace) {
    if (worldSpace) {
        kiln::Vector3 corners[4];
        gui.GetWorldCorners(corners);
        const kiln::Transform* parent = gui.parent();
        // Brought into the parent's space so that a difference of two corners can be taken off the
        // anchored position.
        return parent ? parent->InverseTransformPoint(corners[0]) : corners[0];
    }
    const kiln::Rect area = gui.rect();
    return kiln::Vector3(area.xMin(), area.yMin(), 0) + gui.localPosition();
}

bool ShouldDoIntSnapping(const kiln::RectTransform& rect) {
    const kiln::Sceno* owner = rect.Owner();
    const kiln::ui::Canvas* canvas = owner ? owner->GetComponentInParent<kiln::ui::Canvas>() : nullptr;
    return canvas && canvas->renderMode() != kiln::ui::RenderMode::WorldSpace;
}

float Round(float value) {
    // Halves go up, so 2.5 gives 3 and -2.5 gives -2.
    return std::floor(value + 0.5f);
}

kiln::Rect GetPreferredSize(const kiln::RectTransform& rect) {
    return {0, 0, kiln::ui::LayoutUtility::GetPreferredWidth(rect),
            kiln::ui::LayoutUtility::GetPreferredHeight(rect)};
}

void RecalculateSize(kiln::Sceno& object) {
    kiln::RectTransform* rect = object.rectTransform();
    if (!rect) return;
    kiln::Vector2 size{0};
    for (const kiln::Transform* child : rect->Children()) {
        const auto* area = dynamic_cast<const kiln::RectTransform*>(child);
        if (!area || !child->Owner()->activeSelf()) continue;
        // A child at (30, -40) with a size delta of 100 by 50 asks for 130 by 90. This is its far
        // corner when its anchors meet at the parent's top left and its pivot is its own top left.
        size.x = std::max(size.x, area->anchoredPosition().x + area->sizeDelta().x);
        size.y = std::max(size.y, area->sizeDelta().y - area->anchoredPosition().y);
    }
    rect->SetSizeDelta(size);
}

}  // namespace hbr::RectTransformHelper
