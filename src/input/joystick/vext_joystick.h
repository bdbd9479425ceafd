#pragma once
// The on-screen movement stick. Its own rectangle is the base (`ground`), which a finger presses; the
// `thumb` image is dragged within a radius of the base's centre, and once a frame (late, as a touch
// control) the thumb's offset over the radius feeds the two axes, whose values the stick reports through
// `onMove` while either is off rest. A Static stick is always shown and its base jumps under the finger
// on a press; a Dynamic one stays hidden until a touch begins over its area, then appears there.
//
// Offsets are in the root canvas scaler's reference units: a drag of one screen pixel moves the thumb by
// the mean of reference width over screen width and reference height over screen height.

#include <cstdint>

#include "addons/touch/touch_control.h"
#include "input/joystick/vext_axis.h"
#include "kiln/ui/event_system.h"
#include "services/delegate.h"

namespace kiln::ui {
class CanvasScaler;
}

namespace hbr {

/// A callback without arguments.
using StartEndHandle = Delegate<>;
/// A callback with the two axis values.
using MoveHandle = Delegate<kiln::Vector2>;

class VextJoystick : public addons::TouchControl,
                     public kiln::ui::IPointerEnterHandler,
                     public kiln::ui::IPointerDownHandler,
                     public kiln::ui::IBeginDragHandler,
                     public kiln::ui::IDragHandler,
                     public kiln::ui::IPointerUpHandler {
public:
    enum class JoystickType : std::int32_t { Dynamic = 0, Static = 1 };
    enum class RadiusBase : std::int32_t { Width = 0, Height = 1 };
    enum class JoystickArea : std::int32_t {
        UserDefined = 0,
        FullScreen = 1,
        Left = 2,
        Right = 3,
        Top = 4,
        Bottom = 5,
        TopLeft = 6,
        TopRight = 7,
        BottomLeft = 8,
        BottomRight = 9,
    };

    static void Describe(kiln::TypeBuilder<VextJoystick>& type);

    StartEndHandle onMoveStart;   ///< The axes left rest.
    MoveHandle onMove;            ///< Every frame while an axis value is not 0: (x value, y value).
    StartEndHandle onTouchStart;  ///< A press.
    StartEndHandle onTouchUp;     ///< A release (also when the stick is disabled).

    JoystickType joystickType = JoystickType::Static;
    bool allowJoystickOverTouchPad = false;
    RadiusBase radiusBase = RadiusBase::Width;
    VextAxis axisX{"Horizontal"};
    VextAxis axisY{"Vertical"};
    kiln::Ref<kiln::RectTransform> thumb;
    JoystickArea joystickArea = JoystickArea::FullScreen;
    kiln::Ref<kiln::RectTransform> userArea;  ///< The area of a UserDefined stick.
    std::int32_t radius = 0;  ///< Reference units; 0 or less: half the base's width or height.

    kiln::Vector2 thumbPosition{0};  ///< The thumb's offset from the base's centre.
    bool isDynamicActif = false;     ///< A Dynamic stick has taken the pointer.
    kiln::Vector2 maxPoint{0};       ///< Upper corner of the range the base may be moved in.

    /// Moves the base under a screen point, kept so that the "Image" child stays inside 0 to maxPoint;
    /// the thumb goes back to the centre.
    void SetScreenPos(kiln::Vector2 pos);
    /// Releases the stick while it is being dragged.
    void ReSet();
    /// `radius` when above 0, else half the base's width or height (by radiusBase); never below 0.
    float GetRadius() const;
    static int GetTouchCount();
    static bool StartTouch() { return false; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnPointerEnter(kiln::ui::PointerEventData& data) override;
    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnBeginDrag(kiln::ui::PointerEventData& data) override;
    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;
    void UpdateControlState() override;
    void OnVisibilityChanged() override;
    void OnActivatedChanged() override;

private:
    /// Moves the thumb towards a screen point, within the radius.
    void ProcessDrag(kiln::Vector2 screenPos);
    /// Everything a release does; raises onTouchUp last.
    void PointerUp();
    /// Shows a hidden Dynamic stick under a touch that began this frame over its area.
    void ShowUnderNewTouch();
    bool InArea(kiln::Vector2 screenPoint, kiln::Vector2& canvasPoint) const;
    void UpdateState(VextAxis& axis, float oldValue, bool horizontal) const;
    kiln::Camera* CanvasCamera() const;
    const kiln::RectTransform* CanvasRect() const;

    kiln::Vector2 tmpAxis{0};     ///< This frame's thumb offset over the radius.
    kiln::Vector2 OldTmpAxis{0};  ///< Last frame's axis values.
    kiln::RectTransform* ground = nullptr;
    kiln::Vector2 bornPos{0};  ///< The base's anchored position on waking.
    kiln::Ref<kiln::ui::CanvasScaler> canvasScaler;
    kiln::Ref<kiln::RectTransform> img;  ///< The child "Image".
};

}  // namespace hbr
