/*
 * Registers the scene behaviours with the type system in a single call, each one paired with a
 * base type.
 */
#include "scene/behaviours/register_behaviour_types.h"

#include "kiln/core/type.h"
#include "scene/behaviours/audio_listener_ctrl.h"
#include "scene/behaviours/billboard.h"
#include "scene/behaviours/camera_outputs.h"
#include "scene/behaviours/follow_sth.h"
#include "scene/behaviours/rotators.h"
#include "scene/behaviours/scene_mechanism_ctrl.h"
#include "scene/behaviours/script_helpers.h"
#include "scene/behaviours/shadow_ctrl.h"
#include "scene/behaviours/suduxian_effect.h"

namespace hbr {

// A new behaviour of this group needs its own line here as well as its header above.
void RegisterBehaviourTypes() {
    using kiln::ScriptComponent;
    using kiln::Types;
    Types::Register<SceneMechanismCtrl, CharacterControllerSensor>();
    Types::Register<ShadowCtrl, ScriptComponent>();
    Types::Register<SuduxianEffect, ScriptComponent>();
    Types::Register<Misc::SceneImage, ScriptComponent>();
    Types::Register<Misc::FollowSth, ScriptComponent>();
    Types::Register<RandomRotation, ScriptComponent>();
    Types::Register<RotateThis, ScriptComponent>();
    Types::Register<AudioListenerCtrl, ScriptComponent>();
    // The second argument follows the class declaration: Billboard and ExploreOutput derive from
    // the render callback classes, not directly from ScriptComponent, and so name those.
    Types::Register<Billboard, kiln::RenderObjectListener>();
    Types::Register<ExploreOutput, kiln::CameraPostRender>();
    Types::Register<CinemaPlayTool, ScriptComponent>();
    Types::Register<StateMachineAssist, ScriptComponent>();
}

}  // namespace hbr
