/*
 * Applies a holder's size, scale and rotation as image fill amounts or as rect values.
 * FilledImageOperator takes its reference size and fill method once, at wake-up, and then answers
 * Size and Scale from what was last set. RectTransformOperator stores nothing: it reads the
 * object's own transform and writes to each active rect. FilledImageOperator::Align works from the
 * scale that SetScale stored, so SetScale has to come first.
 */
#include "ui/state/state_operators.h"

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "ui/widget/component_utility.h"

namespace hbr::ui {
namespace {

using FillMethod = kiln::ui::Image::FillMethod;

}  // namespace

void FilledImageOperator::Describe(kiln::TypeBuilder<FilledImageOperator>&) {}

void FilledImageOperator::Awake() {
    if (kiln::RectTransform* rect = sceno().rectTransform()) {
        const kiln::Rect own = rect->rect();
        _originalSize = {own.width, own.height};
    }
    // Until the first SetSize the full size is reported.
    _size = _originalSize;
    // The first active image stands for all of them. Without one the method stays Radial360, and
    // Fill does nothing.
    if (const auto* image = KComponentUtility::FirstActive<kiln::ui::Image>(sceno())) {
        _fillMethod = image->fillMethod();
        _slicedFilled = image->slicedFilled();
    }
}

template <class Apply>
void FilledImageOperator::EachImage(Apply&& apply) {
    KComponentUtility::EachActive<kiln::ui::Image>(sceno(), apply);
}

// One amount goes to every active image, picked by the method noted at wake-up: with (0.3, 0.8) a
// vertical fill gets 0.8 and a horizontal one 0.3.
void FilledImageOperator::Fill(float horizontal, float vertical) {
    if (_fillMethod != FillMethod::Horizontal && _fillMethod != FillMethod::Vertical) return;
    const float amount = _fillMethod == FillMethod::Vertical ? vertical : horizontal;
    EachImage([&](kiln::ui::Image& image) { image.SetFillAmount(amount); });
}

void FilledImageOperator::SetSize(kiln::Vector2 value) {
    _size = value;
    // With an original size of 200 by 40, a size of 50 by 40 fills a horizontal image to 0.25. The
    // stored scale is not changed.
    Fill(value.x / _originalSize.x, value.y / _originalSize.y);
}

void FilledImageOperator::SetScale(kiln::Vector3 value) {
    _scale = value;
    Fill(value.x, value.y);
}

void FilledImageOperator::SetSlicedFilled(bool value) {
    if (value == _slicedFilled) return;
    _slicedFilled = value;
    if (auto* image = KComponentUtility::FirstActive<kiln::ui::Image>(sceno())) image->SetSlicedFilled(value);
}

void FilledImageOperator::Align() {
    EachImage([&](kiln::ui::Image& image) {
        kiln::RectTransform& rect = image.rectTransform();
        // Starts from the present position so that the axis not being aligned keeps its value.
        // Here each image's own method and origin decide, not the noted method.
        kiln::Vector2 at = rect.anchoredPosition();
        // The offset is absolute, so repeated calls do not add up: width 200 at scale 0.25 gives x
        // = -150.
        if (image.fillMethod() == FillMethod::Horizontal && image.fillOrigin() == 1)
            at.x = -(_originalSize.x * (1 - _scale.x));
        // Height 40 at scale 0.5 gives y = 20.
        if (image.fillMethod() == FillMethod::Vertical && image.fillOrigin() == 0)
            at.y = _originalSize.y * (1 - _scale.y);
        rect.SetAnchoredPosition(at);
    });
}

void RectTransformOperator::Describe(kiln::TypeBuilder<RectTransformOperator>&) {}

template <class Apply>
void RectTransformOperator::EachRect(Apply&& apply) {
    KComponentUtility::EachActive<kiln::RectTransform>(sceno(), apply);
}

kiln::Vector2 RectTransformOperator::Size() const {
    const kiln::RectTransform* rect = sceno().rectTransform();
    if (!rect) return kiln::Vector2(0);
    const kiln::Rect own = rect->rect();
    return {own.width, own.height};
}

void RectTransformOperator::SetSize(kiln::Vector2 value) {
    // Each rect gets the same absolute size, whatever its size was relative to its parent.
    EachRect([&](kiln::RectTransform& rect) {
        rect.SetSizeWithCurrentAnchors(kiln::RectTransform::Axis::Horizontal, value.x);
        rect.SetSizeWithCurrentAnchors(kiln::RectTransform::Axis::Vertical, value.y);
    });
}

kiln::Vector3 RectTransformOperator::Scale() const {
    return transform().localScale();
}

void RectTransformOperator::SetScale(kiln::Vector3 value) {
    // Local scales multiply down the hierarchy: 0.5 on a rect and on its child shows the child at
    // 0.25.
    EachRect([&](kiln::RectTransform& rect) { rect.SetLocalScale(value); });
}

float RectTransformOperator::RotationZ() const {
    return transform().localEulerAngles().z;
}

void RectTransformOperator::SetRotationZ(float value) {
    // Writes all three angles, so any tilt about x or y is reset to 0.
    EachRect([&](kiln::RectTransform& rect) { rect.SetLocalEulerAngles({0, 0, value}); });
}

}  // namespace hbr::ui
