#pragma once
// Sliders: a value between a minimum and a maximum, set by pressing or dragging along the slider and
// shown by a fill rectangle that grows with it and a handle that moves with it.

#include "kiln/core/type.h"
#include "kiln/ui/controls/selectable.h"
#include "kiln/ui/ui_event.h"

namespace kiln {
class RectTransform;
}

namespace kiln::ui {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    using ValueEvent = Event<float>;
    /// Where the minimum lies: the value grows towards the other side.
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    static void Describe(TypeBuilder<Slider>& type);

    /// The rectangle that fills up to the value, anchored across its parent (the fill area).
    RectTransform* fillRect() const;
    void SetFillRect(RectTransform* value);
    /// The rectangle placed at the value, anchored in its parent (the handle's sliding area).
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* value);

    Direction direction() const { return directionValue; }
    void SetDirection(Direction value);
    float minValue() const { return minimum; }
    void SetMinValue(float value);
    float maxValue() const { return maximum; }
    void SetMaxValue(float value);
    /// Values are rounded to whole numbers.
    bool wholeNumbers() const { return whole; }
    void SetWholeNumbers(bool value);

    /// Always between the minimum and the maximum (either way round).
    float value() const;
    /// Raises onValueChanged when the value changes.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    /// The value as a fraction from the minimum (0) to the maximum (1); 0 when they are equal.
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    ValueEvent onValueChanged;

    /// A press on the handle holds it where it was taken; a press elsewhere moves the value there.
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    /// A press on a slider drags from the first movement.
    void OnInitializePotentialDrag(PointerEventData& data) override;

    /// Places the fill and the handle for the value (after their rectangles changed, say).
    void UpdateVisuals();

protected:
    void OnEnable() override;

private:
    int axis() const {
        return directionValue == Direction::LeftToRight || directionValue == Direction::RightToLeft ? 0 : 1;
    }
    bool reverse() const {
        return directionValue == Direction::RightToLeft || directionValue == Direction::TopToBottom;
    }
    float Clamped(float input) const;
    void Set(float input, bool sendCallback);
    bool MayDrag(const PointerEventData& data) const;
    void UpdateDrag(const PointerEventData& data, const Camera* camera);

    Ref<RectTransform> fill;
    Ref<RectTransform> handle;
    Direction directionValue = Direction::LeftToRight;
    float minimum = 0;
    float maximum = 1;
    bool whole = false;
    float current = 0;
    Vector2 offset{0};  ///< Where the handle was taken, from its centre.
};

}  // namespace kiln::ui
