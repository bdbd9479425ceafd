#pragma once
// Selectables: the controls a pointer presses. A selectable is in one of four states (normal,
// highlighted while the pointer is over it or while it is selected, pressed while the pointer holds it
// down over it, disabled while it is not interactable) and shows the state on its target graphic by a
// colour tint or by a sprite swap. A press on an interactable selectable selects it.

#include <cstdint>

#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/ui_behaviour.h"

namespace kiln {
class Sprite;
}

namespace kiln::ui {

class Image;

/// The tints of the four states.
struct ColorBlock {
    static void Describe(TypeBuilder<ColorBlock>& type);
    static ColorBlock defaultColorBlock() { return {}; }

    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    /// Multiplies every tint (brightens beyond white when above 1).
    float colorMultiplier = 1;
    /// Seconds a change of state takes, in real time.
    float fadeDuration = 0.1f;

    bool operator==(const ColorBlock&) const = default;
};

/// The sprites of the three states other than normal, which shows the image's own sprite.
struct SpriteState {
    static void Describe(TypeBuilder<SpriteState>& type);
    Ref<Sprite> highlightedSprite;
    Ref<Sprite> pressedSprite;
    Ref<Sprite> disabledSprite;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    /// How a state is shown.
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    /// The states, in the order the state visuals name them.
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    static void Describe(TypeBuilder<Selectable>& type);

    bool interactable() const { return interactableValue; }
    /// Turning it off deselects the selectable.
    void SetInteractable(bool value);
    /// Interactable, and so are the canvas groups above it.
    bool IsInteractable() const;

    Transition transition() const { return transitionValue; }
    void SetTransition(Transition value);
    const ColorBlock& colors() const { return colorsValue; }
    void SetColors(const ColorBlock& value);
    const SpriteState& spriteState() const { return spritesValue; }
    void SetSpriteState(const SpriteState& value);
    /// What shows the states; the graphic on the same object when none was set.
    Graphic* targetGraphic() const { return target.Raw(); }
    void SetTargetGraphic(Graphic* value);
    /// The target graphic as an image, or null.
    Image* image() const;

    SelectionState currentSelectionState() const;
    /// Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Shows `state`: a tint fading over the colour block's duration (at once when `instant`), or a
    /// sprite. Controls that show their states otherwise override it.
    virtual void DoStateTransition(SelectionState state, bool instant);
    /// Shows the state the selectable is in now.
    void EvaluateAndTransitionToSelectionState();
    /// Forgets pointer and selection and shows the normal state at once.
    void InstantClearState();
    bool hasSelection() const { return selected; }

private:
    bool interactableValue = true;
    Transition transitionValue = Transition::ColorTint;
    ColorBlock colorsValue;
    SpriteState spritesValue;
    Ref<Graphic> target;

    bool pointerInside = false;
    bool pointerDown = false;
    bool selected = false;
};

}  // namespace kiln::ui
