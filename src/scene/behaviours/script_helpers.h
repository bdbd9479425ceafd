#pragma once
// Small things the scripts use: CommonHelper's static helpers, CinemaPlayTool's for the cut-scenes, and
// StateMachineAssist, the resource tables of a scene's visual state machines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/shader.h"
#include "services/json/json_node.h"

namespace hbr {

class CommonHelper {
public:
    /// Sets the colour property `name` of `material` to `c` read as RRGGBBAA, each channel over 255.
    static void SetMaterialColor(kiln::Material& material, std::string_view name, std::uint32_t c);
    /// Augmented reality is not offered on any platform.
    static bool IsSupportedArKit();
};

class CinemaPlayTool : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<CinemaPlayTool>& type);

    std::string cinemaName;  ///< For the scripts.

    /// The scene object template at `path` of the built-in resources; none when the asset is missing or
    /// of another kind.
    static kiln::Ref<kiln::Sceno> LoadResource(std::string_view path);
    /// The numbers under "x", "y" and "z"; 0 for each that is missing or no number.
    static kiln::Vector3 GetVector3(const JsonNode& json);
};

/// Key i belongs to value i.
class StateMachineAssist : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<StateMachineAssist>& type);

    std::vector<std::string> scenoResourceKeys;
    std::vector<std::string> scenoResourceValues;
    std::vector<std::string> soundResourceKeys;
    std::vector<std::string> soundResourceValues;
};

}  // namespace hbr
