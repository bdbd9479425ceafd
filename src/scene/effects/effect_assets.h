#pragma once
// What the effects take from the resource system: materials and shaders by path, copies of materials,
// the preloaded shaders by name, the parking node of pooled placeholders and the main camera. Until
// the resource manager serves them, the app package's drawing assets stand in for its caches.

#include <string_view>

#include "kiln/core/object.h"

namespace kiln {
class Camera;
class Material;
class Shader;
class Transform;
}  // namespace kiln

namespace hbr::EffectAssets {

/// The loaded material at `path`, or null.
kiln::Material* GetMaterial(std::string_view path);
/// A new copy of `material`, named as a clone; the caller owns and destroys it.
kiln::Ref<kiln::Material> InstanceObject(const kiln::Material& material);
/// The shader cached under `path`, else the one called `name`; null when there is neither.
kiln::Shader* GetShader(std::string_view path, std::string_view name);
/// A preloaded shader by name, or null.
kiln::Shader* FindShader(std::string_view name);
/// The long-lived node "_RecycleBin" at (1000, 1000, 1000), under which inactive objects wait.
kiln::Transform& RecycleBin();
/// The camera of the scene object "Main Camera", or null.
kiln::Camera* MainCamera();

}  // namespace hbr::EffectAssets
