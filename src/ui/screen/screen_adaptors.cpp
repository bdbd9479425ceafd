/*
 * Fits objects to the screen by reading its size, or the adaption state of HbrGlobal, at the
 * moment a component starts or is enabled. Nothing here watches for a later change of the screen.
 */
#include "ui/screen/screen_adaptors.h"

#include "kiln/core/application.h"
#include "kiln/core/transform.h"
#include "kiln/ui/canvas.h"
#include "services/global/hbr_global.h"

namespace hbr {

void AlignToScreen::Start() {
    const kiln::Vector3 scale = transform().localScale();
    // Multiplies the scale the object already has: a 1920 x 960 screen turns (1, 1) into (2, 1.5).
    transform().SetLocalScale({scale.x * static_cast<float>(kiln::Screen::width()) / DesignWidth,
                               scale.y * static_cast<float>(kiln::Screen::height()) / DesignHeight, scale.z});
    SetEnabled(false);
}

void AspectAdjuster::OnEnable() {
    auto* scaler = GetComponent<kiln::ui::CanvasScaler>();
    if (!scaler) return;
    const kiln::Vector2 reference = scaler->referenceResolution;
    const float screenAspect =
        static_cast<float>(kiln::Screen::width()) / static_cast<float>(kiln::Screen::height());
    // With a 960 x 640 reference (1.5), a 1024 x 768 screen (1.33) gives 0, width, and a 1920 x
    // 1080 one (1.78) gives 1, height.
    scaler->matchWidthOrHeight = reference.x / reference.y > screenAspect ? 0.0f : 1.0f;
}

void UiAbnormalScreenAdaption::Start() {
    if (!HbrGlobal::NeedUIAdaption()) return;
    kiln::RectTransform* rect = sceno().rectTransform();
    if (!rect) return;
    const GlobalState& settings = HbrGlobal::State();
    rect->SetOffsetMin(settings.AdaptOffsetMin);
    rect->SetOffsetMax(settings.AdaptOffsetMax);
}

void ChatBtnPos::Describe(kiln::TypeBuilder<ChatBtnPos>& type) {
    type.Field<&ChatBtnPos::obj>("obj").Field<&ChatBtnPos::CityPos>("CityPos").Field<&ChatBtnPos::BattlePos>(
        "BattlePos");
}

}  // namespace hbr
