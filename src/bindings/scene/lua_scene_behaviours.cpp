// The scene behaviours that the scripts reach: the audio listener, followers, rotators, billboards,
// the scene image and camera output, the cut-scene tool, the state machines' resource tables and the
// colour helper.

#include <cstdint>
#include <memory>
#include <string>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/behaviours/audio_listener_ctrl.h"
#include "scene/behaviours/billboard.h"
#include "scene/behaviours/camera_outputs.h"
#include "scene/behaviours/follow_sth.h"
#include "scene/behaviours/rotators.h"
#include "scene/behaviours/script_helpers.h"

namespace hbr::bindings {
namespace {

// The image takes its target by reference, so a null object has to be refused before the
// dereference. Position 2 follows the scene image itself at 1.
void ApplySceneImage(Misc::SceneImage& image, kiln::Sceno* obj) {
    if (!obj) throw kiln::NullReference("ApplySceneImage needs a scene object at 2");
    image.ApplyImg(*obj);
}

// The billboard only fills the method's first position. The answer depends on the two arguments
// alone, so the handle's own axis and cam properties play no part in it.
kiln::Vector3 GetAxis(Billboard&, std::int32_t axis, kiln::Camera* camera) {
    if (!camera) throw kiln::NullReference("GetAxis needs a camera at 3");
    // The scripts give the axis as a plain number, which is turned into the enum here.
    return Billboard::GetAxis(static_cast<Billboard::Axis>(axis), *camera);
}

/// The colour comes as a Lua integer holding the 32 bits RRGGBBAA, which may be above the signed range.
void SetMaterialColor(kiln::Material* material, std::string name, std::int64_t color) {
    // Checked before the dereference below. The function is static, so the material is at 1 with
    // no handle before it.
    if (!material) throw kiln::NullReference("SetMaterialColor needs a material at 1");
    // The cast keeps the low 32 bits. 0xFF8000FF arrives as 4286578943, above the signed limit of
    // 2147483647, and stays red FF, green 80, blue 00, alpha FF. The same bits read as a signed
    // number, -8388353, give the same colour.
    CommonHelper::SetMaterialColor(*material, name, static_cast<std::uint32_t>(color));
}

// The tool's loader is static. The unnamed parameter lets the scripts call it on a tool's handle,
// and the object goes back as a Ref, not a raw pointer.
kiln::Ref<kiln::Sceno> LoadResource(CinemaPlayTool&, std::string path) {
    return CinemaPlayTool::LoadResource(path);
}

// Static behind a method again. Taking the node as a shared pointer keeps it alive until the
// vector has been read.
kiln::Vector3 GetVector3(CinemaPlayTool&, std::shared_ptr<JsonNode> json) {
    if (!json) throw kiln::NullReference("GetVector3 needs a JSON object at 2");
    return CinemaPlayTool::GetVector3(*json);
}

}  // namespace

// No parent is named, so the one method listed is what this registration offers on a handle.
void Lua_hbr_SceneImage::reg(lua_State* L) {
    Type<Misc::SceneImage>(L, "hbr.SceneImage").Method<&ApplySceneImage>("ApplySceneImage").Finish();
}

void Lua_hbr_AudioListenerCtrl::reg(lua_State* L) {
    Type<AudioListenerCtrl>(L, "hbr.AudioListenerCtrl")
        .Method<&AudioListenerCtrl::SetRefHost>("SetRefHost")
        .StaticProperty<&AudioListenerCtrl::Inst>("Inst")
        .Finish<kiln::Behaviour>();
}

void Lua_hbr_Misc_FollowSth::reg(lua_State* L) {
    Type<Misc::FollowSth>(L, "hbr.Misc.FollowSth")
        .Method<&Misc::FollowSth::Init>("Init")
        .Method<&Misc::FollowSth::Uninit>("Uninit")
        .Finish<kiln::Behaviour>();
}

// LoadResource and GetVector3 are the adapters above, not the tool's static functions of the same
// names, which lack the leading handle.
void Lua_CinemaPlayTool::reg(lua_State* L) {
    Type<CinemaPlayTool>(L, "CinemaPlayTool")
        .Method<&LoadResource>("LoadResource")
        .Method<&GetVector3>("GetVector3")
        .Property<&CinemaPlayTool::cinemaName>("cinemaName")
        .Finish<kiln::ScriptComponent>();
}

// Keys and values are separate properties, so replacing a table from a script takes two
// assignments, and nothing here compares their lengths.
void Lua_StateMachineAssist::reg(lua_State* L) {
    Type<StateMachineAssist>(L, "StateMachineAssist")
        .Property<&StateMachineAssist::scenoResourceKeys>("scenoResourceKeys")
        .Property<&StateMachineAssist::scenoResourceValues>("scenoResourceValues")
        .Property<&StateMachineAssist::soundResourceKeys>("soundResourceKeys")
        .Property<&StateMachineAssist::soundResourceValues>("soundResourceValues")
        .Finish<kiln::ScriptComponent>();
}

void Lua_ExploreOutput::reg(lua_State* L) {
    Type<ExploreOutput>(L, "ExploreOutput")
        .Property<&ExploreOutput::colorRT>("colorRT")
        .Property<&ExploreOutput::depthRT>("depthRT")
        .Finish<kiln::ScriptComponent>();
}

// SetMaterialColor goes through the adapter above for its null check and the narrowing of the
// colour. IsSupportedArKit needs neither and is bound directly.
void Lua_hbr_CommonHelper::reg(lua_State* L) {
    Type<CommonHelper>(L, "hbr.CommonHelper")
        .Static<&SetMaterialColor>("SetMaterialColor")
        .Static<&CommonHelper::IsSupportedArKit>("IsSupportedArKit")
        .Finish();
}

// The axis property belongs to one billboard, while GetAxis works out whichever axis it is passed.
void Lua_hbr_Billboard::reg(lua_State* L) {
    Type<Billboard>(L, "hbr.Billboard")
        .Method<&GetAxis>("GetAxis")
        .Property<&Billboard::axis>("axis")
        .Property<&Billboard::cam>("cam")
        .Finish<kiln::ScriptComponent>();
}

// The three speeds are separate properties, so a script can change one and leave the other two
// alone.
void Lua_RotateThis::reg(lua_State* L) {
    Type<RotateThis>(L, "RotateThis")
        .Property<&RotateThis::rotationSpeedX>("rotationSpeedX")
        .Property<&RotateThis::rotationSpeedY>("rotationSpeedY")
        .Property<&RotateThis::rotationSpeedZ>("rotationSpeedZ")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
