#pragma once

namespace hbr {

/// Registers the start components, the logo and the loading screen.
void RegisterBootTypes();

}  // namespace hbr
