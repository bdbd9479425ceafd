// BeginDestruction(instance id, point) of the breakable scenery, for a registration phase that wants it.

#include <cstdint>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/destruct/destructable.h"

namespace hbr::bindings {
namespace {

void BeginDestruction(std::int32_t id, kiln::Vector3 point) {
    DestructableGroup::EnableDestruction(id, point);
}

}  // namespace

void Lua_hbr_DestructableGroup::reg(lua_State* L) {
    Type<DestructableGroup>(L, "hbr.DestructableGroup")
        .Static<&BeginDestruction>("BeginDestruction")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
