#pragma once
// Toggles: a selectable that a click switches on and off, showing its graphic (a checkmark) while on.
// Toggles in one group are switched on one at a time.

#include <vector>

#include "kiln/core/type.h"
#include "kiln/ui/controls/selectable.h"
#include "kiln/ui/ui_event.h"

namespace kiln::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    using ValueEvent = Event<bool>;
    /// How the graphic follows the state: fading in and out, or at once.
    enum class ToggleTransition { None = 0, Fade = 1 };

    static void Describe(TypeBuilder<Toggle>& type);

    bool isOn() const { return on; }
    /// Sets the state and raises onValueChanged when it changed. In a group that must keep one toggle
    /// on, switching the last one off leaves it on (and says so).
    void SetIsOn(bool value) { Set(value, true); }
    /// The same, raising onValueChanged only when `sendCallback`.
    void Set(bool value, bool sendCallback);

    ToggleGroup* group() const { return groupRef.Raw(); }
    /// Leaves the old group and joins the new one; a toggle that is on switches the group's others off.
    void SetGroup(ToggleGroup* value);

    /// Shown while on.
    Graphic* graphic() const { return graphicRef.Raw(); }
    void SetGraphic(Graphic* value);
    ToggleTransition toggleTransition = ToggleTransition::Fade;

    ValueEvent onValueChanged;

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend class ToggleGroup;
    void SetToggleGroup(ToggleGroup* value, bool keep);
    void InternalToggle();
    void PlayEffect(bool instant);

    bool on = false;
    Ref<ToggleGroup> groupRef;
    Ref<Graphic> graphicRef;
};

class ToggleGroup : public UIBehaviour {
public:
    static void Describe(TypeBuilder<ToggleGroup>& type);

    /// Whether every toggle of the group may be off; when not, one stays on.
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    /// Switches the group's other toggles off. Throws std::invalid_argument for a toggle of another
    /// group.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    /// The toggles that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    /// Switches every toggle off, even when the group must keep one on.
    void SetAllTogglesOff(bool sendCallback = true);
    /// Where one toggle must stay on: switches the first on when none is, and all but one off when
    /// several are.
    void EnsureValidState();
    /// The members, in the order they joined.
    const std::vector<Ref<Toggle>>& Toggles() const { return toggles; }

protected:
    void OnEnable() override;
    void Start() override;

private:
    std::vector<Ref<Toggle>> toggles;
};

}  // namespace kiln::ui
