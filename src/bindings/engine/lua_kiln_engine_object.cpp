// KilnEngine.Object, the root of every engine type's chain, with the scripts' object life operations;
// and KilnEngine.Behaviour, the parent of the component types that scripts reach.

#include <string>

#include "bindings/core/type.h"
#include "bindings/engine/components.h"
#include "bindings/engine/registrations.h"
#include "host/lua_bind_utils.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "res/res_mgr.h"

namespace hbr::bindings {
namespace {

/// The engine object of the handle at `index`, or null when there is none or it is being destroyed.
kiln::Object* LiveObjectAt(lua_State* L, int index) {
    kiln::Object* object = CacheOf(L).objectAt(L, index);
    return object && !object->IsDestroying() ? object : nullptr;
}

/// Whether the value at `index` is a handle of a registered type, live or released: its metatable is
/// an instance table.
bool IsHandle(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    lua_pushliteral(L, "__typename");
    const bool handle = lua_rawget(L, -2) == LUA_TSTRING;
    lua_pop(L, 2);
    return handle;
}

int Equality(lua_State* L) {
    return Guarded(L, [&] {
        lua_pushboolean(L, LiveObjectAt(L, 1) == LiveObjectAt(L, 2));
        return 1;
    });
}

int Inequality(lua_State* L) {
    return Guarded(L, [&] {
        lua_pushboolean(L, LiveObjectAt(L, 1) != LiveObjectAt(L, 2));
        return 1;
    });
}

const std::string& Name(kiln::Object& self) {
    return self.Name();
}
void SetName(kiln::Object& self, std::string name) {
    self.SetName(std::move(name));
}

/// Destroys its last argument.
int Destroy(lua_State* L) {
    return Guarded(L, [&] {
        if (lua_gettop(L) > 0) LuaBindUtils::DestroyObj(L, lua_gettop(L));
        return 0;
    });
}

int DestroyAll(lua_State* L) {
    return Guarded(L, [&] {
        if (lua_type(L, 1) != LUA_TTABLE) return 0;
        const auto length = static_cast<lua_Integer>(lua_rawlen(L, 1));
        for (lua_Integer i = 1; i <= length; ++i) {
            lua_rawgeti(L, 1, i);
            LuaBindUtils::DestroyObj(L, -1);
            lua_pop(L, 1);
        }
        return 0;
    });
}

int IsAlive(lua_State* L) {
    return Guarded(L, [&] {
        bool alive = false;
        if (ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, 1)) {
            alive = wrapper->go && !wrapper->go->IsDestroying();
        } else if (CacheOf(L).objectAt(L, 1)) {
            alive = LiveObjectAt(L, 1) != nullptr;
        } else if (!lua_isnoneornil(L, 1)) {
            // A released handle, or one whose engine object is gone, is a dead object; a value handle
            // (a boxed vector, a list) is of an unknown type, as any other script value.
            const ObjectCache::ObjSlot* slot = CacheOf(L).slotOf(L, 1);
            const bool dead = slot ? slot->objType == ObjectCache::OBJ_TYPE::KilnObj : IsHandle(L, 1);
            if (!dead) LuaAux::pluaX_log(L, "unknown type is alive\t" + ShortTypeName(L, 1));
        }
        lua_pushboolean(L, alive);
        return 1;
    });
}

/// The component of the copy that stands where `original` stands on its object.
kiln::Component* Counterpart(const kiln::Component& original, const kiln::Sceno& copy) {
    const auto& components = original.Owner()->Components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i] == &original && i < copy.Components().size()) return copy.Components()[i];
    return nullptr;
}

/// Copies through the resource manager, which records the copy while instances are monitored.
int Instantiate(lua_State* L) {
    return Guarded(L, [&] {
        if (lua_isnoneornil(L, 1)) throw kiln::NullReference("Instantiate of nil");
        ObjectCache& cache = CacheOf(L);
        if (ScenoWrapper* wrapper = cache.wrapperAt(L, 1)) {
            cache.push(L, res::ResMgr::InstanceObject(*wrapper->go).Raw());
            return 1;
        }
        if (kiln::Object* object = LiveObjectAt(L, 1)) {
            auto* component = dynamic_cast<kiln::Component*>(object);
            if (!component || !component->Owner())
                throw BindingError("a " + object->Type().Name() + " is copied only with its scene object");
            cache.push(L, Counterpart(*component, *res::ResMgr::InstanceObject(*component->Owner())));
            return 1;
        }
        LuaAux::pluaX_log(L,
                          "<color=red>------2342342342342342342424242342342</color>" + ShortTypeName(L, 1));
        return 0;
    });
}

}  // namespace

void Lua_KilnEngine_Object::reg(lua_State* L) {
    Type<kiln::Object>(L, "KilnEngine.Object")
        .Method<&kiln::Object::GetInstanceID>("GetInstanceID")
        .Raw("op_Equality", &Equality)
        .Raw("op_Inequality", &Inequality)
        .Property<&Name, &SetName>("name")
        .Raw("Destroy", &Destroy, false)
        .Raw("DestroyAll", &DestroyAll, false)
        .Raw("IsAlive", &IsAlive, false)
        .Raw("Instantiate", &Instantiate, false)
        .Finish();
}

void Lua_KilnEngine_Behaviour::reg(lua_State* L) {
    Type<kiln::Behaviour> type(L, "KilnEngine.Behaviour");
    component::AddMembers(type);
    type.Property<&kiln::Behaviour::enabled, &kiln::Behaviour::SetEnabled>("enabled")
        .ReadOnly<&kiln::Component::IsActiveAndEnabled>("isActiveAndEnabled")
        .Finish<kiln::Object>();
}

void BindEngineObjects(lua_State* L) {
    Lua_KilnEngine_Vector2::reg(L);
    Lua_KilnEngine_Vector3::reg(L);
    Lua_KilnEngine_Object::reg(L);
    Lua_KilnEngine_Sceno::reg(L);
    Lua_KilnEngine_Behaviour::reg(L);
}

}  // namespace hbr::bindings
