#pragma once

namespace kiln::ui {

/// Registers the UI layer's types: canvases, scalers, groups, graphics, images, raw images, the
/// ray-caster and the event system. Call after the render types are registered.
void RegisterUiTypes();

}  // namespace kiln::ui
