/*
 * Pairs each core type with its base for the type registry, bases before the types derived from
 * them; Object, the top, is paired with itself.
 */
#include "kiln/core/register_types.h"

#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {

void RegisterCoreTypes() {
    Types::Register<Object, Object>();
    Types::Register<Sceno, Object>();
    Types::Register<Component, Object>();
    Types::Register<Behaviour, Component>();
    Types::Register<ScriptComponent, Behaviour>();
    Types::Register<Transform, Component>();
    Types::Register<RectTransform, Transform>();
    Types::Register<SceneSettings, Object>();
}

}  // namespace kiln
