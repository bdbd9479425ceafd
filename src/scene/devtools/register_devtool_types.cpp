/*
 * Enters the developer components in the engine's type registry, each together with its base
 * class. One call to RegisterDevtoolTypes does it all, and the function keeps no state of its own.
 * A new component here needs its header included above, since the registration names the class
 * itself.
 */
#include "scene/devtools/register_devtool_types.h"

#include "kiln/core/type.h"
#include "scene/devtools/editor_aids.h"
#include "scene/devtools/inspectors.h"
#include "scene/devtools/player_controller.h"
#include "scene/devtools/show_debug_info.h"

namespace hbr {

void RegisterDevtoolTypes() {
    using kiln::ScriptComponent;
    using kiln::Types;
    Types::Register<GizmosVisualization, ScriptComponent>();
    // Registered ahead of the four collider types below that name it as their base; keep the base
    // first when adding another.
    Types::Register<ColliderGizmos, ScriptComponent>();
    Types::Register<BoxColliderGizmos, ColliderGizmos>();
    Types::Register<BoxColliderGizmos2, ColliderGizmos>();
    Types::Register<CapsuleColliderGizmos, ColliderGizmos>();
    Types::Register<SphereColliderGizmos, ColliderGizmos>();
    Types::Register<SceneActiveZoneGizmos, ScriptComponent>();
    Types::Register<ActEditorData::HitScopeViewer, ScriptComponent>();
    Types::Register<DestoryOnLoad, ScriptComponent>();
    Types::Register<IncrementRenderQueue, ScriptComponent>();
    Types::Register<RendererLayerInspector, ScriptComponent>();
    Types::Register<PrintAnimState, ScriptComponent>();
    Types::Register<PlayerController, ScriptComponent>();
    Types::Register<ActEventInterface, ScriptComponent>();
    Types::Register<Misc::ShowDebugInfo, ScriptComponent>();
}

}  // namespace hbr
