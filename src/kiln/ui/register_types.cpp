/*
 * Tells the type registry about the UI layer's component types, pairing each with its base class,
 * in one function that runs straight through.
 */
#include "kiln/ui/register_types.h"

#include "kiln/core/type.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/controls/selectable.h"
#include "kiln/ui/controls/slider.h"
#include "kiln/ui/controls/toggle.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/image.h"
#include "kiln/ui/mask.h"
#include "kiln/ui/text.h"
#include "kiln/ui/ui_behaviour.h"

namespace kiln::ui {

void RegisterUiTypes() {
    Types::Register<Canvas, Behaviour>();
    Types::Register<CanvasScaler, Behaviour>();
    Types::Register<CanvasGroup, Behaviour>();
    Types::Register<Graphic, Behaviour>();
    Types::Register<BaseMeshEffect, Behaviour>();
    // The order runs from base to derived: Graphic comes before MaskableGraphic, which comes
    // before Image, RawImage and Text. Put a new type below the line that registers its base.
    Types::Register<MaskableGraphic, Graphic>();
    Types::Register<Image, MaskableGraphic>();
    Types::Register<RawImage, MaskableGraphic>();
    Types::Register<Text, MaskableGraphic>();
    Types::Register<Mask, Behaviour>();
    Types::Register<GraphicRaycaster, Behaviour>();
    Types::Register<EventSystem, Behaviour>();
    // UIBehaviour starts the second chain, through Selectable to the controls. Its own base,
    // ScriptComponent, is not registered here, and neither is Behaviour.
    Types::Register<UIBehaviour, ScriptComponent>();
    Types::Register<Selectable, UIBehaviour>();
    Types::Register<Button, Selectable>();
    Types::Register<Toggle, Selectable>();
    Types::Register<ToggleGroup, UIBehaviour>();
    Types::Register<Slider, Selectable>();
    Types::Register<ScrollRect, UIBehaviour>();
    Types::Register<InputField, Selectable>();
    Types::Register<InputCaret, Graphic>();
}

}  // namespace kiln::ui
