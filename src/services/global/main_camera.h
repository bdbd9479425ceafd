#pragma once
// The main camera of the running scene, as the input and UI services find it: the camera of the scene
// object "Main Camera", looked up by name and cached in HbrGlobal's state.

namespace kiln {
class Camera;
}

namespace hbr::HbrGlobal {

/// When no live "Main Camera" is cached, finds the active object of that name and caches it; on that
/// call only, the camera of its child "Blt Camera" is returned instead while that child is itself
/// active. Otherwise the cached object's camera; null when there is no such object (or it has no
/// camera).
kiln::Camera* GetMainCamera();

}  // namespace hbr::HbrGlobal
