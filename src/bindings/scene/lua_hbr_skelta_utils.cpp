// Skeletal-animation helpers for the scripts: hbr.SkeltaUtils.LoadSkelta(path, parent),
// DestroySkelta(obj) and GetDuration(obj, name).

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/anim/skelta_utils.h"

namespace hbr::bindings {

void Lua_hbr_SkeltaUtils::reg(lua_State* L) {
    Type<Lua_hbr_SkeltaUtils>(L, "hbr.SkeltaUtils")
        .Static<&SkeltaUtils::LoadSkelta>("LoadSkelta")
        .Static<&SkeltaUtils::DestroySkelta>("DestroySkelta")
        .Static<&SkeltaUtils::GetDuration>("GetDuration")
        .Finish();
}

}  // namespace hbr::bindings
