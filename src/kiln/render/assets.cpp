/*
 * Turns a package path into a drawing asset, and a material's JSON into a `Material`. `Load`
 * answers from the map in `RenderState` or hands the path to `LoadNew`, which picks a parser by
 * the file's ending. A material's own shader and pictures come back through `Load`, so loading one
 * ".mat" can nest further loads and fill several entries of the map. Parsers report a broken file
 * by throwing, and `Load` is where that becomes a logged error and a null result.
 */
#include "kiln/render/assets.h"

#include <nlohmann/json.hpp>

#include "kiln/core/log_stream.h"
#include "kiln/core/type.h"
#include "kiln/io/paths.h"
#include "kiln/render/camera.h"
#include "kiln/render/light.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"
#include "kiln/render/render_state.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/skinned_mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/render/webcam_texture.h"

namespace kiln {

namespace {

// The length test must come first: without it a text shorter than `end` would make the start
// position wrap round and `substr` throw. Case counts, so "A.PNG" does not end with ".png".
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Null means only that the package has no such file; a file that is there but cannot be used ends
// in an exception, which `Load` logs. The built-in names are compared before the package is read,
// so a package file called "builtin/Cube" would not be reached.
Ref<Object> LoadNew(const std::string& path) {
    static const std::pair<std::string_view, PrimitiveType> primitives[] = {
        {"builtin/Cube", PrimitiveType::Cube},
        {"builtin/Sphere", PrimitiveType::Sphere},
        {"builtin/Plane", PrimitiveType::Plane},
        {"builtin/Quad", PrimitiveType::Quad}};
    for (const auto& [name, type] : primitives)
        if (path == name) return Ref<Object>(&Mesh::Builtin(type));
    std::optional<std::string> bytes = io::CurrentPackage().Read(path);
    if (!bytes) return nullptr;
    if (EndsWith(path, ".png") || EndsWith(path, ".jpg") || EndsWith(path, ".jpeg"))
        return Texture2D::Decode(*bytes, path);
    if (EndsWith(path, ".shader")) return Shader::Parse(*bytes, path);
    if (EndsWith(path, ".mat")) return Material::Parse(*bytes, path);
    throw std::runtime_error(path + " is not a drawing asset (.png, .jpg, .shader, .mat)");
}

}  // namespace

Ref<Object> RenderAssets::Load(std::string_view path) {
    RenderState& state = RenderState::Get();
    const std::string key(path);
    // An entry that holds null counts as absent and is loaded again.
    if (auto found = state.assets.find(key); found != state.assets.end() && found->second)
        return found->second;
    try {
        Ref<Object> asset = LoadNew(key);
        // Stored only after `LoadNew` has returned, because a material re-enters `Load` and
        // changes the map meanwhile. A missing or broken file leaves no entry, so the next call
        // for it reads the package again, and logs again if it is broken.
        if (asset) state.assets[key] = asset;
        return asset;
    } catch (const std::exception& error) {
        debug::Error(error.what());
        return nullptr;
    }
}

// A missing asset gives null without a message from here; an asset of the wrong type is logged
// with both type names, then dropped. It stays in the map, since `Load` has already stored it.
Ref<Object> RenderAssets::Resolve(std::string_view path, const TypeInfo& type) {
    Ref<Object> asset = Load(path);
    if (asset && !type.IsInstance(asset.Raw())) {
        debug::Error(std::string(path) + " is a " + asset->Type().Name() + ", not a " + type.Name());
        return nullptr;
    }
    return asset;
}

// Looks references up through `Load` and returns an empty reference for a wrong type, without the
// message `Resolve` would log. The full `Parse` then throws its own error, which names the
// material and the property at fault.
Ref<Material> Material::Parse(std::string_view text, std::string_view file) {
    return Parse(text, file, [](std::string_view path, const TypeInfo& type) {
        Ref<Object> asset = RenderAssets::Load(path);
        return type.IsInstance(asset.Raw()) ? asset : Ref<Object>();
    });
}

// Reads the shader first, because the material is built on it and the properties are checked
// against its declarations. Any mistake throws a `ShaderError` that begins with the file's name,
// so the caller gets either a complete material or none. Keys it does not know are ignored.
Ref<Material> Material::Parse(std::string_view text, std::string_view file, const AssetLookup& resolve) {
    const std::string name(file);
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw ShaderError(name + ": the material is not JSON: " + error.what());
    }
    if (!json.is_object()) throw ShaderError(name + ": a material is a JSON object");
    // Always throws, though its type is void. The code below relies on that: nothing after a call
    // to `fail` runs, so `shader` is not null once the material is made.
    const auto fail = [&](const std::string& what) -> void { throw ShaderError(name + ": " + what); };
    Shader* shader = nullptr;
    if (auto at = json.find("shader"); at != json.end()) {
        if (!at->is_string()) fail("\"shader\" is a shader's name or path");
        const std::string shaderName = at->get<std::string>();
        // A value ending in ".shader" is a path and goes through `resolve`; any other is taken as
        // a shader's name.
        shader = EndsWith(shaderName, ".shader") ? resolve(shaderName, Types::Of<Shader>()).As<Shader>().Raw()
                                                 : Shader::Find(shaderName);
        if (!shader) fail("no shader " + shaderName);
    } else {
        fail("the material names no \"shader\"");
    }
    Ref<Material> material = New<Material>(shader);
    material->SetName(name);
    if (auto at = json.find("renderQueue"); at != json.end()) {
        // The JSON library keeps 2000 and 2000.0 apart, so the second is refused here.
        if (!at->is_number_integer()) fail("\"renderQueue\" is a whole number");
        material->SetRenderQueue(at->get<int>());
    }
    if (auto at = json.find("globalIlluminationFlags"); at != json.end()) {
        // The range is tested before the cast, which would take any integer: 7 passes, 8 fails.
        if (!at->is_number_integer() || at->get<int>() < 0 || at->get<int>() > 7)
            fail("\"globalIlluminationFlags\" is a whole number from 0 to 7");
        material->globalIlluminationFlags = static_cast<MaterialGlobalIlluminationFlags>(at->get<int>());
    }
    if (auto at = json.find("keywords"); at != json.end()) {
        if (!at->is_array()) fail("\"keywords\" is a list of names");
        for (const auto& keyword : *at) {
            if (!keyword.is_string()) fail("\"keywords\" is a list of names");
            material->EnableKeyword(keyword.get<std::string>());
        }
    }
    if (auto at = json.find("properties"); at != json.end()) {
        if (!at->is_object()) fail("\"properties\" is an object of values by name");
        for (const auto& [key, value] : at->items()) {
            // Null when the shader does not declare the property. The value is still set then, and
            // a list counts as a colour.
            const Shader::Property* declared = shader->FindProperty(ShaderProperty::ToID(key));
            // The JSON type picks the setter. `true` is not a number to the library, so it falls
            // through to the last branch and fails.
            if (value.is_number()) {
                material->SetFloat(key, value.get<float>());
            } else if (value.is_string()) {
                Ref<Texture2D> texture =
                    resolve(value.get<std::string>(), Types::Of<Texture2D>()).As<Texture2D>();
                if (!texture) fail("property " + key + ": no picture " + value.get<std::string>());
                material->SetTexture(key, texture.Raw());
            } else if (value.is_array() && value.size() >= 3 && value.size() <= 4) {
                // The fourth number is optional and stays 1: [1, 0.5, 0] gives (1, 0.5, 0, 1).
                float v[4] = {0, 0, 0, 1};
                for (std::size_t i = 0; i < value.size(); ++i) {
                    if (!value[i].is_number())
                        fail("property " + key + " holds something other than numbers");
                    v[i] = value[i].get<float>();
                }
                if (declared && declared->type == PropertyType::Vector)
                    material->SetVector(key, Vector4(v[0], v[1], v[2], v[3]));
                else
                    material->SetColor(key, Color{v[0], v[1], v[2], v[3]});
            } else {
                fail("property " + key + " is a number, a list of 3 or 4 numbers, or a picture's path");
            }
        }
    }
    return material;
}

