/*
 * Keeps track of whether a control is pressed, hovered, selected or disabled, and shows that by
 * tinting a graphic or swapping a sprite. The pointer and selection handlers only set flags;
 * currentSelectionState derives one state from them, and DoStateTransition displays it. Changes to
 * the settings take the same path through EvaluateAndTransitionToSelectionState. Enabling and
 * disabling apply the state without a fade.
 */
#include "kiln/ui/controls/selectable.h"

#include "kiln/core/sceno.h"
#include "kiln/render/sprite.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/image.h"

namespace kiln::ui {

void ColorBlock::Describe(TypeBuilder<ColorBlock>& type) {
    type.Field<&ColorBlock::normalColor>("normalColor")
        .Field<&ColorBlock::highlightedColor>("highlightedColor")
        .Field<&ColorBlock::pressedColor>("pressedColor")
        .Field<&ColorBlock::disabledColor>("disabledColor")
        .Field<&ColorBlock::colorMultiplier>("colorMultiplier")
        .Field<&ColorBlock::fadeDuration>("fadeDuration");
}

void SpriteState::Describe(TypeBuilder<SpriteState>& type) {
    type.Field<&SpriteState::highlightedSprite>("highlightedSprite")
        .Field<&SpriteState::pressedSprite>("pressedSprite")
        .Field<&SpriteState::disabledSprite>("disabledSprite");
}

void Selectable::Describe(TypeBuilder<Selectable>& type) {
    type.Field<&Selectable::interactableValue>("interactable")
        .Field<&Selectable::transitionValue>("transition")
        .Field<&Selectable::colorsValue>("colors")
        .Field<&Selectable::spritesValue>("spriteState")
        .Field<&Selectable::target>("targetGraphic");
}

void Selectable::Awake() {
    // A target that is already set is kept; only an empty one falls back to a graphic on the same
    // object.
    if (!target) target = sceno().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    pointerDown = false;
    // The object may have become the selected one while this component was disabled, when
    // `selected` was cleared, so the flag is read back from the event system.
    if (EventSystem* system = EventSystem::current();
        system && system->currentSelectedGameObject() == Owner())
        selected = true;
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
    InstantClearState();
}

void Selectable::SetInteractable(bool value) {
    if (value == interactableValue) return;
    // Set before the selection is given up, so that state worked out during the deselection
    // already comes out as Disabled.
    interactableValue = value;
    if (!value)
        if (EventSystem* system = EventSystem::current();
            system && system->currentSelectedGameObject() == Owner())
            system->SetSelectedGameObject(nullptr);
    EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const {
    // Owner() is tested before sceno() is used, and the enclosing canvas groups can switch the
    // control off although its own flag is on.
    return interactableValue && Owner() && CanvasGroup::InteractableAt(sceno());
}

void Selectable::SetTransition(Transition value) {
    if (value == transitionValue) return;
    // The old way of showing leaves nothing behind.
    DoStateTransition(SelectionState::Normal, true);
    transitionValue = value;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::SetColors(const ColorBlock& value) {
    if (value == colorsValue) return;
    colorsValue = value;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::SetSpriteState(const SpriteState& value) {
    spritesValue = value;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::SetTargetGraphic(Graphic* value) {
    if (target == value) return;
    target = value;
    EvaluateAndTransitionToSelectionState();
}

Image* Selectable::image() const {
    return dynamic_cast<Image*>(target.Raw());
}

// The order of the tests decides: Disabled beats everything, and Pressed beats Highlighted. A
// press dragged off the control no longer shows as Pressed, but does again if the pointer returns
// before the release. A selected control stays Highlighted without the pointer.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown && pointerInside) return SelectionState::Pressed;
    if (selected || pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem* system = EventSystem::current();
    // A selection made from within another selection change is dropped, not queued.
    if (!system || system->alreadySelecting() || !Owner()) return;
    system->SetSelectedGameObject(&sceno());
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    // While inactive only the flags and settings change; OnEnable shows the resulting state.
    if (!IsActive()) return;
    DoStateTransition(currentSelectionState(), false);
}

// Flags are cleared first, but the state shown is Normal whatever they say, even for a control
// that is not interactable.
void Selectable::InstantClearState() {
    pointerInside = false;
    pointerDown = false;
    selected = false;
    DoStateTransition(SelectionState::Normal, true);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    switch (transitionValue) {
        case Transition::None: break;
        case Transition::ColorTint: {
            Graphic* graphic = target.Raw();
            if (!graphic) break;
            Color tint = colorsValue.normalColor;
            if (state == SelectionState::Highlighted) tint = colorsValue.highlightedColor;
            if (state == SelectionState::Pressed) tint = colorsValue.pressedColor;
            if (state == SelectionState::Disabled) tint = colorsValue.disabledColor;
            const float m = colorsValue.colorMultiplier;
            // The multiplier scales alpha too: a tint of 0.5 in all four channels with a
            // multiplier of 2 becomes 1 in each.
            graphic->CrossFadeColor({tint.r * m, tint.g * m, tint.b * m, tint.a * m},
                                    instant ? 0 : colorsValue.fadeDuration, true, true);
            break;
        }
        case Transition::SpriteSwap: {
            // A target that is not an Image gives null here, and the swap then shows nothing.
            Image* picture = image();
            if (!picture) break;
            Ref<Sprite> shown;
            if (state == SelectionState::Highlighted) shown = spritesValue.highlightedSprite;
            if (state == SelectionState::Pressed) shown = spritesValue.pressedSprite;
            if (state == SelectionState::Disabled) shown = spritesValue.disabledSprite;
            // In the Normal state `shown` is still empty, so the override is set to null. The same
            // happens for a state without a sprite of its own.
            picture->SetOverrideSprite(shown.Raw());
            break;
        }
    }
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    // Selection comes before the pressed flag, so handlers it runs do not yet see this press. A
    // control that is not interactable is not selected but still records the press, and shows
    // Pressed if it becomes interactable while held.
    if (IsInteractable() && Owner())
        if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(&sceno(), &data);
    pointerDown = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    // Cleared wherever the release happens and whether or not the control is interactable, so no
    // press is left over.
    pointerDown = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    selected = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    selected = false;
    EvaluateAndTransitionToSelectionState();
}

}  // namespace kiln::ui
