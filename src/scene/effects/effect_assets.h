#pragma once
// What the effects take from the resource system: materials and shaders by path, copies of materials,
// the preloaded shaders by name, the parking node of pooled placeholders and the main camera.

#include <string_view>

#include "kiln/core/object.h"

namespace kiln {
class Camera;
class Material;
class Shader;
class Transform;
}  // namespace kiln

namespace hbr::EffectAssets {

/// The material that the resource manager has loaded under `path` (marked in use), or null; null too
/// before the manager has a loader.
kiln::Material* GetMaterial(std::string_view path);
/// A new copy of `material`, named as a clone; the caller owns and destroys it.
kiln::Ref<kiln::Material> InstanceObject(const kiln::Material& material);
/// The resource manager's shader under `path`, else the one its loader knows as `name`; null when there
/// is neither, or no loader yet.
kiln::Shader* GetShader(std::string_view path, std::string_view name);
/// One of the shaders preloaded before the game scene (res::ShaderMgr), by name in any case, or null.
kiln::Shader* FindShader(std::string_view name);
/// The resource manager's parking node, "_RecycleBin", under which inactive objects wait; null before
/// the manager has made it.
kiln::Transform* RecycleBin();
/// The main camera as the services find it (the camera of "Main Camera"), or null.
kiln::Camera* MainCamera();

}  // namespace hbr::EffectAssets
