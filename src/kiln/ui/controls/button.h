#pragma once
// Buttons: a selectable that raises onClick when it is clicked, or submitted while selected.

#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/ui/controls/selectable.h"
#include "kiln/ui/ui_event.h"

namespace kiln::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    using ClickEvent = Event<>;

    static void Describe(TypeBuilder<Button>& type);

    /// Raised by a left click, and by a submit, while the button is active and interactable.
    ClickEvent onClick;

    void OnPointerClick(PointerEventData& data) override;
    /// Clicks, and shows the pressed state for the colour block's fade time.
    void OnSubmit(BaseEventData& data) override;

private:
    void Press();
    /// Returns a submitted button from its pressed look to its state once the fade time has passed.
    static Routine EndSubmit(Ref<Button> button, float seconds);
};

}  // namespace kiln::ui
