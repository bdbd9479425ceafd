#pragma once
// Buttons that report to the scripts. A KButton is the stock button with its click handling replaced:
// presses, releases, pointer enter and exit, clicks, and the press position at release go to the widget
// queues under listener ids, and to the button's own events. It may pass each pointer event on to what
// lies below it on screen, and shows its states through the state holders below it.
//
// Clicks are reported whether or not the button is interactable; only the state visuals show the
// disabled state. The stock click event is never raised by a click.

#include <cstdint>
#include <memory>

#include "kiln/core/type.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/graphic.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"

namespace hbr::ui {

class StateText;

class KButton : public kiln::ui::Button, public IKContainer {
public:
    using PointerEvent = KComponentEvent<KButton&, kiln::ui::PointerEventData&>;
    using ClickEvent = KComponentEvent<std::int32_t>;

    static void Describe(kiln::TypeBuilder<KButton>& type);

    // Listener ids, each issued into its own field (see KContainer): click, press, release, enter,
    // exit, and release with the press position.
    std::int32_t AddClickListener();
    std::int32_t AddClickBeginListener();
    std::int32_t AddClickEndListener();
    std::int32_t AddClickEnterListener();
    std::int32_t AddClickExitListener();
    std::int32_t AddClickEndWithPosListener();
    std::int32_t ClickEventId() const { return globalEventId; }
    void SetClickEventId(std::int32_t value) { globalEventId = value; }
    std::int32_t ClickBeginEventId() const { return globalClickBeginEventId; }
    std::int32_t ClickEndEventId() const { return globalClickEndEventId; }
    std::int32_t ClickEnterEventId() const { return globalClickEnterEventId; }
    std::int32_t ClickExitEventId() const { return globalClickExitEventId; }
    std::int32_t ClickPosEventId() const { return globalClickEndEventWithPosId; }
    /// Sets all six ids to 0.
    void CleanUpAllListener();

    /// Whether each pointer event also goes to what lies below the button.
    bool PassEvent() const { return passPointEvent; }
    void SetPassEvent(bool value) { passPointEvent = value; }

    /// The pressure of the touch at index pointId now; 0 when there is no such touch.
    float Pressure() const;
    float MaximumPossiblePressure() const;
    /// The state text of the first direct child that carries one, or null.
    StateText* Label() const;

    PointerEvent& onPointerUp() { return PointerEvent::GetEvent(_onPointerUp); }
    PointerEvent& onPointerDown() { return PointerEvent::GetEvent(_onPointerDown); }
    PointerEvent& onPointerEnter() { return PointerEvent::GetEvent(_onPointerEnter); }
    PointerEvent& onPointerExit() { return PointerEvent::GetEvent(_onPointerExit); }
    /// Raised with the click id on every click.
    ClickEvent& onClick() { return ClickEvent::GetEvent(_onClick); }
    // The events as shared handles, made on first use.
    const std::shared_ptr<PointerEvent>& onPointerUpHandle();
    const std::shared_ptr<PointerEvent>& onPointerDownHandle();
    const std::shared_ptr<PointerEvent>& onPointerEnterHandle();
    const std::shared_ptr<PointerEvent>& onPointerExitHandle();
    const std::shared_ptr<ClickEvent>& onClickHandle();

    /// Set to 0 by a pointer event whose pointer is no current touch; the pressure properties do not
    /// read them.
    float pressure = 0;
    float maximumPossiblePressure = 0;
    /// The pointer of the last press, enter or click that was a current touch.
    std::int32_t pointId = 0;

    // The handlers; the scripts may call them with a pointer event of their own.
    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;
    void OnPointerEnter(kiln::ui::PointerEventData& data) override;
    void OnPointerExit(kiln::ui::PointerEventData& data) override;
    void OnPointerClick(kiln::ui::PointerEventData& data) override;

protected:
    void DoStateTransition(SelectionState state, bool instant) override;
    kiln::Sceno& ContainerSceno() const override { return sceno(); }

private:
    friend class KContainer;
    enum class Pass { Down, Up, Enter, Exit, Submit, Click };
    /// Raises the event, queues the id (and the press position under `positionId`) and passes the event
    /// on; false when a listener destroyed the button.
    bool Report(const std::shared_ptr<PointerEvent>& event, std::int32_t id, kiln::ui::PointerEventData& data,
                Pass kind, std::int32_t positionId = 0);
    /// Gives the event to the first thing under the pointer that is not this button.
    void PassPointEvent(kiln::ui::PointerEventData& data, Pass kind);
    void PointerBookkeeping(const kiln::ui::PointerEventData& data);

    std::shared_ptr<PointerEvent> _onPointerUp, _onPointerDown, _onPointerEnter, _onPointerExit;
    std::shared_ptr<ClickEvent> _onClick;
    std::int32_t globalEventId = 0;
    std::int32_t globalClickBeginEventId = 0;
    std::int32_t globalClickEndEventId = 0;
    std::int32_t globalClickEnterEventId = 0;
    std::int32_t globalClickExitEventId = 0;
    std::int32_t globalClickEndEventWithPosId = 0;
    bool passPointEvent = false;
};

/// A button that shrinks to 0.9 of its scale over 0.1 s of game time while pressed, and grows back
/// when released.
class KShrinkableButton : public KButton {
public:
    static void Describe(kiln::TypeBuilder<KShrinkableButton>& type);

    static constexpr float MAX_SCALE = 1;
    static constexpr float MIN_SCALE = 0.9f;
    static constexpr int ZOOM_OUT = -1;
    static constexpr int ZOOM_IN = 1;
    /// Seconds a shrink or a growth takes.
    static constexpr float _duration = 0.1f;

    void ZoomOut() { Shrink(ZOOM_OUT); }
    void ZoomIn() { Shrink(ZOOM_IN); }
    void ShrinkEnabled(bool var) { shrink_enabled = var; }
    void ClearTransformRecord() { Clear(); }
    void ResetTransformRecord() {}

    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;

    float _targetScale = 1;
    bool shrink_enabled = true;

protected:
    void OnDisable() override;

private:
    void Shrink(int direction);
    /// Forgets the tween; after a growth the button is back at its first scale, and idle.
    void ClearTween();
    /// Stops the tween and puts the first scale back.
    void Clear();
    static kiln::Routine Tween(kiln::Ref<KShrinkableButton> button);
    void SetScale(float scale);

    kiln::RoutineId _tween = 0;
    int _direction = 0;
    float _startScale = 1;
    float _initScale = 1;
};

/// An invisible graphic that only makes its rect hittable.
class KButtonHitArea : public kiln::ui::Graphic {
public:
    static void Describe(kiln::TypeBuilder<KButtonHitArea>& type);

protected:
    void OnPopulateMesh(kiln::ui::VertexHelper& helper) override;
};

/// A stock button that gets a hit area when its object has no graphic.
class KDummyButton : public kiln::ui::Button {
public:
    static void Describe(kiln::TypeBuilder<KDummyButton>& type);

protected:
    void Awake() override;
};

}  // namespace hbr::ui
