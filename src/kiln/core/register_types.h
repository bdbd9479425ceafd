#pragma once

namespace kiln {

/// Registers the core's types: Object, Sceno, Component, Behaviour, ScriptComponent, Transform,
/// RectTransform. Call once before making objects.
void RegisterCoreTypes();

}  // namespace kiln
