// The UI layer's behaviour base, its event system and pointer events, and the stock controls
// (KilnEngine.EventSystems.*, KilnEngine.UI.Selectable, Button, Toggle, ToggleGroup, Slider, ScrollRect,
// InputField) with their enumerations and events.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings/core/pointer_event.h"
#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/controls/slider.h"
#include "kiln/ui/controls/toggle.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/text.h"

namespace hbr::bindings {
namespace {

using kiln::Ref;
using kiln::Sceno;
using kiln::Vector2;
using namespace kiln::ui;

// ---- events ----

/// A control's event as the scripts hold it: it answers only while the control lives.
template <class E>
struct EventHandle {
    Ref<kiln::Object> owner;
    E* event = nullptr;
    E& Get() const {
        if (!owner) throw kiln::NullReference("the event's control has been destroyed");
        return *event;
    }
};

template <class E>
std::shared_ptr<EventHandle<E>> HandleOf(kiln::Object& owner, E& event) {
    return std::make_shared<EventHandle<E>>(EventHandle<E>{&owner, &event});
}

template <class E>
E& EventAt(lua_State* L) {
    auto* handle = static_cast<EventHandle<E>*>(CacheOf(L).valueAt(L, 1, typeid(EventHandle<E>)));
    if (!handle) throw BindingError("expect self, but get null");
    return handle->Get();
}

/// The key of a script function: the same function added twice is removed by one RemoveListener each.
EventBase::Key KeyOf(lua_State* L, int index) {
    return {lua_topointer(L, index), {0, 0}};
}

template <class E>
int AddListener(lua_State* L) {
    return Guarded(L, [&] {
        E& event = EventAt<E>(L);
        if (lua_type(L, 2) != LUA_TFUNCTION) throw BindingError("AddListener takes a function");
        event.AddListener(Value<typename E::Listener>::Read(L, 2), KeyOf(L, 2));
        return 0;
    });
}

template <class E>
int RemoveListener(lua_State* L) {
    return Guarded(L, [&] {
        E& event = EventAt<E>(L);
        if (lua_type(L, 2) != LUA_TFUNCTION) throw BindingError("RemoveListener takes a function");
        event.RemoveListener(KeyOf(L, 2));
        return 0;
    });
}

template <class E>
int RemoveAllListeners(lua_State* L) {
    return Guarded(L, [&] {
        EventAt<E>(L).RemoveAllListeners();
        return 0;
    });
}

template <class E>
int GetPersistentEventCount(lua_State* L) {
    return Guarded(L, [&] {
        lua_pushinteger(L, EventAt<E>(L).GetPersistentEventCount());
        return 1;
    });
}

template <class... A>
int InvokeEvent(lua_State* L) {
    return Guarded(L, [&] {
        Event<A...>& event = EventAt<Event<A...>>(L);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::tuple<std::decay_t<A>...> arguments{
                Value<std::decay_t<A>>::Read(L, 2 + static_cast<int>(I))...};
            event.Invoke(std::get<I>(arguments)...);
        }
        (std::index_sequence_for<A...>{});
        return 0;
    });
}

template <class... A>
void BindEvent(lua_State* L, const char* path) {
    using E = Event<A...>;
    Type<EventHandle<E>>(L, path)
        .Raw("AddListener", &AddListener<E>)
        .Raw("RemoveListener", &RemoveListener<E>)
        .Raw("RemoveAllListeners", &RemoveAllListeners<E>)
        .Raw("GetPersistentEventCount", &GetPersistentEventCount<E>)
        .Raw("Invoke", &InvokeEvent<A...>)
        .Finish();
}

// ---- the event system ----

EventSystem* Current() {
    return EventSystem::current();
}
Sceno* CurrentSelected(EventSystem& system) {
    return system.currentSelectedGameObject();
}
void SetSelected(EventSystem& system, Sceno* object) {
    system.SetSelectedGameObject(object);
}
bool AlreadySelecting(EventSystem& system) {
    return system.alreadySelecting();
}
bool OverAny(EventSystem& system) {
    return system.IsPointerOverGameObject();
}
bool OverPointer(EventSystem& system, int pointerId) {
    return system.IsPointerOverGameObject(pointerId);
}

/// A pointer event of the current event system, as a script makes one to hand to a handler.
PointerEvent NewPointer(std::optional<EventSystem*>) {
    return std::make_shared<PointerEventData>();
}

template <auto M>
auto Get(PointerEventData& data) {
    return data.*M;
}
template <auto M, class V>
void Set(PointerEventData& data, V value) {
    data.*M = std::move(value);
}
template <Ref<Sceno> PointerEventData::*M>
Sceno* GetObject(PointerEventData& data) {
    return (data.*M).Raw();
}
template <Ref<Sceno> PointerEventData::*M>
void SetObject(PointerEventData& data, Sceno* object) {
    data.*M = object;
}
kiln::Camera* EnterCamera(PointerEventData& data) {
    return data.enterEventCamera();
}
kiln::Camera* PressCamera(PointerEventData& data) {
    return data.pressEventCamera();
}
bool IsMoving(PointerEventData& data) {
    return data.IsPointerMoving();
}
bool IsScrolling(PointerEventData& data) {
    return data.IsScrolling();
}
void Use(PointerEventData& data) {
    data.Use();
}
Sceno* SelectedObject(PointerEventData& data) {
    return data.selectedObject();
}
int PointerButton(PointerEventData& data) {
    return static_cast<int>(data.button);
}
void SetPointerButton(PointerEventData& data, int button) {
    data.button = static_cast<InputButton>(std::clamp(button, 0, 2));
}

void BindEventSystems(lua_State* L) {
    Type<UIBehaviour>(L, "KilnEngine.EventSystems.UIBehaviour")
        .Method<&UIBehaviour::IsActive>("IsActive")
        .Finish<kiln::Behaviour>();
    Type<EventSystem>(L, "KilnEngine.EventSystems.EventSystem")
        .StaticProperty<&Current>("current")
        .ReadOnly<&CurrentSelected>("currentSelectedGameObject")
        .Method<&SetSelected>("SetSelectedGameObject")
        .ReadOnly<&AlreadySelecting>("alreadySelecting")
        .Method<&OverAny, &OverPointer>("IsPointerOverGameObject")
        .Property<&EventSystem::pixelDragThreshold>("pixelDragThreshold")
        .Property<&EventSystem::sendNavigationEvents>("sendNavigationEvents")
        .Finish<kiln::Behaviour>(Constructor::Default);
    Enum(L, "KilnEngine.EventSystems.PointerEventData.InputButton")
        .Value("Left", static_cast<lua_Integer>(InputButton::Left))
        .Value("Right", static_cast<lua_Integer>(InputButton::Right))
        .Value("Middle", static_cast<lua_Integer>(InputButton::Middle));
    using P = PointerEventData;
    Type<P>(L, "KilnEngine.EventSystems.PointerEventData")
        .Property<&Get<&P::position>, &Set<&P::position, Vector2>>("position")
        .Property<&Get<&P::delta>, &Set<&P::delta, Vector2>>("delta")
        .Property<&Get<&P::pressPosition>, &Set<&P::pressPosition, Vector2>>("pressPosition")
        .Property<&Get<&P::scrollDelta>, &Set<&P::scrollDelta, Vector2>>("scrollDelta")
        .Property<&Get<&P::pointerId>, &Set<&P::pointerId, int>>("pointerId")
        .Property<&PointerButton, &SetPointerButton>("button")
        .Property<&Get<&P::clickCount>, &Set<&P::clickCount, int>>("clickCount")
        .Property<&Get<&P::clickTime>, &Set<&P::clickTime, float>>("clickTime")
        .Property<&Get<&P::eligibleForClick>, &Set<&P::eligibleForClick, bool>>("eligibleForClick")
        .Property<&Get<&P::dragging>, &Set<&P::dragging, bool>>("dragging")
        .Property<&Get<&P::useDragThreshold>, &Set<&P::useDragThreshold, bool>>("useDragThreshold")
        .Property<&GetObject<&P::pointerEnter>, &SetObject<&P::pointerEnter>>("pointerEnter")
        .Property<&GetObject<&P::pointerPress>, &SetObject<&P::pointerPress>>("pointerPress")
        .Property<&GetObject<&P::rawPointerPress>, &SetObject<&P::rawPointerPress>>("rawPointerPress")
        .Property<&GetObject<&P::pointerDrag>, &SetObject<&P::pointerDrag>>("pointerDrag")
        .ReadOnly<&EnterCamera>("enterEventCamera")
        .ReadOnly<&PressCamera>("pressEventCamera")
        .Method<&IsMoving>("IsPointerMoving")
        .Method<&IsScrolling>("IsScrolling")
        .ReadOnly<&Get<&P::used>>("used")
        .Method<&Use>("Use")
        .ReadOnly<&SelectedObject>("selectedObject")
        .FinishConstructedBy<&NewPointer>();
}

// ---- selectables ----

int GetTransition(Selectable& s) {
    return static_cast<int>(s.transition());
}
void SetTransition(Selectable& s, int value) {
    s.SetTransition(static_cast<Selectable::Transition>(std::clamp(value, 0, 2)));
}
std::shared_ptr<ColorBlock> GetColors(Selectable& s) {
    return std::make_shared<ColorBlock>(s.colors());
}
void SetColors(Selectable& s, std::shared_ptr<ColorBlock> value) {
    if (!value) throw kiln::NullReference("a colour block is required");
    s.SetColors(*value);
}
kiln::ui::Graphic* GetTarget(Selectable& s) {
    return s.targetGraphic();
}
void SetTarget(Selectable& s, kiln::ui::Graphic* graphic) {
    s.SetTargetGraphic(graphic);
}
kiln::ui::Image* GetImage(Selectable& s) {
    return s.image();
}
std::shared_ptr<ColorBlock> DefaultColors() {
    return std::make_shared<ColorBlock>();
}
template <kiln::Color ColorBlock::*M>
kiln::Color BlockColor(ColorBlock& block) {
    return block.*M;
}
template <kiln::Color ColorBlock::*M>
void SetBlockColor(ColorBlock& block, kiln::Color value) {
    block.*M = value;
}
template <float ColorBlock::*M>
float BlockNumber(ColorBlock& block) {
    return block.*M;
}
template <float ColorBlock::*M>
void SetBlockNumber(ColorBlock& block, float value) {
    block.*M = value;
}

void BindSelectables(lua_State* L) {
    Enum(L, "KilnEngine.UI.Selectable.Transition")
        .Value("None", static_cast<lua_Integer>(Selectable::Transition::None))
        .Value("ColorTint", static_cast<lua_Integer>(Selectable::Transition::ColorTint))
        .Value("SpriteSwap", static_cast<lua_Integer>(Selectable::Transition::SpriteSwap));
    Type<ColorBlock>(L, "KilnEngine.UI.ColorBlock")
        .Property<&BlockColor<&ColorBlock::normalColor>, &SetBlockColor<&ColorBlock::normalColor>>(
            "normalColor")
        .Property<&BlockColor<&ColorBlock::highlightedColor>, &SetBlockColor<&ColorBlock::highlightedColor>>(
            "highlightedColor")
        .Property<&BlockColor<&ColorBlock::pressedColor>, &SetBlockColor<&ColorBlock::pressedColor>>(
            "pressedColor")
        .Property<&BlockColor<&ColorBlock::disabledColor>, &SetBlockColor<&ColorBlock::disabledColor>>(
            "disabledColor")
        .Property<&BlockNumber<&ColorBlock::colorMultiplier>, &SetBlockNumber<&ColorBlock::colorMultiplier>>(
            "colorMultiplier")
        .Property<&BlockNumber<&ColorBlock::fadeDuration>, &SetBlockNumber<&ColorBlock::fadeDuration>>(
            "fadeDuration")
        .StaticProperty<&DefaultColors>("defaultColorBlock")
        .Finish(Constructor::Default);
    Type<Selectable>(L, "KilnEngine.UI.Selectable")
        .Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
        .Property<&GetTransition, &SetTransition>("transition")
        .Property<&GetColors, &SetColors>("colors")
        .Property<&GetTarget, &SetTarget>("targetGraphic")
        .ReadOnly<&GetImage>("image")
        .Method<&Selectable::IsInteractable>("IsInteractable")
        .Method<&Selectable::Select>("Select")
        .Method<&HandlePointer<Selectable, &Selectable::OnPointerDown>>("OnPointerDown")
        .Method<&HandlePointer<Selectable, &Selectable::OnPointerUp>>("OnPointerUp")
        .Method<&HandlePointer<Selectable, &Selectable::OnPointerEnter>>("OnPointerEnter")
        .Method<&HandlePointer<Selectable, &Selectable::OnPointerExit>>("OnPointerExit")
        .Finish<UIBehaviour>();
}

// ---- buttons, toggles, sliders ----

std::shared_ptr<EventHandle<kiln::ui::Button::ClickEvent>> ButtonClick(kiln::ui::Button& button) {
    return HandleOf(button, button.onClick);
}

bool IsOn(Toggle& toggle) {
    return toggle.isOn();
}
void SetIsOn(Toggle& toggle, bool on) {
    toggle.SetIsOn(on);
}
ToggleGroup* GetGroup(Toggle& toggle) {
    return toggle.group();
}
void SetGroup(Toggle& toggle, ToggleGroup* group) {
    toggle.SetGroup(group);
}
kiln::ui::Graphic* GetToggleGraphic(Toggle& toggle) {
    return toggle.graphic();
}
void SetToggleGraphic(Toggle& toggle, kiln::ui::Graphic* graphic) {
    toggle.SetGraphic(graphic);
}
int GetToggleTransition(Toggle& toggle) {
    return static_cast<int>(toggle.toggleTransition);
}
void SetToggleTransition(Toggle& toggle, int value) {
    toggle.toggleTransition = static_cast<Toggle::ToggleTransition>(std::clamp(value, 0, 1));
}
std::shared_ptr<EventHandle<Toggle::ValueEvent>> ToggleChanged(Toggle& toggle) {
    return HandleOf(toggle, toggle.onValueChanged);
}

void NotifyToggleOn(ToggleGroup& group, Toggle& toggle, std::optional<bool> sendCallback) {
    group.NotifyToggleOn(toggle, sendCallback.value_or(true));
}
void RegisterToggle(ToggleGroup& group, Toggle& toggle) {
    group.RegisterToggle(toggle);
}
void UnregisterToggle(ToggleGroup& group, Toggle& toggle) {
    group.UnregisterToggle(toggle);
}
void AllOff(ToggleGroup& group, std::optional<bool> sendCallback) {
    group.SetAllTogglesOff(sendCallback.value_or(true));
}
std::vector<Toggle*> ActiveToggles(ToggleGroup& group) {
    return group.ActiveToggles();
}

int GetDirection(Slider& slider) {
    return static_cast<int>(slider.direction());
}
void SetDirection(Slider& slider, int value) {
    slider.SetDirection(static_cast<Slider::Direction>(std::clamp(value, 0, 3)));
}
std::shared_ptr<EventHandle<Slider::ValueEvent>> SliderChanged(Slider& slider) {
    return HandleOf(slider, slider.onValueChanged);
}
void SetSliderValue(Slider& slider, float value) {
    slider.SetValue(value);
}

void BindControls(lua_State* L) {
    BindEvent<>(L, "KilnEngine.Events.Event");
    BindEvent<bool>(L, "KilnEngine.Events.BoolEvent");
    BindEvent<float>(L, "KilnEngine.Events.FloatEvent");
    BindEvent<Vector2>(L, "KilnEngine.Events.Vector2Event");
    BindEvent<const std::string&>(L, "KilnEngine.Events.StringEvent");

    using kiln::ui::Button;
    Type<Button>(L, "KilnEngine.UI.Button")
        .ReadOnly<&ButtonClick>("onClick")
        .Method<&HandlePointer<Button, &Button::OnPointerClick>>("OnPointerClick")
        .Finish<Selectable>();

    Enum(L, "KilnEngine.UI.Toggle.ToggleTransition")
        .Value("None", static_cast<lua_Integer>(Toggle::ToggleTransition::None))
        .Value("Fade", static_cast<lua_Integer>(Toggle::ToggleTransition::Fade));
    Type<Toggle>(L, "KilnEngine.UI.Toggle")
        .Property<&IsOn, &SetIsOn>("isOn")
        .Property<&GetGroup, &SetGroup>("group")
        .Property<&GetToggleGraphic, &SetToggleGraphic>("graphic")
        .Property<&GetToggleTransition, &SetToggleTransition>("toggleTransition")
        .ReadOnly<&ToggleChanged>("onValueChanged")
        .Method<&HandlePointer<Toggle, &Toggle::OnPointerClick>>("OnPointerClick")
        .Finish<Selectable>();
    Type<ToggleGroup>(L, "KilnEngine.UI.ToggleGroup")
        .Property<&ToggleGroup::allowSwitchOff>("allowSwitchOff")
        .Method<&NotifyToggleOn>("NotifyToggleOn")
        .Method<&RegisterToggle>("RegisterToggle")
        .Method<&UnregisterToggle>("UnregisterToggle")
        .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
        .Method<&ActiveToggles>("ActiveToggles")
        .Method<&AllOff>("SetAllTogglesOff")
        .Method<&ToggleGroup::EnsureValidState>("EnsureValidState")
        .Finish<UIBehaviour>();

    Enum(L, "KilnEngine.UI.Slider.Direction")
        .Value("LeftToRight", static_cast<lua_Integer>(Slider::Direction::LeftToRight))
        .Value("RightToLeft", static_cast<lua_Integer>(Slider::Direction::RightToLeft))
        .Value("BottomToTop", static_cast<lua_Integer>(Slider::Direction::BottomToTop))
        .Value("TopToBottom", static_cast<lua_Integer>(Slider::Direction::TopToBottom));
    Type<Slider>(L, "KilnEngine.UI.Slider")
        .Property<&Slider::fillRect, &Slider::SetFillRect>("fillRect")
        .Property<&Slider::handleRect, &Slider::SetHandleRect>("handleRect")
        .Property<&GetDirection, &SetDirection>("direction")
        .Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
        .Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
        .Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
        .Property<&Slider::value, &SetSliderValue>("value")
        .Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue")
        .ReadOnly<&SliderChanged>("onValueChanged")
        .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify")
        .Method<&HandlePointer<Slider, &Slider::OnPointerDown>>("OnPointerDown")
        .Method<&HandlePointer<Slider, &Slider::OnDrag>>("OnDrag")
        .Method<&HandlePointer<Slider, &Slider::OnInitializePotentialDrag>>("OnInitializePotentialDrag")
        .Finish<Selectable>();
}

// ---- scroll rects ----

int GetMovement(ScrollRect& scroll) {
    return static_cast<int>(scroll.movementType);
}
void SetMovement(ScrollRect& scroll, int value) {
    scroll.movementType = static_cast<ScrollRect::MovementType>(std::clamp(value, 0, 2));
}
Vector2 Normalized(ScrollRect& scroll) {
    return scroll.normalizedPosition();
}
void SetNormalized(ScrollRect& scroll, Vector2 value) {
    scroll.SetNormalizedPosition(value);
}
void SetAxis(ScrollRect& scroll, float value, int axis) {
    scroll.SetNormalizedPosition(value, axis);
}
std::shared_ptr<EventHandle<ScrollRect::PositionEvent>> ScrollChanged(ScrollRect& scroll) {
    return HandleOf(scroll, scroll.onValueChanged);
}

void BindScrollRect(lua_State* L) {
    Enum(L, "KilnEngine.UI.ScrollRect.MovementType")
        .Value("Unrestricted", static_cast<lua_Integer>(ScrollRect::MovementType::Unrestricted))
        .Value("Elastic", static_cast<lua_Integer>(ScrollRect::MovementType::Elastic))
        .Value("Clamped", static_cast<lua_Integer>(ScrollRect::MovementType::Clamped));
    // Its registered parent is the behaviour type, not the UI behaviour: what it inherits comes from
    // there, so its own IsActive is registered here.
    Type<ScrollRect>(L, "KilnEngine.UI.ScrollRect")
        .Property<&ScrollRect::content, &ScrollRect::SetContent>("content")
        .Property<&ScrollRect::viewport, &ScrollRect::SetViewport>("viewport")
        .Property<&ScrollRect::horizontal>("horizontal")
        .Property<&ScrollRect::vertical>("vertical")
        .Property<&GetMovement, &SetMovement>("movementType")
        .Property<&ScrollRect::elasticity>("elasticity")
        .Property<&ScrollRect::inertia>("inertia")
        .Property<&ScrollRect::decelerationRate>("decelerationRate")
        .Property<&ScrollRect::scrollSensitivity>("scrollSensitivity")
        .Property<&ScrollRect::velocity, &ScrollRect::SetVelocity>("velocity")
        .Property<&Normalized, &SetNormalized>("normalizedPosition")
        .Property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::SetHorizontalNormalizedPosition>(
            "horizontalNormalizedPosition")
        .Property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::SetVerticalNormalizedPosition>(
            "verticalNormalizedPosition")
        .ReadOnly<&ScrollRect::horizontalNormalizedPosition2>("horizontalNormalizedPosition2")
        .ReadOnly<&ScrollRect::verticalNormalizedPosition2>("verticalNormalizedPosition2")
        .Method<&ScrollRect::SetHorizontalNormalizedPosition>("SetHorizontalNormalizedPosition")
        .Method<&ScrollRect::SetVerticalNormalizedPosition>("SetVerticalNormalizedPosition")
        .Method<&SetAxis>("SetNormalizedPosition")
        .ReadOnly<&ScrollChanged>("onValueChanged")
        .Method<&ScrollRect::StopMovement>("StopMovement")
        .Method<&UIBehaviour::IsActive>("IsActive")
        .Method<&HandlePointer<ScrollRect, &ScrollRect::OnInitializePotentialDrag>>(
            "OnInitializePotentialDrag")
        .Method<&HandlePointer<ScrollRect, &ScrollRect::OnBeginDrag>>("OnBeginDrag")
        .Method<&HandlePointer<ScrollRect, &ScrollRect::OnDrag>>("OnDrag")
        .Method<&HandlePointer<ScrollRect, &ScrollRect::OnEndDrag>>("OnEndDrag")
        .Method<&HandlePointer<ScrollRect, &ScrollRect::OnScroll>>("OnScroll")
        .Finish<kiln::Behaviour>();
}

// ---- input fields ----

std::string GetText(InputField& field) {
    return field.text();
}
void SetText(InputField& field, std::string_view text) {
    field.SetText(text);
}
kiln::ui::Text* GetLabel(InputField& field) {
    return field.textComponent();
}
void SetLabel(InputField& field, kiln::ui::Text* text) {
    field.SetTextComponent(text);
}
kiln::ui::Graphic* GetPlaceholder(InputField& field) {
    return field.placeholder();
}
void SetPlaceholder(InputField& field, kiln::ui::Graphic* graphic) {
    field.SetPlaceholder(graphic);
}
template <class Enumeration, Enumeration (InputField::*G)() const>
int GetEnum(InputField& field) {
    return static_cast<int>((field.*G)());
}
template <class Enumeration, void (InputField::*S)(Enumeration), int high>
void SetEnum(InputField& field, int value) {
    (field.*S)(static_cast<Enumeration>(std::clamp(value, 0, high)));
}
int GetAsterisk(InputField& field) {
    return static_cast<int>(field.asteriskChar);
}
void SetAsterisk(InputField& field, int value) {
    field.asteriskChar = static_cast<std::uint32_t>(std::clamp(value, 0x20, 0x10FFFF));
}
template <InputField::TextEvent InputField::*M>
std::shared_ptr<EventHandle<InputField::TextEvent>> FieldEvent(InputField& field) {
    return HandleOf(field, field.*M);
}

void BindInputField(lua_State* L) {
    using F = InputField;
    Enum(L, "KilnEngine.UI.InputField.ContentType")
        .Value("Standard", static_cast<lua_Integer>(F::ContentType::Standard))
        .Value("Autocorrected", static_cast<lua_Integer>(F::ContentType::Autocorrected))
        .Value("IntegerNumber", static_cast<lua_Integer>(F::ContentType::IntegerNumber))
        .Value("DecimalNumber", static_cast<lua_Integer>(F::ContentType::DecimalNumber))
        .Value("Alphanumeric", static_cast<lua_Integer>(F::ContentType::Alphanumeric))
        .Value("Name", static_cast<lua_Integer>(F::ContentType::Name))
        .Value("EmailAddress", static_cast<lua_Integer>(F::ContentType::EmailAddress))
        .Value("Password", static_cast<lua_Integer>(F::ContentType::Password))
        .Value("Pin", static_cast<lua_Integer>(F::ContentType::Pin))
        .Value("Custom", static_cast<lua_Integer>(F::ContentType::Custom));
    Enum(L, "KilnEngine.UI.InputField.InputType")
        .Value("Standard", static_cast<lua_Integer>(F::InputType::Standard))
        .Value("AutoCorrect", static_cast<lua_Integer>(F::InputType::AutoCorrect))
        .Value("Password", static_cast<lua_Integer>(F::InputType::Password));
    Enum(L, "KilnEngine.UI.InputField.CharacterValidation")
        .Value("None", static_cast<lua_Integer>(F::CharacterValidation::None))
        .Value("Integer", static_cast<lua_Integer>(F::CharacterValidation::Integer))
        .Value("Decimal", static_cast<lua_Integer>(F::CharacterValidation::Decimal))
        .Value("Alphanumeric", static_cast<lua_Integer>(F::CharacterValidation::Alphanumeric))
        .Value("Name", static_cast<lua_Integer>(F::CharacterValidation::Name))
        .Value("EmailAddress", static_cast<lua_Integer>(F::CharacterValidation::EmailAddress));
    Enum(L, "KilnEngine.UI.InputField.LineType")
        .Value("SingleLine", static_cast<lua_Integer>(F::LineType::SingleLine))
        .Value("MultiLineSubmit", static_cast<lua_Integer>(F::LineType::MultiLineSubmit))
        .Value("MultiLineNewline", static_cast<lua_Integer>(F::LineType::MultiLineNewline));
    Type<F>(L, "KilnEngine.UI.InputField")
        .Property<&GetText, &SetText>("text")
        .Property<&GetLabel, &SetLabel>("textComponent")
        .Property<&GetPlaceholder, &SetPlaceholder>("placeholder")
        .Property<&GetEnum<F::ContentType, &F::contentType>, &SetEnum<F::ContentType, &F::SetContentType, 9>>(
            "contentType")
        .Property<&GetEnum<F::LineType, &F::lineType>, &SetEnum<F::LineType, &F::SetLineType, 2>>("lineType")
        .Property<&GetEnum<F::InputType, &F::inputType>, &SetEnum<F::InputType, &F::SetInputType, 2>>(
            "inputType")
        .Property<&GetEnum<F::CharacterValidation, &F::characterValidation>,
                  &SetEnum<F::CharacterValidation, &F::SetCharacterValidation, 5>>("characterValidation")
        .Property<&F::characterLimit, &F::SetCharacterLimit>("characterLimit")
        .Property<&F::readOnly>("readOnly")
        .Property<&GetAsterisk, &SetAsterisk>("asteriskChar")
        .Property<&F::caretBlinkRate>("caretBlinkRate")
        .Property<&F::caretWidth>("caretWidth")
        .Property<&F::customCaretColor>("customCaretColor")
        .Property<&F::caretColor>("caretColor")
        .Property<&F::selectionColor>("selectionColor")
        .Property<&F::caretPosition, &F::SetCaretPosition>("caretPosition")
        .Property<&F::selectionAnchorPosition, &F::SetSelectionAnchorPosition>("selectionAnchorPosition")
        .Property<&F::selectionFocusPosition, &F::SetSelectionFocusPosition>("selectionFocusPosition")
        .ReadOnly<&F::multiLine>("multiLine")
        .ReadOnly<&F::isFocused>("isFocused")
        .ReadOnly<&FieldEvent<&F::onValueChanged>>("onValueChanged")
        .ReadOnly<&FieldEvent<&F::onEndEdit>>("onEndEdit")
        .ReadOnly<&FieldEvent<&F::onSubmit>>("onSubmit")
        .Method<&F::ActivateInputField>("ActivateInputField")
        .Method<&F::DeactivateInputField>("DeactivateInputField")
        .Method<&F::MoveTextStart>("MoveTextStart")
        .Method<&F::MoveTextEnd>("MoveTextEnd")
        .Method<&F::ForceLabelUpdate>("ForceLabelUpdate")
        .Method<&HandlePointer<F, &F::OnPointerDown>>("OnPointerDown")
        .Method<&HandlePointer<F, &F::OnBeginDrag>>("OnBeginDrag")
        .Method<&HandlePointer<F, &F::OnDrag>>("OnDrag")
        .Method<&HandlePointer<F, &F::OnEndDrag>>("OnEndDrag")
        .Method<&HandlePointer<F, &F::OnPointerClick>>("OnPointerClick")
        .Finish<Selectable>();
}

}  // namespace

void BindUi(lua_State* L) {
    BindEventSystems(L);
    BindSelectables(L);
    BindControls(L);
    BindScrollRect(L);
    BindInputField(L);
}

}  // namespace hbr::bindings
