/*
 * Small static helpers that pass their work to the Lua colour conversion, the engine's resource
 * loader and the JSON field reader, and the registration of the script components' fields by name.
 */
#include "scene/behaviours/script_helpers.h"

#include "kiln/assets/resources.h"
#include "services/json/json_helper.h"
#include "services/lua_utils.h"

namespace hbr {

void CommonHelper::SetMaterialColor(kiln::Material& material, std::string_view name, std::uint32_t c) {
    // By the RRGGBBAA reading, 0xFF8000FF sets red 1, green 128/255 (about 0.5), blue 0 and alpha
    // 1.
    material.SetColor(name, LuaUtils::UintToColor(c));
}

bool CommonHelper::IsSupportedArKit() {
    return false;
}

void CinemaPlayTool::Describe(kiln::TypeBuilder<CinemaPlayTool>& type) {
    type.Field<&CinemaPlayTool::cinemaName>("cinemaName");
}

kiln::Ref<kiln::Sceno> CinemaPlayTool::LoadResource(std::string_view path) {
    return kiln::Resources::Load(path).As<kiln::Sceno>();
}

kiln::Vector3 CinemaPlayTool::GetVector3(const JsonNode& json) {
    return {JSONHelper::GetFieldFloatSafe(json, "x", 0), JSONHelper::GetFieldFloatSafe(json, "y", 0),
            JSONHelper::GetFieldFloatSafe(json, "z", 0)};
}

// The pairs live in parallel lists, so a key inserted or removed needs the same change in the
// value list.
void StateMachineAssist::Describe(kiln::TypeBuilder<StateMachineAssist>& type) {
    type.Field<&StateMachineAssist::scenoResourceKeys>("scenoResourceKeys")
        .Field<&StateMachineAssist::scenoResourceValues>("scenoResourceValues")
        .Field<&StateMachineAssist::soundResourceKeys>("soundResourceKeys")
        .Field<&StateMachineAssist::soundResourceValues>("soundResourceValues");
}

}  // namespace hbr
