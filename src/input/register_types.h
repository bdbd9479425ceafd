#pragma once

namespace hbr {

/// The input manager, the keyboard and on-screen sticks and their parts, and the skill-aiming controls.
void RegisterInputTypes();

}  // namespace hbr
