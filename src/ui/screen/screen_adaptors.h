#pragma once
// Small components that fit UI objects to the device's screen, and the data holders that scenes carry
// for the scripts.

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

/// Scales its object once, when it starts, from a 960 x 640 screen to the device's: x by the width's
/// ratio and y by the height's; then switches itself off.
class AlignToScreen : public kiln::ScriptComponent {
public:
    static constexpr float DesignWidth = 960;
    static constexpr float DesignHeight = 640;

private:
    void Start() override;
};

/// Each time it is switched on, lets the canvas scaler on its object match the screen's width when
/// the reference resolution is wider than the screen (in aspect), else its height.
class AspectAdjuster : public kiln::ScriptComponent {
private:
    void OnEnable() override;
};

/// On devices that need UI adaption (a notch or rounded corners), insets its rectangle by the adaption
/// offsets once, when it starts.
class UiAbnormalScreenAdaption : public kiln::ScriptComponent {
private:
    void Start() override;
};

/// Carried by scenes that once tracked the pointer; it does nothing.
class TrackMouseMovement : public kiln::ScriptComponent {};

/// The chat button's positions in the city and in battle, for the scripts; it has no behaviour.
class ChatBtnPos : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ChatBtnPos>& type);

    kiln::Ref<kiln::Sceno> obj;
    kiln::Vector3 CityPos{0};
    kiln::Vector3 BattlePos{0};
};

}  // namespace hbr
