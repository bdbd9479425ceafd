/*
 * Raises onClick from a left click or a submit through one shared check, and holds the pressed
 * look after a submit with a timed routine.
 */
#include "kiln/ui/controls/button.h"

#include "kiln/core/routine.h"

namespace kiln::ui {

void Button::Describe(TypeBuilder<Button>& type) {
    type.Field<&Button::onClick>("onClick");
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
    // A click may have switched the button off.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(SelectionState::Pressed, false);
    StartRoutine(EndSubmit(this, colors().fadeDuration));
}

// Static, with a Ref, because the button may be destroyed during the wait; the Ref is tested
// before use.
Routine Button::EndSubmit(Ref<Button> button, float seconds) {
    auto wait = WaitForSecondsRealtime{seconds};
    co_yield wait;
    if (button) button->EvaluateAndTransitionToSelectionState();
}

}  // namespace kiln::ui
