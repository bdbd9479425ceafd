/*
 * Registers the UI component types with kiln::Types in a single pass. Each Register call names a
 * type and the base it is filed under, which is either an engine type or one of the types listed
 * here. In the second case the base has its own call earlier in the function, so the sequence runs
 * from base to derived across the groups. Keep that order when adding or moving a type.
 */
#include "ui/register_types.h"

#include "kiln/core/type.h"
#include "kiln/ui/ui_behaviour.h"
#include "ui/controls/k_button.h"
#include "ui/controls/k_input_field.h"
#include "ui/controls/k_particle.h"
#include "ui/controls/k_progress_bar.h"
#include "ui/controls/k_slider.h"
#include "ui/controls/k_toggle.h"
#include "ui/effects/underline.h"
#include "ui/follow/ui_follow_mgr.h"
#include "ui/label/label.h"
#include "ui/layout/scroll_ctrl.h"
#include "ui/list/k_list.h"
#include "ui/list/k_pageable_list.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/pointer_handles.h"
#include "ui/pointer/scroll_behaviours.h"
#include "ui/pointer/ui_drag_handle.h"
#include "ui/screen/clip_mask.h"
#include "ui/screen/screen_adaptors.h"
#include "ui/scroll/k_scroll_page.h"
#include "ui/scroll/k_scroll_view.h"
#include "ui/state/sort_ordered_renderer_agent.h"
#include "ui/state/state_changeable.h"
#include "ui/state/state_operators.h"
#include "ui/widget/collect_clk.h"
#include "ui/widget/container.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/template_parts.h"
#include "ui/wrappers/text_wrapper.h"

namespace hbr {

void RegisterUiTypes() {
    // LongTap derives straight from kiln::Behaviour, so it is filed there and not under
    // kiln::ScriptComponent like the pointer types after it. The base named here has to agree with
    // the class declaration.
    kiln::Types::Register<LongTap, kiln::Behaviour>();
    kiln::Types::Register<UIDragHandle, kiln::ScriptComponent>();
    kiln::Types::Register<PointerDownHandle, kiln::ScriptComponent>();
    kiln::Types::Register<PointerUpHandle, kiln::ScriptComponent>();
    kiln::Types::Register<DragEventR5::DragEvent, kiln::ScriptComponent>();
    kiln::Types::Register<AllowScroll, kiln::ScriptComponent>();
    kiln::Types::Register<ScrollText, kiln::ScriptComponent>();
    kiln::Types::Register<UIFollowMgr, kiln::ScriptComponent>();
    kiln::Types::Register<ScrollGridCtrl, kiln::ScriptComponent>();
    // The horizontal and vertical grids share ScrollGridCtrl, which is why it goes in just before
    // them.
    kiln::Types::Register<HorScrollCtrl, ScrollGridCtrl>();
    kiln::Types::Register<VerScrollCtrl, ScrollGridCtrl>();
    kiln::Types::Register<AlignToScreen, kiln::ScriptComponent>();
    kiln::Types::Register<AspectAdjuster, kiln::ScriptComponent>();
    kiln::Types::Register<UiAbnormalScreenAdaption, kiln::ScriptComponent>();
    kiln::Types::Register<TrackMouseMovement, kiln::ScriptComponent>();
    kiln::Types::Register<ChatBtnPos, kiln::ScriptComponent>();
    kiln::Types::Register<ClipMask, kiln::ui::UIBehaviour>();
    // Labels and text effects have registration functions of their own, so their types are not
    // listed one by one here.
    RegisterLabelTypes();
    RegisterTextEffectTypes();
    // The progress bar, the lists and the scrollers further down name KContainer as their base, so
    // this call has to stay ahead of those groups.
    kiln::Types::Register<ui::KContainer, kiln::ui::UIBehaviour>();
    kiln::Types::Register<ui::CollectClk, kiln::ScriptComponent>();
    kiln::Types::Register<ui::AggregateClk, kiln::ScriptComponent>();
    // State visuals.
    kiln::Types::Register<ui::StateChangeable, kiln::ScriptComponent>();
    kiln::Types::Register<ui::StateImage, ui::StateChangeable>();
    kiln::Types::Register<ui::StateText, ui::StateChangeable>();
    kiln::Types::Register<ui::FilledImageOperator, kiln::ScriptComponent>();
    kiln::Types::Register<ui::RectTransformOperator, kiln::ScriptComponent>();
    kiln::Types::Register<ui::SortOrderedRendererAgent, kiln::ScriptComponent>();
    // Wrapped elements and template parts.
    kiln::Types::Register<ui::ImageWrapper, kiln::ui::Image>();
    // Filed under the wrapper and not directly under the engine image, giving the chain
    // ImageNoTex, ImageWrapper, kiln::ui::Image.
    kiln::Types::Register<ui::ImageNoTex, ui::ImageWrapper>();
    kiln::Types::Register<ui::TextWrapper, kiln::ui::Text>();
    kiln::Types::Register<ui::SpritesAgent, kiln::ScriptComponent>();
    kiln::Types::Register<ui::ParticleWrapper, kiln::ScriptComponent>();
    kiln::Types::Register<ui::BuildHelper, kiln::ScriptComponent>();
    // Widgets.
    kiln::Types::Register<ui::KButton, kiln::ui::Button>();
    // This one builds on KButton, while KDummyButton below goes directly under the engine's
    // button.
    kiln::Types::Register<ui::KShrinkableButton, ui::KButton>();
    kiln::Types::Register<ui::KButtonHitArea, kiln::ui::Graphic>();
    kiln::Types::Register<ui::KDummyButton, kiln::ui::Button>();
    kiln::Types::Register<ui::KToggle, kiln::ui::Toggle>();
    kiln::Types::Register<ui::KToggleGroup, kiln::ui::ToggleGroup>();
    kiln::Types::Register<ui::KSlider, kiln::ui::Slider>();
    kiln::Types::Register<ui::KInputField, kiln::ui::InputField>();
    kiln::Types::Register<ui::KProgressBar, ui::KContainer>();
    kiln::Types::Register<ui::KParticle, kiln::ScriptComponent>();
    // Lists.
    kiln::Types::Register<ui::KList, ui::KContainer>();
    // The longest chain here starts like this: KPageableList, KList, KContainer,
    // kiln::ui::UIBehaviour.
    kiln::Types::Register<ui::KPageableList, ui::KList>();
    kiln::Types::Register<ui::KListItemBase, ui::KContainer>();
    // KListItem sits beside KListItemBase, not under it; both have KContainer as their base.
    kiln::Types::Register<ui::KListItem, ui::KContainer>();
    // Scrollers.
    kiln::Types::Register<ui::KScrollView, ui::KContainer>();
    kiln::Types::Register<ui::KScrollViewArrow, ui::KContainer>();
    kiln::Types::Register<ui::KScrollPage, ui::KContainer>();
    kiln::Types::Register<ui::KScrollPageArrow, ui::KContainer>();
    kiln::Types::Register<ui::KScrollPageDisplayer, ui::KContainer>();
    // The one scroller type filed under a list type, so the scrollers must follow the lists.
    kiln::Types::Register<ui::KScrollPageDisplayerItem, ui::KListItem>();
}

}  // namespace hbr
