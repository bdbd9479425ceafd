#pragma once
// The base of the UI layer's controls.

#include "kiln/core/component.h"

namespace kiln::ui {

/// A component of the UI layer: it has routines (for fades and repeated presses) and knows whether it
/// is active.
class UIBehaviour : public ScriptComponent {
public:
    /// Enabled, on an object active in its hierarchy, and awake.
    bool IsActive() const { return IsActiveAndEnabled(); }
};

}  // namespace kiln::ui
