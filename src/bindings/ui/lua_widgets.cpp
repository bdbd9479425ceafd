// The widget library: the container base and its helpers, buttons, toggles and groups, sliders,
// progress bars, particle effects, state holders, the wrapped image and text elements, the click
// collectors, and the input field's own registration. A widget's events reach the scripts as handles
// that have no members of their own: they serve only to be passed back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bindings/core/pointer_event.h"
#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "ui/controls/k_button.h"
#include "ui/controls/k_input_field.h"
#include "ui/controls/k_particle.h"
#include "ui/controls/k_progress_bar.h"
#include "ui/controls/k_slider.h"
#include "ui/controls/k_toggle.h"
#include "ui/state/state_changeable.h"
#include "ui/widget/collect_clk.h"
#include "ui/widget/component_utility.h"
#include "ui/widget/container.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/text_wrapper.h"

namespace hbr::bindings {
namespace {

using namespace hbr::ui;
using kiln::Sceno;

// ---- what every container offers ----

template <class T>
Sceno* ChildOf(T& container, std::string_view path) {
    // One template serves KButton, KToggle, KToggleGroup, KContainer and KSlider, each through its
    // own GetChild. The result is a raw pointer and goes back unchecked, so a null reaches the
    // binding layer as null.
    return container.GetChild(path);
}
template <class T>
bool VisibleOf(T& container) {
    // Bound together with SetVisibleOf as the Visible property of the same five widgets.
    // ImageWrapper and StateChangeable bind their own accessors directly instead.
    return container.Visible();
}
template <class T>
void SetVisibleOf(T& container, bool value) {
    container.SetVisible(value);
}

/// An event made on first use, as a handle.
template <auto Accessor, class T>
auto EventOf(T& widget) {
    // Accessor is a pointer to a member function, called on the widget. The plain auto return type
    // drops any reference, so the handle leaves by value. T has to be spelled out where the
    // address is taken, as in EventOf<&KButton::onClickHandle, KButton>, because there is no
    // argument to deduce it from.
    return (widget.*Accessor)();
}

/// Each widget event type's hidden handle type.
template <class E>
void HideEvent(lua_State* L, const char* name) {
    // The name is tied to the C++ type E itself, not to a widget's property, so E has to be the
    // event type that the widget's handle refers to.
    LuaObject::createHiddenType(L, typeid(E), name);
}

// ---- the container ----

std::int32_t GetGlobalUIEventId() {
    // Reads a value that belongs to the KContainer class, not to one container; hence it takes no
    // object and is bound as a static property.
    return KContainer::GlobalUIEventId();
}
void SetGlobalUIEventId(std::int32_t value) {
    // Changes the id for the whole class, so a script that sets it for one purpose and wants the
    // former value back has to read and keep it first.
    KContainer::SetGlobalUIEventId(value);
}

// ---- the helpers ----

/// The static helper class; its instances have no members.
struct KComponentUtilityType {};

Sceno* UtilityGetChild(Sceno& obj, std::string_view path) {
    // obj is a reference, so a call needs a real object; the result is a pointer and may be null.
    return KComponentUtility::GetChild(obj, path);
}
Sceno* UtilityFuzzySearch(Sceno& obj, std::string_view childName) {
    // Takes a child's name where GetChild takes a path. FuzzySeachChild is spelled the same way in
    // the class and in the script name, so the two match.
    return KComponentUtility::FuzzySeachChild(obj, childName);
}
void UtilityAttach(Sceno& child, Sceno& parent) {
    // The order is child first, then parent: AttachToParent(icon, panel) puts icon under panel.
    // Both have the same type, so swapped arguments compile and run.
    KComponentUtility::AttachToParent(child, parent);
}
void UtilityRemoveRecursively(Sceno& root, const TypeArg& type, bool immediate) {
    // A type argument can carry a name without an engine type behind it. This check guards the
    // dereference below and throws before root is touched; for a type named Foo the message ends
    // in "Foo is no engine type".
    if (!type.type) throw BindingError("RemoveComponentRecursively: " + type.name + " is no engine type");
    KComponentUtility::RemoveComponentRecursively(root, *type.type, immediate);
}
kiln::ui::Canvas* UtilityEnsureCanvas(Sceno& obj) {
    // EnsureCanvas returns a reference, so the pointer made from it is never null and a script
    // need not test the result.
    return &KComponentUtility::EnsureCanvas(obj);
}

// ---- state holders ----

Sceno* StateByName(StateChangeable& holder, std::string_view state) {
    // Together with StateByIndex this forms the script's GetStateSceno. Two separately named
    // functions let each form be given as a template argument without a cast to choose an
    // overload.
    return holder.GetStateSceno(state);
}
Sceno* StateByIndex(StateChangeable& holder, int index) {
    // The index is passed on as given, with no shift from Lua's counting from one and no range
    // check at this point.
    return holder.GetStateSceno(index);
}
std::string GetState(StateChangeable& holder) {
    // Returns a string of its own, so a value that a script keeps does not follow later state
    // changes. Writes to the State property go straight to StateChangeable::SetState.
    return holder.State();
}
bool RaycastValid(StateChangeable& holder, kiln::Vector2 point, kiln::Camera* camera) {
    // The camera is a pointer and is not checked here, so null goes through to the holder's own
    // test.
    return holder.IsRaycastLocationValid(point, camera);
}
std::string StateNormal() {
    // Builds a std::string from the class constant. It is bound without a setter, so scripts can
    // compare against STATE_NORMAL but not replace it.
    return std::string(StateChangeable::STATE_NORMAL);
}

// ---- the text element ----

void SetGetLanguage(std::function<std::string(std::int32_t)> hook) {
    // The hook belongs to the TextWrapper class: setting it affects every text element and
    // replaces the hook set before. It maps a 32-bit id to a string, and scripts cannot read it
    // back, because its property has no getter.
    TextWrapper::SetGetLanguage(std::move(hook));
}

// ---- the input field ----

void LimitNumber(KInputField& field) {
    // Works by switching the field's content type and filters no text itself. KInputField's
    // registration offers no call that lifts the limit again.
    field.SetContentType(kiln::ui::InputField::ContentType::IntegerNumber);
}

}  // namespace

void Lua_hbr_ui_CollectClk::reg(lua_State* L) {
    // root is bound as a bare field, so assigning it from a script only stores the value.
    Type<CollectClk>(L, "hbr.ui.CollectClk")
        .Property<&CollectClk::root>("root")
        .Finish<kiln::ScriptComponent>();
}

void Lua_hbr_ui_AggregateClk::reg(lua_State* L) {
    // Registered apart from CollectClk although both live in the same header, so each needs its
    // own reg call.
    Type<AggregateClk>(L, "hbr.ui.AggregateClk")
        .Property<&AggregateClk::inst_id>("inst_id")
        .Finish<kiln::ScriptComponent>();
}

// Event handle types come first, then the helper class, then the widgets, with a base ahead of the
// type derived from it: KButton before KShrinkableButton. Keep that order when adding a widget.
void BindWidgets(lua_State* L) {
    HideEvent<KButton::PointerEvent>(L, "KComponentEvent<KButton,PointerEventData>");
    HideEvent<KButton::ClickEvent>(L, "KComponentEvent<Int32>");
    HideEvent<KToggle::ValueEvent>(L, "KComponentEvent<KToggle,Boolean>");
    HideEvent<KToggleGroup::IndexEvent>(L, "KComponentEvent<Int32,Int32>");
    // KSlider and KParticle are registered by BindSlider and BindProgressBarAndParticle, yet their
    // event types are named here. This function therefore has to run before those two, as the
    // order in the header has it.
    HideEvent<KSlider::ValueEvent>(L, "KComponentEvent<Int32,Single>");
    HideEvent<KParticle::CompleteEvent>(L, "KComponentEvent<KParticle>");

    // The empty struct only gives the static functions a type to hang on; each of them takes the
    // objects it works on as arguments.
    Type<KComponentUtilityType>(L, "Game.UI.UIComponent.KComponentUtility")
        .Static<&UtilityGetChild>("GetChild")
        .Static<&UtilityFuzzySearch>("FuzzySeachChild")
        .Static<&UtilityAttach>("AttachToParent")
        .Static<&UtilityRemoveRecursively>("RemoveComponentRecursively")
        .Static<&UtilityEnsureCanvas>("EnsureCanvas")
        .Finish(Constructor::Default);

    // Names that differ only in case are separate entries: pressure is a field scripts may write,
    // Pressure a read-only accessor. Of the event ids only ClickEventId can be set directly; the
    // begin, end, enter, exit and position ids are read-only. The onPointer events and onClick are
    // read-only as well, so a script can pass the handle on but not put another event in its
    // place.
    Type<KButton>(L, "Game.UI.UIComponent.KButton")
        .Method<&HandlePointer<KButton, &KButton::OnPointerUp>>("OnPointerUp")
        .Method<&HandlePointer<KButton, &KButton::OnPointerClick>>("OnPointerClick")
        .Method<&HandlePointer<KButton, &KButton::OnPointerDown>>("OnPointerDown")
        .Method<&HandlePointer<KButton, &KButton::OnPointerEnter>>("OnPointerEnter")
        .Method<&HandlePointer<KButton, &KButton::OnPointerExit>>("OnPointerExit")
        .Method<&KButton::AddClickListener>("AddClickListener")
        .Method<&KButton::AddClickBeginListener>("AddClickBeginListener")
        .Method<&KButton::AddClickEndListener>("AddClickEndListener")
        .Method<&KButton::AddClickEnterListener>("AddClickEnterListener")
        .Method<&KButton::AddClickExitListener>("AddClickExitListener")
        .Method<&KButton::AddClickEndWithPosListener>("AddClickEndWithPosListener")
        .Method<&KButton::CleanUpAllListener>("CleanUpAllListener")
        .Method<&ChildOf<KButton>>("GetChild")
        .Property<&KButton::pressure>("pressure")
        .Property<&KButton::maximumPossiblePressure>("maximumPossiblePressure")
        .ReadOnly<&EventOf<&KButton::onPointerUpHandle, KButton>>("onPointerUp")
        .ReadOnly<&EventOf<&KButton::onPointerDownHandle, KButton>>("onPointerDown")
        .ReadOnly<&EventOf<&KButton::onPointerEnterHandle, KButton>>("onPointerEnter")
        .ReadOnly<&EventOf<&KButton::onPointerExitHandle, KButton>>("onPointerExit")
        .ReadOnly<&EventOf<&KButton::onClickHandle, KButton>>("onClick")
        .Property<&KButton::ClickEventId, &KButton::SetClickEventId>("ClickEventId")
        .ReadOnly<&KButton::Pressure>("Pressure")
        .ReadOnly<&KButton::MaximumPossiblePressure>("MaximumPossiblePressure")
        .ReadOnly<&KButton::ClickBeginEventId>("ClickBeginEventId")
        .ReadOnly<&KButton::ClickEndEventId>("ClickEndEventId")
        .ReadOnly<&KButton::ClickEnterEventId>("ClickEnterEventId")
        .ReadOnly<&KButton::ClickExitEventId>("ClickExitEventId")
        .ReadOnly<&KButton::ClickPosEventId>("ClickPosEventId")
        .Property<&KButton::PassEvent, &KButton::SetPassEvent>("PassEvent")
        .ReadOnly<&KButton::Label>("Label")
        .Property<&VisibleOf<KButton>, &SetVisibleOf<KButton>>("Visible")
        .Finish<kiln::ui::Button>(Constructor::Default);

    // OnPointerUp and OnPointerDown are bound again with this class's own handlers, while click,
    // enter and exit are left to the entries of KButton, named as the base. A handler overridden
    // here later needs its own line in the same way.
    Type<KShrinkableButton>(L, "Game.UI.UIComponent.KShrinkableButton")
        .Method<&KShrinkableButton::ResetTransformRecord>("ResetTransformRecord")
        .Method<&KShrinkableButton::ClearTransformRecord>("ClearTransformRecord")
        .Method<&HandlePointer<KShrinkableButton, &KShrinkableButton::OnPointerUp>>("OnPointerUp")
        .Method<&HandlePointer<KShrinkableButton, &KShrinkableButton::OnPointerDown>>("OnPointerDown")
        .Method<&KShrinkableButton::ZoomOut>("ZoomOut")
        .Method<&KShrinkableButton::ZoomIn>("ZoomIn")
        .Method<&KShrinkableButton::ShrinkEnabled>("ShrinkEnabled")
        .Property<&KShrinkableButton::_targetScale>("_targetScale")
        .Finish<KButton>(Constructor::Default);

    // onValueChanged has a setter, unlike the events of the button, the group and the slider, so
    // its accessor is bound directly and not through EventOf.
    Type<KToggle>(L, "Game.UI.UIComponent.KToggle")
        .Method<&KToggle::AddChangeListener>("AddChangeListener")
        .Method<&KToggle::SetToggleStatusWithoutInvoke>("SetToggleStatusWithoutInvoke")
        .Method<&KToggle::IgnoreDuplicateCheck>("IgnoreDuplicateCheck")
        .Method<&ChildOf<KToggle>>("GetChild")
        .Property<&KToggle::onValueChangedHandle, &KToggle::SetOnValueChanged>("onValueChanged")
        .ReadOnly<&KToggle::ChangeEventId>("ChangeEventId")
        .ReadOnly<&KToggle::Label>("Label")
        .Property<&VisibleOf<KToggle>, &SetVisibleOf<KToggle>>("Visible")
        .Finish<kiln::ui::Toggle>(Constructor::Default);

    // SelectedIndex is written through its setter, while the event that reports a change is
    // read-only. Its handle type is the one named above with two Int32 arguments.
    Type<KToggleGroup>(L, "Game.UI.UIComponent.KToggleGroup")
        .Method<&KToggleGroup::AddChangeListener>("AddChangeListener")
        .Method<&ChildOf<KToggleGroup>>("GetChild")
        .ReadOnly<&EventOf<&KToggleGroup::onSelectedIndexChangedHandle, KToggleGroup>>(
            "onSelectedIndexChanged")
        .ReadOnly<&KToggleGroup::ChangeEventId>("ChangeEventId")
        .Property<&KToggleGroup::SelectedIndex, &KToggleGroup::SetSelectedIndex>("SelectedIndex")
        .Property<&VisibleOf<KToggleGroup>, &SetVisibleOf<KToggleGroup>>("Visible")
        .Finish<kiln::ui::ToggleGroup>(Constructor::Default);

    // Visible and GetChild act on one container, but GlobalUIEventId is shared by the class.
    // KProgressBar later names this type as its base and does not repeat these entries.
    Type<KContainer>(L, "Game.UI.UIComponent.KContainer")
        .Method<&KContainer::AddChildButtonClickListener>("AddChildButtonClickListener")
        .Method<&ChildOf<KContainer>>("GetChild")
        .Method<&KContainer::RecalculateSize>("RecalculateSize")
        .Property<&VisibleOf<KContainer>, &SetVisibleOf<KContainer>>("Visible")
        .StaticProperty<&GetGlobalUIEventId, &SetGlobalUIEventId>("GlobalUIEventId")
        .Finish<kiln::Behaviour>(Constructor::Default);

    // langId is a field of each element, whereas GetLanguage is one write-only hook for the class.
    Type<TextWrapper>(L, "Game.UI.TextWrapper")
        .Method<&TextWrapper::GetPreferredHeight>("GetPreferredHeight")
        .Method<&TextWrapper::GetPreferredWidth>("GetPreferredWidth")
        .Property<&TextWrapper::langId>("langId")
        .StaticProperty<nullptr, &SetGetLanguage>("GetLanguage")
        .Finish<kiln::ui::Text>(Constructor::Default);

    // LoadImage and LoadImage2 stay two script names and are not overloads of one. The texture's
    // width and height can only be read.
    Type<ImageWrapper>(L, "Game.UI.ImageWrapper")
        .Method<&ImageWrapper::Initialize>("Initialize")
        .Method<&ImageWrapper::LoadImage>("LoadImage")
        .Method<&ImageWrapper::LoadImage2>("LoadImage2")
        .Property<&ImageWrapper::Visible, &ImageWrapper::SetVisible>("Visible")
        .ReadOnly<&ImageWrapper::TexWidth>("TexWidth")
        .ReadOnly<&ImageWrapper::TexHeight>("TexHeight")
        .Finish<kiln::ui::Image>(Constructor::Default);
}

void BindImageNoTex(lua_State* L) {
    // Names ImageWrapper as its base, so BindWidgets has to run first. Only Initialize is bound
    // again, to this class's own version.
    Type<ImageNoTex>(L, "Game.UI.ImageNoTex")
        .Method<&ImageNoTex::Initialize>("Initialize")
        .Property<&ImageNoTex::NeedColor, &ImageNoTex::SetNeedColor>("NeedColor")
        .Finish<ImageWrapper>(Constructor::Default);
}

void BindSlider(lua_State* L) {
    // A change can be followed through AddChangeListener or through the onValueChanged handle,
    // whose type BindWidgets has already named.
    Type<KSlider>(L, "Game.UI.UIComponent.KSlider")
        .Method<&HandlePointer<KSlider, &KSlider::OnPointerDown>>("OnPointerDown")
        .Method<&HandlePointer<KSlider, &KSlider::OnPointerUp>>("OnPointerUp")
        .Method<&KSlider::AddChangeListener>("AddChangeListener")
        .Method<&KSlider::AddPointerDownListener>("AddPointerDownListener")
        .Method<&KSlider::AddPointerUpListener>("AddPointerUpListener")
        .Method<&ChildOf<KSlider>>("GetChild")
        .ReadOnly<&EventOf<&KSlider::onValueChangedHandle, KSlider>>("onValueChanged")
        .ReadOnly<&KSlider::ChangeEventId>("ChangeEventId")
        .Property<&VisibleOf<KSlider>, &SetVisibleOf<KSlider>>("Visible")
        .Property<&KSlider::SlicedFilled, &KSlider::SetSlicedFilled>("SlicedFilled")
        .Finish<kiln::ui::Slider>(Constructor::Default);
}

void BindProgressBarAndParticle(lua_State* L) {
    // Percent and Value are separate pairs of accessors; how they relate is settled in
    // KProgressBar, not here.
    Type<KProgressBar>(L, "Game.UI.UIComponent.KProgressBar")
        .Property<&KProgressBar::Percent, &KProgressBar::SetPercent>("Percent")
        .Property<&KProgressBar::Value, &KProgressBar::SetValue>("Value")
        .Property<&KProgressBar::SlicedFilled, &KProgressBar::SetSlicedFilled>("SlicedFilled")
        .Finish<KContainer>(Constructor::Default);

    // Finish gets no Constructor::Default here, unlike the progress bar above.
    Type<KParticle>(L, "Game.UI.UIComponent.KParticle")
        .Method<&KParticle::Play>("Play")
        .Method<&KParticle::Stop>("Stop")
        .ReadOnly<&EventOf<&KParticle::onCompleteHandle, KParticle>>("onComplete")
        .Property<&KParticle::Position, &KParticle::SetPosition>("Position")
        .Property<&KParticle::Scale, &KParticle::SetScale>("Scale")
        .Finish<kiln::ScriptComponent>();
}

void BindStateHolders(lua_State* L) {
    // GetStateSceno lists the form by name before the form by index. State mixes a free getter,
    // which returns a string by value, with the class's own setter.
    Type<StateChangeable>(L, "Game.UI.UIComponent.StateChangeable")
        .Method<&StateChangeable::HasState>("HasState")
        .Method<&StateChangeable::GetCurrentStateSceno>("GetCurrentStateSceno")
        .Method<&StateByName, &StateByIndex>("GetStateSceno")
        .Method<&RaycastValid>("IsRaycastLocationValid")
        .Method<&StateChangeable::Align>("Align")
        .Property<&GetState, &StateChangeable::SetState>("State")
        .Property<&StateChangeable::Raycast, &StateChangeable::SetRaycast>("Raycast")
        .Property<&StateChangeable::Visible, &StateChangeable::SetVisible>("Visible")
        .Property<&StateChangeable::Alpha, &StateChangeable::SetAlpha>("Alpha")
        .Property<&StateChangeable::Size, &StateChangeable::SetSize>("Size")
        .Property<&StateChangeable::Scale, &StateChangeable::SetScale>("Scale")
        .Property<&StateChangeable::RotationZ, &StateChangeable::SetRotationZ>("RotationZ")
        .ReadOnly<&StateChangeable::StateCount>("StateCount")
        .StaticProperty<&StateNormal>("STATE_NORMAL")
        .Finish<kiln::ScriptComponent>();

    // Has to follow StateChangeable, its base. Alpha is bound again because StateImage has
    // accessors of its own; without this line the entry would be the base's.
    Type<StateImage>(L, "Game.UI.UIComponent.StateImage")
        .ReadOnly<&StateImage::Current>("Current")
        .Property<&StateImage::Alpha, &StateImage::SetAlpha>("Alpha")
        .Property<&StateImage::SlicedFilled, &StateImage::SetSlicedFilled>("SlicedFilled")
        .Finish<StateChangeable>(Constructor::Default);
}

void Lua_Game_UI_UIComponent_KInputField::reg(lua_State* L) {
    // The script name MoveTextEnd stands for hbrMoveTextEnd, so a search for the script name alone
    // misses the C++ method.
    Type<KInputField>(L, "Game.UI.UIComponent.KInputField")
        .Method<&KInputField::hbrMoveTextEnd>("MoveTextEnd")
        .Method<&KInputField::AddValueChangeListener>("AddValueChangeListener")
        .Method<&KInputField::AddEndEditListener>("AddEndEditListener")
        .Method<&KInputField::AppendString>("AppendString")
        .Method<&LimitNumber>("LimitNumber")
        .Finish<kiln::ui::InputField>();
}

}  // namespace hbr::bindings
