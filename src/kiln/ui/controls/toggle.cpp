/*
 * Switches toggles on and off and keeps a group's members exclusive. A click or submit flips the
 * state through Set, which asks the group whether the change may stand; the group in turn calls
 * Set on its other members. Toggles are registered only while enabled, and a toggle must be
 * registered before it can notify its group.
 */
#include "kiln/ui/controls/toggle.h"

#include <algorithm>
#include <stdexcept>

#include "kiln/core/sceno.h"
#include "kiln/ui/graphic.h"

namespace kiln::ui {

// ---- toggles ----

void Toggle::Describe(TypeBuilder<Toggle>& type) {
    type.Field<&Toggle::on>("isOn")
        .Field<&Toggle::groupRef>("group")
        .Field<&Toggle::graphicRef>("graphic")
        .Field<&Toggle::toggleTransition>("toggleTransition")
        .Field<&Toggle::onValueChanged>("onValueChanged");
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Passes the remembered group as both old and new, so the toggle registers again, at the end
    // of the order, without notifying the others.
    SetToggleGroup(groupRef.Raw(), false);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start() {
    PlayEffect(true);
}

void Toggle::SetGroup(ToggleGroup* value) {
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::SetToggleGroup(ToggleGroup* value, bool keep) {
    ToggleGroup* old = groupRef.Raw();
    // Leaving does not forget the group when only the toggle is switched off: it rejoins on enable.
    if (old) old->UnregisterToggle(*this);
    if (keep) groupRef = value;
    if (value && IsActive()) {
        // Registration comes first because NotifyToggleOn throws for a toggle that is not a
        // member.
        value->RegisterToggle(*this);
        if (value != old && on) value->NotifyToggleOn(*this);
    }
}

void Toggle::SetGraphic(Graphic* value) {
    if (graphicRef == value) return;
    graphicRef = value;
    PlayEffect(true);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (on == value) return;
    // Stored before the group is asked, so AnyTogglesOn already sees the new state. If the only
    // toggle on is set to false, none is found, it is turned back on, and listeners receive true.
    // If B goes on while A is on, A finds B on and may go off; A's callback then runs before B's.
    on = value;
    if (ToggleGroup* own = groupRef.Raw(); own && IsActive()) {
        if (on || (!own->AnyTogglesOn() && !own->allowSwitchOff)) {
            // The group keeps one on: this one stays, and the others go off.
            on = true;
            own->NotifyToggleOn(*this, sendCallback);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback) onValueChanged.Invoke(on);
}

// These checks hold for user input only; SetIsOn called from code works on a disabled toggle too.
void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!on);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

// Fades the alpha to 1 or 0 over 0.1 seconds, or at once when instant.
void Toggle::PlayEffect(bool instant) {
    if (Graphic* shown = graphicRef.Raw()) shown->CrossFadeAlpha(on ? 1.0f : 0.0f, instant ? 0 : 0.1f, true);
}

// ---- groups ----

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& type) {
    type.Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff");
}

void ToggleGroup::OnEnable() {
    EnsureValidState();
}

void ToggleGroup::Start() {
    EnsureValidState();
}

// Drops references to destroyed toggles and ignores a second registration, so a member appears
// once.
void ToggleGroup::RegisterToggle(Toggle& toggle) {
    std::erase_if(toggles, [](const Ref<Toggle>& member) { return !member; });
    if (std::find(toggles.begin(), toggles.end(), Ref<Toggle>(&toggle)) == toggles.end())
        toggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase_if(toggles, [&](const Ref<Toggle>& member) { return !member || member.Raw() == &toggle; });
}

// The given toggle should already be on: otherwise, in a group that must keep one on, the last
// member switched off would turn itself on again.
void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    if (std::find(toggles.begin(), toggles.end(), Ref<Toggle>(&toggle)) == toggles.end())
        throw std::invalid_argument("Toggle " + toggle.Name() + " is not part of ToggleGroup " + Name());
    // A toggle's callback may change the group: walk a copy.
    const std::vector<Ref<Toggle>> members = toggles;
    for (const Ref<Toggle>& member : members)
        if (member && member.Raw() != &toggle) member->Set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles.begin(), toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> active;
    for (const Ref<Toggle>& toggle : toggles)
        if (toggle && toggle->isOn()) active.push_back(toggle.Raw());
    return active;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool keep = allowSwitchOff;
    // Without this, Set would turn the last toggle straight back on.
    allowSwitchOff = true;
    const std::vector<Ref<Toggle>> members = toggles;
    for (const Ref<Toggle>& member : members)
        if (member) member->Set(false, sendCallback);
    allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
    // Destroyed members go first, so that the front one picked below exists.
    std::erase_if(toggles, [](const Ref<Toggle>& member) { return !member; });
    if (allowSwitchOff || toggles.empty()) return;
    if (!AnyTogglesOn()) {
        Ref<Toggle> first = toggles.front();
        first->SetIsOn(true);
        // Listeners have run by now and may have destroyed the toggle, so the reference is tested
        // again.
        if (first) NotifyToggleOn(*first);
        return;
    }
    const std::vector<Toggle*> active = ActiveToggles();
    // The earliest member that is on wins: with B and C on in A, B, C, only B stays on.
    if (active.size() > 1) NotifyToggleOn(*active.front());
}

}  // namespace kiln::ui
