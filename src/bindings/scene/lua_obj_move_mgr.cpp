// The object mover for the scripts: h = hbr.ObjMoveMgr.AddObj(obj), then SetMove(h, x, y, z, time),
// SetForward, SetShadow, Stop and DelObj by handle, and Update(dt) once a frame. Every function acts on
// the instance that the stage manager made when it woke.

#include <cstdint>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/misc/obj_move_mgr.h"

namespace hbr::bindings {
namespace {

ObjMoveMgr& Mover() {
    ObjMoveMgr* mover = ObjMoveMgr::Inst();
    if (!mover) throw kiln::NullReference("the object mover has not been made");
    return *mover;
}

/// The transform of the scene-object handle at `index`; anything else is reported and fails the call.
kiln::Transform& TransformAt(lua_State* L, int index) {
    ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, index);
    if (!wrapper) {
        LuaAux::pluaL_error(L, "expect ScenoWrapper, but get null");
        throw kiln::NullReference("the scene object of this call is null");
    }
    return *wrapper->transform;
}

int AddObj(lua_State* L) {
    return Guarded(L, [&] { return Push(L, Mover().AddObj(TransformAt(L, 1))); });
}

/// With one argument the shadow goes; with two the second must be a scene object (nil fails the call and
/// keeps the shadow).
int SetShadow(lua_State* L) {
    return Guarded(L, [&] {
        const std::int32_t handle = Value<std::int32_t>::Read(L, 1);
        if (lua_gettop(L) == 2)
            Mover().SetShadow(handle, &TransformAt(L, 2));
        else
            Mover().SetShadow(handle, nullptr);
        return 0;
    });
}

void DelObj(std::int32_t handle) {
    Mover().DelObj(handle);
}
void Stop(std::int32_t handle) {
    Mover().Stop(handle);
}
void SetMove(std::int32_t handle, float x, float y, float z, float time) {
    Mover().SetMove(handle, x, y, z, time);
}
void SetForward(std::int32_t handle, float x, float y, float z, float time) {
    Mover().SetForward(handle, x, y, z, time);
}
void Update(float dt) {
    Mover().Update(dt);
}

}  // namespace

void Lua_ObjMoveMgr::reg(lua_State* L) {
    Type<ObjMoveMgr>(L, "hbr.ObjMoveMgr")
        .Raw("AddObj", &AddObj, false)
        .Static<&DelObj>("DelObj")
        .Static<&Stop>("Stop")
        .Static<&SetMove>("SetMove")
        .Static<&SetForward>("SetForward")
        .Raw("SetShadow", &SetShadow, false)
        .Static<&Update>("Update")
        .Finish();
}

}  // namespace hbr::bindings
