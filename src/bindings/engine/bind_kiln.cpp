// The registrations of the engine layer, in their fixed order. Parents come before their children;
// each engine module adds its types in its own place below (UI, audio and animation follow the core
// when they arrive).

#include <iterator>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/scene.h"
#include "kiln/core/transform.h"

namespace hbr::bindings {
namespace {

void BindLogType(lua_State* L) {
    using kiln::LogType;
    Enum(L, "KilnEngine.LogType")
        .Value("Error", static_cast<lua_Integer>(LogType::Error))
        .Value("Assert", static_cast<lua_Integer>(LogType::Assert))
        .Value("Warning", static_cast<lua_Integer>(LogType::Warning))
        .Value("Log", static_cast<lua_Integer>(LogType::Log))
        .Value("Exception", static_cast<lua_Integer>(LogType::Exception));
}

void BindRuntimePlatform(lua_State* L) {
    using kiln::RuntimePlatform;
    Enum(L, "KilnEngine.RuntimePlatform")
        .Value("LinuxPlayer", static_cast<lua_Integer>(RuntimePlatform::LinuxPlayer))
        .Value("WindowsPlayer", static_cast<lua_Integer>(RuntimePlatform::WindowsPlayer))
        .Value("WindowsEditor", static_cast<lua_Integer>(RuntimePlatform::WindowsEditor))
        .Value("OSXPlayer", static_cast<lua_Integer>(RuntimePlatform::OSXPlayer))
        .Value("Android", static_cast<lua_Integer>(RuntimePlatform::Android))
        .Value("IPhonePlayer", static_cast<lua_Integer>(RuntimePlatform::IPhonePlayer));
}

void BindNetworkReachability(lua_State* L) {
    using kiln::NetworkReachability;
    Enum(L, "KilnEngine.NetworkReachability")
        .Value("NotReachable", static_cast<lua_Integer>(NetworkReachability::NotReachable))
        .Value("ReachableViaCarrierDataNetwork",
               static_cast<lua_Integer>(NetworkReachability::ReachableViaCarrierDataNetwork))
        .Value("ReachableViaLocalAreaNetwork",
               static_cast<lua_Integer>(NetworkReachability::ReachableViaLocalAreaNetwork));
}

void BindLoadSceneMode(lua_State* L) {
    Enum(L, "KilnEngine.LoadSceneMode")
        .Value("Single", static_cast<lua_Integer>(kiln::LoadSceneMode::Single))
        .Value("Additive", static_cast<lua_Integer>(kiln::LoadSceneMode::Additive));
}

void BindSpace(lua_State* L) {
    using kiln::Transform;
    Enum(L, "KilnEngine.Space")
        .Value("World", static_cast<lua_Integer>(Transform::Space::World))
        .Value("Self", static_cast<lua_Integer>(Transform::Space::Self));
}

/// The rect transform's own enumerations; the rect transform itself crosses as the scene-object handle.
void BindRectTransformEnums(lua_State* L) {
    using kiln::RectTransform;
    Enum(L, "KilnEngine.RectTransform.Edge")
        .Value("Left", static_cast<lua_Integer>(RectTransform::Edge::Left))
        .Value("Right", static_cast<lua_Integer>(RectTransform::Edge::Right))
        .Value("Top", static_cast<lua_Integer>(RectTransform::Edge::Top))
        .Value("Bottom", static_cast<lua_Integer>(RectTransform::Edge::Bottom));
    Enum(L, "KilnEngine.RectTransform.Axis")
        .Value("Horizontal", static_cast<lua_Integer>(RectTransform::Axis::Horizontal))
        .Value("Vertical", static_cast<lua_Integer>(RectTransform::Axis::Vertical));
}

using Registration = void (*)(lua_State*);

/// The engine's registrations, in order.
constexpr Registration engineRegistrations[] = {
    // Math.
    &Lua_KilnEngine_Vector4::reg,
    &Lua_KilnEngine_Quaternion::reg,
    &Lua_KilnEngine_Matrix4x4::reg,
    &Lua_KilnEngine_Rect::reg,
    &Lua_KilnEngine_Bounds::reg,
    &Lua_KilnEngine_Ray::reg,
    &Lua_KilnEngine_Color::reg,
    &Lua_KilnEngine_Mathf::reg,
    // The app, the device and time.
    &BindLogType,
    &BindRuntimePlatform,
    &BindNetworkReachability,
    &Lua_KilnEngine_Application::reg,
    &Lua_KilnEngine_Screen::reg,
    &Lua_KilnEngine_SystemInfo::reg,
    &Lua_KilnEngine_Time::reg,
    &Lua_KilnEngine_PlayerPrefs::reg,
    // Scenes and scene objects.
    &Lua_KilnEngine_AsyncOperation::reg,
    &BindLoadSceneMode,
    &Lua_KilnEngine_Scene::reg,
    &Lua_KilnEngine_Scenes::reg,
    &Lua_KilnEngine_Layers::reg,
    &BindSpace,
    &BindRectTransformEnums,
    // Components: parents are the object root and the behaviour type of BindEngineObjects.
    &Lua_KilnEngine_Component::reg,
    &Lua_KilnEngine_ScriptComponent::reg,
    // Drawing: renderers, cameras, lights and render settings with their enumerations, then input and
    // sensors, then the assets drawn with (shaders, materials, textures, meshes) and the key codes.
    &BindRender,
    &BindCanvas,
    &BindText,
    &BindInput,
    &BindRenderAssets,
    &BindKeyCode,
    // 3D physics.
    &BindPhysics,
    // Animation.
    &BindAnimation,
    // The UI layer's event system and controls.
    &BindUi,
    &BindMeshEffects,
    // Audio.
    &BindAudio,
    // The UI layer's graphics and masks, and static batching.
    &BindUiGraphics,
};

}  // namespace

void BindKiln(lua_State* L) {
    for (Registration registration : engineRegistrations) registration(L);
}

}  // namespace hbr::bindings
