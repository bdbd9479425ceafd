#pragma once
// ShaderMgr: the few shaders that the material effects switch characters to at run time, loaded once
// from the built-in resources folder before the game scene, so that no effect waits for a bundle.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kiln/core/object.h"

namespace kiln {
class Shader;
}

namespace hbr::res::ShaderMgr {

/// Loaded by Init, in this order.
inline constexpr std::array<std::string_view, 6> PreloadShaderPaths = {
    "Start/PreloadShader/Role_Cover",         "Start/PreloadShader/Role_Outline",
    "Start/PreloadShader/Role_Outline_Color", "Start/PreloadShader/Role_Outline_Color_me",
    "Start/PreloadShader/Role_Outline_me",    "Start/PreloadShader/JWCharacterHiden"};

/// Lower-case shader name → shader.
using ShaderTable = std::unordered_map<std::string, kiln::Ref<kiln::Shader>>;
const ShaderTable& Shaders();

/// Loads each preload path from the built-in resources folder and keeps the shader under its own name in
/// lower case; a path that loads nothing is skipped. Main thread.
void Init();
/// The same over other paths (a game, or a test, whose shaders lie elsewhere in the folder).
void Init(std::span<const std::string_view> paths);
/// The preloaded shader of that name, ignoring case; null when there is none.
kiln::Shader* Find(std::string_view name);

}  // namespace hbr::res::ShaderMgr
