#pragma once
// Drawing assets by package path, until the resource system takes over: shaders ("*.shader"), pictures
// ("*.png", "*.jpg"), materials ("*.mat", JSON) and the built-in meshes ("builtin/Cube", "builtin/Sphere",
// "builtin/Plane", "builtin/Quad"). Each path is loaded once and kept for the run.

#include <string_view>

#include "kiln/core/object.h"

namespace kiln {

class TypeInfo;

class RenderAssets {
public:
    /// The asset at `path` in the app package, or null when there is none. A broken file is logged as
    /// an error naming it, and null is returned.
    static Ref<Object> Load(std::string_view path);
    template <class T>
    static Ref<T> Load(std::string_view path) {
        return Load(path).As<T>();
    }
    /// For the scene loader's asset references: the asset when it is of `type`, else null.
    static Ref<Object> Resolve(std::string_view path, const TypeInfo& type);
};

/// Registers the drawing types (Camera, Light, renderers, Mesh, Material, Shader, textures, sprites,
/// particle systems).
void RegisterRenderTypes();

}  // namespace kiln
