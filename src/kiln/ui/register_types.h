#pragma once

namespace kiln::ui {

/// Registers the UI layer's types: canvases, scalers, groups, graphics, images, raw images, texts, the
/// ray-caster, the event system and the controls. Call after the render types are registered.
void RegisterUiTypes();

}  // namespace kiln::ui