// Where a type and its base are both registered here, the base comes first, as `Texture` before
// `Texture2D` and `Renderer` before `MeshRenderer`. Keep new lines in that order.
void RegisterRenderTypes() {
    Types::Register<Texture, Object>();
    Types::Register<Texture2D, Texture>();
    Types::Register<RenderTexture, Texture>();
    Types::Register<RenderDepthTexture, Texture>();
    Types::Register<WebCamTexture, Texture>();
    Types::Register<Shader, Object>();
    Types::Register<Material, Object>();
    Types::Register<Mesh, Object>();
    Types::Register<Camera, Behaviour>();
    Types::Register<ImageEffect, ScriptComponent>();
    Types::Register<CameraPostRender, ScriptComponent>();
    Types::Register<RenderObjectListener, ScriptComponent>();
    Types::Register<Light, Behaviour>();
    Types::Register<Renderer, Behaviour>();
    Types::Register<MeshFilter, Component>();
    Types::Register<MeshRenderer, Renderer>();
    Types::Register<Sprite, Object>();
    Types::Register<SpriteRenderer, Renderer>();
    Types::Register<SkinnedMeshRenderer, Renderer>();
    Types::Register<ParticleSystem, Component>();
    Types::Register<ParticleSystemRenderer, Renderer>();
    Types::Register<SceneLightmaps, SceneSettings>("Lightmaps");
}

}  // namespace kiln
