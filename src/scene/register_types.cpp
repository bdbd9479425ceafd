/*
 * A single call enters the scene's types into the engine's type registry, each paired with its
 * base class. Types listed here are registered directly; effects, camera, behaviours and devtools
 * follow through functions of their own.
 */
#include "scene/register_types.h"

#include "kiln/core/type.h"
#include "scene/anim/anim_curve_holder.h"
#include "scene/anim/anim_event_handler.h"
#include "scene/anim/anim_event_receiver.h"
#include "scene/anim/kiln_event_listener.h"
#include "scene/anim/random_anim_clip.h"
#include "scene/behaviours/register_behaviour_types.h"
#include "scene/camera/camera_follow.h"
#include "scene/combine/dym_mesh_combiner.h"
#include "scene/combine/static_banch_proxy.h"
#include "scene/destruct/destructable.h"
#include "scene/devtools/register_devtool_types.h"
#include "scene/effects/register_effect_types.h"
#include "scene/misc/lightmap_ctrl.h"
#include "scene/misc/scene_quality_ctrl.h"

namespace hbr {

void RegisterSceneTypes() {
    using kiln::ScriptComponent;
    using kiln::Types;
    // The second argument names the base class, as in SceneQualityCtrl, which derives from
    // ScriptComponent. A new scene component needs its own line here or in one of the group
    // functions called below.
    Types::Register<AnimEventReceiver, ScriptComponent>();
    Types::Register<AnimEventHandler, ScriptComponent>();
    Types::Register<KilnEventListener, ScriptComponent>();
    Types::Register<AnimCurveHolder, ScriptComponent>();
    Types::Register<AnimationCollector, ScriptComponent>();
    // Registered on kiln::Object rather than ScriptComponent, unlike the other entries in this
    // list.
    Types::Register<AnimClipProxy, kiln::Object>();
    Types::Register<RandomAnimClip, ScriptComponent>();
    Types::Register<RandomAnimCtrl, ScriptComponent>();
    Types::Register<DestructableGroup, ScriptComponent>();
    Types::Register<DestructableObject, ScriptComponent>();
    Types::Register<BlendLightmap, ScriptComponent>();
    Types::Register<DefaultLightmapPath, ScriptComponent>();
    Types::Register<Misc::LightMapInfo, ScriptComponent>();
    Types::Register<SceneQualityCtrl, ScriptComponent>();
    Types::Register<Misc::MeshTerrainCtrl, ScriptComponent>();
    Types::Register<StaticBanchProxy, ScriptComponent>();
    Types::Register<DymMeshCombiner, ScriptComponent>();
    // From here on each call covers a whole group, so a type belonging to one of them is added in
    // that group's function.
    RegisterEffectTypes();
    RegisterCameraTypes();
    RegisterBehaviourTypes();
    RegisterDevtoolTypes();
}

}  // namespace hbr
