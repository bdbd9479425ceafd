/*
 * Toggles turn the stock change event into a checkmark switch, their own event and a queued
 * report, in that order. Groups listen to the toggles' own event, so a silent change never reaches
 * them. A group's index counts the active toggles below it, depth first, and is worked out afresh
 * each time it is needed.
 */
#include "ui/controls/k_toggle.h"

#include <algorithm>
#include <vector>

#include "kiln/core/process_state.h"
#include "kiln/core/transform.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/state/state_changeable.h"
#include "ui/state/state_facade.h"
#include "ui/widget/object_pool.h"

namespace hbr::ui {
namespace {

/// Toggles are held: one's report may destroy another.
using TogglePool = ListPool<kiln::Ref<KToggle>>;

/// Every active KToggle in `at` and below, depth first.
void Collect(kiln::Sceno& at, std::vector<kiln::Ref<KToggle>>& toggles) {
    KComponentUtility::EachActive<KToggle>(at, [&](KToggle& toggle) { toggles.emplace_back(&toggle); });
}

}  // namespace

// ---- toggles ----

void KToggle::Describe(kiln::TypeBuilder<KToggle>&) {}

// The event is made here because onValueChanged() dereferences it unchecked.
KToggle::KToggle() : valueChanged(std::make_shared<ValueEvent>()) {}

void KToggle::SetOnValueChanged(std::shared_ptr<ValueEvent> value) {
    // The event always exists: a toggle that was given none keeps an empty one.
    valueChanged = value ? std::move(value) : std::make_shared<ValueEvent>();
}

void KToggle::Awake() {
    Toggle::Awake();
    Toggle::onValueChanged.AddListener(this, &KToggle::OnStockValueChanged);
    _checkmarkGo = KComponentUtility::FuzzySeachChild(sceno(), "checkmark");
    _backGo = KComponentUtility::FuzzySeachChild(sceno(), "back");
}

void KToggle::OnEnable() {
    Toggle::OnEnable();
    ShowCheckmark(isOn());
}

void KToggle::DoStateTransition(SelectionState state, bool) {
    StateChangeableFacade::DoStateTransition(*this, state);
}

void KToggle::ShowCheckmark(bool on) {
    if (kiln::Sceno* checkmark = _checkmarkGo.Raw()) checkmark->SetActive(on);
    if (kiln::Sceno* back = _backGo.Raw()) back->SetActive(!on);
}

void KToggle::SetToggleStatusWithoutInvoke(bool on) {
    // Returning here matters: no change would follow to use up the flag.
    if (on == isOn()) return;
    discard_invoke = true;
    SetIsOn(on);
    // The stock toggle reports every change it makes; one that it did not make leaves no flag behind.
    discard_invoke = false;
}

void KToggle::OnStockValueChanged(bool on) {
    kiln::Sceno* checkmark = _checkmarkGo.Raw();
    // The checkmark has not been updated yet, so an active one means the toggle was on before this
    // change. The toggle is then put back on silently: the nested call shows the checkmark and
    // clears the flag, and the switch-off is never reported. A toggle without a checkmark child
    // cannot refuse.
    if (ignore_duplicate_check && !discard_invoke && !on && checkmark && checkmark->activeSelf()) {
        SetToggleStatusWithoutInvoke(true);
        return;
    }
    ShowCheckmark(on);
    if (discard_invoke) {
        discard_invoke = false;
        return;
    }
    // A listener may destroy the toggle, so the id is read only if it still exists.
    kiln::Ref<KToggle> self(this);
    ValueEvent::InvokeEvent(valueChanged, *this, on);
    if (self && globalEventId > 0) GUIEventForwarder::AddUIBoolEvent(globalEventId, on);
}

StateText* KToggle::Label() const {
    return StateText::OfFirstChild(sceno());
}

// ---- groups ----

void KToggleGroup::Describe(kiln::TypeBuilder<KToggleGroup>& type) {
    type.Field<&KToggleGroup::_selectedIndex>("_selectedIndex");
}

void KToggleGroup::Awake() {
    ToggleGroup::Awake();
    // Only direct children join the group, while the index counts active toggles at any depth.
    for (kiln::Transform* child : sceno().transform().Children()) {
        auto* toggle = child->Owner()->GetComponent<KToggle>();
        if (!toggle) continue;
        toggle->SetGroup(this);
        toggle->onValueChanged().AddListener<&KToggleGroup::OnToggleChanged>(this);
    }
    allowSwitchOff = false;
}

void KToggleGroup::OnEnable() {
    ToggleGroup::OnEnable();
    TurnOnSelection();
}

void KToggleGroup::SetSelectedIndex(std::int32_t value) {
    if (value == _selectedIndex) return;
    // Stored before the toggles switch: when the chosen one reports going on, OnToggleChanged
    // finds the same index and raises nothing.
    _selectedIndex = value;
    TurnOnSelection();
}

std::int32_t KToggleGroup::AddChangeListener() {
    globalEventId = KContainer::NewListenerId();
    onSelectedIndexChanged().AddListener<&GUIEventForwarder::AddUIListEvent>();
    return globalEventId;
}

const std::shared_ptr<KToggleGroup::IndexEvent>& KToggleGroup::onSelectedIndexChangedHandle() {
    onSelectedIndexChanged();
    return _onSelectedIndexChanged;
}

void KToggleGroup::TurnOnSelection() {
    auto toggles = kiln::ProcessState<TogglePool>::Get().Take();
    Collect(sceno(), *toggles);
    // Copied because a toggle's listeners may change _selectedIndex during the loop, which must
    // compare against one value throughout.
    const std::int32_t selected = _selectedIndex;
    for (std::size_t i = 0; i < toggles->size(); ++i)
        if (KToggle* toggle = (*toggles)[i].Raw()) toggle->SetIsOn(static_cast<std::int32_t>(i) == selected);
}

void KToggleGroup::OnToggleChanged(KToggle& target, bool isOn) {
    // Moving the selection can report one toggle off and another on; the one going on decides the
    // index.
    if (!isOn) return;
    const std::int32_t old = _selectedIndex;
    auto toggles = kiln::ProcessState<TogglePool>::Get().Take();
    Collect(sceno(), *toggles);
    const auto found = std::find(toggles->begin(), toggles->end(), kiln::Ref<KToggle>(&target));
    // With three active toggles, the last one going on gives index 2; were the first inactive, it
    // would give 1. A target that is not among them leaves the index alone, and nothing is raised.
    if (found != toggles->end()) _selectedIndex = static_cast<std::int32_t>(found - toggles->begin());
    if (_selectedIndex != old)
        IndexEvent::InvokeEvent(_onSelectedIndexChanged, globalEventId, _selectedIndex);
}

}  // namespace hbr::ui
