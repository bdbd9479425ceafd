#pragma once
// Sliders that report to the scripts and draw their fill through a state image: value changes, presses
// and releases go to the widget queues under listener ids.

#include <cstdint>
#include <memory>

#include "kiln/core/type.h"
#include "kiln/ui/controls/slider.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"

namespace hbr::ui {

class StateImage;

class KSlider : public kiln::ui::Slider, public IKContainer {
public:
    using ValueEvent = KComponentEvent<std::int32_t, float>;

    static void Describe(kiln::TypeBuilder<KSlider>& type);

    std::int32_t AddChangeListener() { return globalEventId = KContainer::NewListenerId(); }
    std::int32_t AddPointerDownListener() { return globalDownEventId = KContainer::NewListenerId(); }
    std::int32_t AddPointerUpListener() { return globalUpEventId = KContainer::NewListenerId(); }
    std::int32_t ChangeEventId() const { return globalEventId; }

    bool SlicedFilled() const { return _slicedFilled; }
    /// With a fill image: fills it whole and switches its sliced fill; the value shows again at the
    /// next change or enable.
    void SetSlicedFilled(bool value);

    /// For listeners of the system's or the scripts'; the slider itself never raises it.
    ValueEvent& onValueChanged() { return ValueEvent::GetEvent(_onValueChanged); }
    const std::shared_ptr<ValueEvent>& onValueChangedHandle();

    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void DoStateTransition(SelectionState state, bool instant) override;
    kiln::Sceno& ContainerSceno() const override { return sceno(); }

private:
    void DrawFill(float v);
    void OnStockValueChanged(float v);

    kiln::Ref<StateImage> _fillImage;
    kiln::Ref<kiln::RectTransform> _fillImageRect;
    std::int32_t globalEventId = 0;
    std::int32_t globalDownEventId = 0;
    std::int32_t globalUpEventId = 0;
    bool _slicedFilled = false;
    std::shared_ptr<ValueEvent> _onValueChanged;
};

}  // namespace hbr::ui
