#include "ui/register_types.h"

#include "kiln/core/type.h"
#include "kiln/ui/ui_behaviour.h"
#include "ui/effects/underline.h"
#include "ui/follow/ui_follow_mgr.h"
#include "ui/label/label.h"
#include "ui/layout/scroll_ctrl.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/pointer_handles.h"
#include "ui/pointer/scroll_behaviours.h"
#include "ui/pointer/ui_drag_handle.h"
#include "ui/screen/clip_mask.h"
#include "ui/screen/screen_adaptors.h"
#include "ui/widget/collect_clk.h"
#include "ui/widget/container.h"

namespace hbr {

void RegisterUiTypes() {
    kiln::Types::Register<LongTap, kiln::Behaviour>();
    kiln::Types::Register<UIDragHandle, kiln::ScriptComponent>();
    kiln::Types::Register<PointerDownHandle, kiln::ScriptComponent>();
    kiln::Types::Register<PointerUpHandle, kiln::ScriptComponent>();
    kiln::Types::Register<DragEventR5::DragEvent, kiln::ScriptComponent>();
    kiln::Types::Register<AllowScroll, kiln::ScriptComponent>();
    kiln::Types::Register<ScrollText, kiln::ScriptComponent>();
    kiln::Types::Register<UIFollowMgr, kiln::ScriptComponent>();
    kiln::Types::Register<ScrollGridCtrl, kiln::ScriptComponent>();
    kiln::Types::Register<HorScrollCtrl, ScrollGridCtrl>();
    kiln::Types::Register<VerScrollCtrl, ScrollGridCtrl>();
    kiln::Types::Register<AlignToScreen, kiln::ScriptComponent>();
    kiln::Types::Register<AspectAdjuster, kiln::ScriptComponent>();
    kiln::Types::Register<UiAbnormalScreenAdaption, kiln::ScriptComponent>();
    kiln::Types::Register<TrackMouseMovement, kiln::ScriptComponent>();
    kiln::Types::Register<ChatBtnPos, kiln::ScriptComponent>();
    kiln::Types::Register<ClipMask, kiln::ui::UIBehaviour>();
    RegisterLabelTypes();
    RegisterTextEffectTypes();
    kiln::Types::Register<ui::KContainer, kiln::ui::UIBehaviour>();
    kiln::Types::Register<ui::CollectClk, kiln::ScriptComponent>();
    kiln::Types::Register<ui::AggregateClk, kiln::ScriptComponent>();
}

}  // namespace hbr
