#pragma once
// Toggles and toggle groups that report to the scripts. A KToggle shows a checkmark child while on and
// a back child while off, reports its changes under a listener id, can be set without reporting, and
// can refuse being switched off by a click. A KToggleGroup ties its child toggles together, keeps the
// selected index and reports its changes.

#include <cstdint>
#include <memory>

#include "kiln/core/type.h"
#include "kiln/ui/controls/toggle.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"

namespace hbr::ui {

class StateText;

class KToggle : public kiln::ui::Toggle, public IKContainer {
public:
    using ValueEvent = KComponentEvent<KToggle&, bool>;

    static void Describe(kiln::TypeBuilder<KToggle>& type);
    KToggle();

    std::int32_t AddChangeListener() { return globalEventId = KContainer::NewListenerId(); }
    std::int32_t ChangeEventId() const { return globalEventId; }
    /// Switches the toggle without reporting the change; nothing when it already is so.
    void SetToggleStatusWithoutInvoke(bool isOn);
    /// While on, a click cannot switch a checked toggle off.
    void IgnoreDuplicateCheck(bool ignore) { ignore_duplicate_check = ignore; }
    /// The state text of the first direct child that carries one, or null.
    StateText* Label() const;

    /// Raised with the toggle and its state on every change that is not silent.
    ValueEvent& onValueChanged() { return *valueChanged; }
    const std::shared_ptr<ValueEvent>& onValueChangedHandle() const { return valueChanged; }
    void SetOnValueChanged(std::shared_ptr<ValueEvent> value);

protected:
    void Awake() override;
    void OnEnable() override;
    void DoStateTransition(SelectionState state, bool instant) override;
    kiln::Sceno& ContainerSceno() const override { return sceno(); }

private:
    void ShowCheckmark(bool isOn);
    void OnStockValueChanged(bool isOn);

    kiln::Ref<kiln::Sceno> _checkmarkGo;
    kiln::Ref<kiln::Sceno> _backGo;
    bool discard_invoke = false;
    bool ignore_duplicate_check = false;
    std::int32_t globalEventId = 0;
    std::shared_ptr<ValueEvent> valueChanged;
};

class KToggleGroup : public kiln::ui::ToggleGroup, public IKContainer {
public:
    using IndexEvent = KComponentEvent<std::int32_t, std::int32_t>;

    static void Describe(kiln::TypeBuilder<KToggleGroup>& type);

    std::int32_t SelectedIndex() const { return _selectedIndex; }
    /// Switches the toggle at that index on and the others off; the group reports nothing for it, the
    /// toggles report their own changes.
    void SetSelectedIndex(std::int32_t value);
    /// Issues a listener id, and from then on reports every change of the selection to the list queue
    /// under it.
    std::int32_t AddChangeListener();
    std::int32_t ChangeEventId() const { return globalEventId; }
    /// Raised with the listener id and the new index.
    IndexEvent& onSelectedIndexChanged() { return IndexEvent::GetEvent(_onSelectedIndexChanged); }
    const std::shared_ptr<IndexEvent>& onSelectedIndexChangedHandle();

protected:
    void Awake() override;
    void OnEnable() override;
    kiln::Sceno& ContainerSceno() const override { return sceno(); }

private:
    /// The toggle at _selectedIndex on, every other off.
    void TurnOnSelection();
    void OnToggleChanged(KToggle& target, bool isOn);

    std::int32_t _selectedIndex = 0;
    std::shared_ptr<IndexEvent> _onSelectedIndexChanged;
    std::int32_t globalEventId = 0;
};

}  // namespace hbr::ui
