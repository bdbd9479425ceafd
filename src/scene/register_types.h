#pragma once

namespace hbr {

/// Registers the scene's component and asset types; after the engine's and the add-ons'.
void RegisterSceneTypes();

}  // namespace hbr
