#pragma once
// The registrations of the engine's own script types. Each `reg` makes one type table (or, for an
// enumeration, one table of constants); parents are registered before their children.

#include <lua.hpp>

namespace hbr::bindings {

#define HBR_REGISTRATION(name)         \
    struct Lua_KilnEngine_##name {     \
        static void reg(lua_State* L); \
    }

// Registered by hand, first of all (BindEngineObjects).
HBR_REGISTRATION(Vector2);
HBR_REGISTRATION(Vector3);
HBR_REGISTRATION(Object);
HBR_REGISTRATION(Sceno);
HBR_REGISTRATION(Behaviour);

// The engine layer's types (BindKiln).
HBR_REGISTRATION(Vector4);
HBR_REGISTRATION(Quaternion);
HBR_REGISTRATION(Matrix4x4);
HBR_REGISTRATION(Rect);
HBR_REGISTRATION(Bounds);
HBR_REGISTRATION(Ray);
HBR_REGISTRATION(Color);
HBR_REGISTRATION(Mathf);
HBR_REGISTRATION(Application);
HBR_REGISTRATION(Screen);
HBR_REGISTRATION(SystemInfo);
HBR_REGISTRATION(Time);
HBR_REGISTRATION(PlayerPrefs);
HBR_REGISTRATION(AsyncOperation);
HBR_REGISTRATION(Scene);
HBR_REGISTRATION(Scenes);
HBR_REGISTRATION(Layers);
HBR_REGISTRATION(Component);
HBR_REGISTRATION(ScriptComponent);

#undef HBR_REGISTRATION

/// Renderers, mesh filters, cameras, lights, render settings and their enumerations.
void BindRender(lua_State* L);
/// Shaders, materials, textures, render textures and meshes.
void BindRenderAssets(lua_State* L);
/// Material and MaterialGlobalIlluminationFlags; within BindRenderAssets, after Shader.
void BindMaterial(lua_State* L);
/// Input, Touch, TouchPhase and Gyroscope.
void BindInput(lua_State* L);
/// The KeyCode enumeration: every key the input reads.
void BindKeyCode(lua_State* L);

/// Physics, RaycastHit, Collider and CharacterController; after BindEngineObjects.
void BindPhysics(lua_State* L);

/// Animation, AnimationState, AnimationClip, AnimationCurve, Animator and their enumerations; after
/// BindEngineObjects.
void BindAnimation(lua_State* L);

/// AudioClip, AudioSource, AudioListener and AudioSettings; after BindEngineObjects.
void BindAudio(lua_State* L);

/// Font and the enumerations FontStyle, TextAnchor, HorizontalWrapMode and VerticalWrapMode; after
/// BindEngineObjects.
void BindText(lua_State* L);

/// Canvas with its RenderMode enumeration, and RectTransformUtility; after BindRender.
void BindCanvas(lua_State* L);

/// The UI behaviour base, the event system and its pointer events, the stock controls (Selectable,
/// Button, Toggle, ToggleGroup, Slider, ScrollRect, InputField), their enumerations and events; after
/// BindEngineObjects.
void BindUi(lua_State* L);

/// The mesh-effect base of UI graphics; after BindEngineObjects.
void BindMeshEffects(lua_State* L);

/// ParticleSystem and ParticleSystemRenderer: the engine types that the fixed order places among the
/// system's own, after the skeletal animation component.
void BindParticles(lua_State* L);

/// Sprite, the UI graphics (Graphic, MaskableGraphic, Image with its enumerations, RawImage, Text), Mask
/// and StaticBatchingUtility; after BindRenderAssets and BindText.
void BindUiGraphics(lua_State* L);

/// The five in their fixed order: Vector2, Vector3, Object, Sceno, Behaviour.
void BindEngineObjects(lua_State* L);

/// The engine layer's types and enumerations under their KilnEngine paths, in the order of
/// `engineRegistrations` (bind_kiln.cpp); BindEngineObjects must have run, as it registers the root
/// and the behaviour type that parents here name.
void BindKiln(lua_State* L);

}  // namespace hbr::bindings
