#include "host/object_cache.h"

#include <lua.hpp>

#include "host/lua_ref.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace hbr {
namespace {

/// The cache lives in the VM's extra space, which every thread of the VM copies from the main one.
ObjectCache*& CacheOf(lua_State* L) {
    return *static_cast<ObjectCache**>(lua_getextraspace(L));
}

/// A scene object for a scene object, transform or rect transform; null for anything else.
kiln::Sceno* SceneObjectOf(kiln::Object* object) {
    if (auto* sceno = dynamic_cast<kiln::Sceno*>(object)) return sceno;
    if (auto* transform = dynamic_cast<kiln::Transform*>(object)) return transform->Owner();
    return nullptr;
}

}  // namespace

ObjectCache::ObjectCache(lua_State* L) {
    cache.emplace_back();  // The head of the free list.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    udCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

ObjectCache::~ObjectCache() = default;

ObjectCache& ObjectCache::make(lua_State* L) {
    auto* made = new ObjectCache(L);
    made->life = std::make_shared<VmLife>(L);
    CacheOf(L) = made;
    return *made;
}

ObjectCache* ObjectCache::get(lua_State* L) {
    return CacheOf(L);
}

void ObjectCache::drop(lua_State* L) {
    if (ObjectCache* cache = CacheOf(L)) cache->life->Close();
    delete CacheOf(L);
    CacheOf(L) = nullptr;
}

std::int32_t ObjectCache::add(OBJ_TYPE type) {
    std::int32_t index = cache[0].freeslot;
    if (index > 0) {
        cache[0].freeslot = cache[static_cast<std::size_t>(index)].freeslot;
    } else {
        index = static_cast<std::int32_t>(cache.size());
        cache.emplace_back();
    }
    Slot& slot = cache[static_cast<std::size_t>(index)];
    slot.freeslot = -1;
    slot.serial = nextSerial++;
    slot.objType = type;
    return index;
}

void ObjectCache::free(std::int32_t index) {
    Slot& slot = cache[static_cast<std::size_t>(index)];
    if (slot.freeslot != -1) return;
    slot.object = nullptr;
    slot.objectId = 0;
    slot.wrapper.reset();
    slot.value = {};
    slot.objType = OBJ_TYPE::none;
    slot.serial = 0;
    slot.freeslot = cache[0].freeslot;
    cache[0].freeslot = index;
}

void ObjectCache::pushSlot(lua_State* L, std::int32_t index, int metatable) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, udCacheRef);
    if (lua_rawgeti(L, -1, index) == LUA_TUSERDATA) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    auto* handle = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle)));
    handle->index = index;
    handle->serial = cache[static_cast<std::size_t>(index)].serial;
    if (metatable != LUA_NOREF && metatable != LUA_REFNIL) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
        lua_setmetatable(L, -2);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, index);
    lua_remove(L, -2);
}

void ObjectCache::push(lua_State* L, kiln::Object* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if (kiln::Sceno* go = SceneObjectOf(object)) {
        PushScenoWrapper(L, go->GetInstanceID(), go);
        return;
    }
    if (object->IsDestroying() && dynamic_cast<kiln::Component*>(object)) {
        lua_pushnil(L);
        return;
    }
    const std::int32_t id = object->GetInstanceID();
    if (auto found = objMap.find(id); found != objMap.end()) {
        pushSlot(L, found->second, metatableFor(object->Type()));
        return;
    }
    const std::int32_t index = add(OBJ_TYPE::KilnObj);
    cache[static_cast<std::size_t>(index)].object = kiln::Ref<kiln::Object>(object);
    cache[static_cast<std::size_t>(index)].objectId = id;
    objMap.emplace(id, index);
    pushSlot(L, index, metatableFor(object->Type()));
}

void ObjectCache::PushScenoWrapper(lua_State* L, std::int32_t id, kiln::Sceno* go) {
    if (!go || go->IsDestroying()) {
        lua_pushnil(L);
        return;
    }
    const int metatable = metatableFor(std::type_index(typeid(ScenoWrapper)));
    if (auto found = goWrapperMap.find(id); found != goWrapperMap.end()) {
        pushSlot(L, found->second, metatable);
        return;
    }
    const std::int32_t index = add(OBJ_TYPE::ScenoWrapper);
    auto wrapper = std::make_unique<ScenoWrapper>();
    wrapper->go = go;
    wrapper->transform = &go->transform();
    wrapper->rectTransform = go->rectTransform();
    wrapper->instID = id;
    cache[static_cast<std::size_t>(index)].wrapper = std::move(wrapper);
    goWrapperMap.emplace(id, index);
    pushSlot(L, index, metatable);
}

void ObjectCache::pushValue(lua_State* L, std::shared_ptr<void> value, std::type_index type) {
    if (!value) {
        lua_pushnil(L);
        return;
    }
    const int metatable = metatableFor(type);
    if (auto found = valueMap.find(value.get()); found != valueMap.end()) {
        pushSlot(L, found->second, metatable);
        return;
    }
    const std::int32_t index = add(OBJ_TYPE::Value);
    valueMap.emplace(value.get(), index);
    cache[static_cast<std::size_t>(index)].value = HostValue{std::move(value), type};
    pushSlot(L, index, metatable);
}

ObjectCache::Slot* ObjectCache::slotOf(lua_State* L, int index) {
    auto* handle = static_cast<Handle*>(lua_touserdata(L, index));
    if (!handle || lua_islightuserdata(L, index) || lua_rawlen(L, index) != sizeof(Handle)) return nullptr;
    if (handle->index <= 0 || static_cast<std::size_t>(handle->index) >= cache.size()) return nullptr;
    Slot& slot = cache[static_cast<std::size_t>(handle->index)];
    if (slot.freeslot != -1 || slot.serial != handle->serial) return nullptr;
    return &slot;
}

kiln::Object* ObjectCache::objectAt(lua_State* L, int index) {
    Slot* slot = slotOf(L, index);
    if (!slot) return nullptr;
    if (slot->objType == OBJ_TYPE::KilnObj) return slot->object.Raw();
    if (slot->objType == OBJ_TYPE::ScenoWrapper) return slot->wrapper->go.Raw();
    return nullptr;
}

ScenoWrapper* ObjectCache::wrapperAt(lua_State* L, int index) {
    Slot* slot = slotOf(L, index);
    return slot && slot->objType == OBJ_TYPE::ScenoWrapper ? slot->wrapper.get() : nullptr;
}

void* ObjectCache::valueAt(lua_State* L, int index, std::type_index type) {
    Slot* slot = slotOf(L, index);
    return slot && slot->objType == OBJ_TYPE::Value && slot->value.type == type ? slot->value.value.get()
                                                                                : nullptr;
}

void ObjectCache::setMetatable(std::type_index type, int ref) {
    metatables[type] = ref;
}

int ObjectCache::metatableFor(const kiln::TypeInfo& type) {
    if (auto found = metatables.find(type.Id()); found != metatables.end()) return found->second;
    for (const kiln::TypeInfo* base = type.Base(); base; base = base->Base()) {
        if (auto found = metatables.find(base->Id()); found != metatables.end()) {
            metatables.emplace(type.Id(), found->second);  // Remembered for the next push.
            return found->second;
        }
    }
    return LUA_NOREF;
}

int ObjectCache::metatableFor(std::type_index type) const {
    auto found = metatables.find(type);
    return found == metatables.end() ? LUA_NOREF : found->second;
}

void ObjectCache::gc(std::int32_t index, std::uint32_t serial) {
    if (index <= 0 || static_cast<std::size_t>(index) >= cache.size()) return;
    Slot& slot = cache[static_cast<std::size_t>(index)];
    if (slot.freeslot != -1 || slot.serial != serial) return;  // A stale finaliser: the slot moved on.
    switch (slot.objType) {
        case OBJ_TYPE::KilnObj:
            if (auto found = objMap.find(slot.objectId); found != objMap.end() && found->second == index)
                objMap.erase(found);
            break;
        case OBJ_TYPE::ScenoWrapper: goWrapperMap.erase(slot.wrapper->instID); break;
        case OBJ_TYPE::Value: valueMap.erase(slot.value.value.get()); break;
        case OBJ_TYPE::none: break;
    }
    free(index);
}

int ObjectCache::gc(kiln::Object* object) {
    if (!object) return -1;
    auto found = objMap.find(object->GetInstanceID());
    if (found == objMap.end()) return -1;
    const std::int32_t index = found->second;
    objMap.erase(found);
    free(index);
    return index;
}

int ObjectCache::gc(ScenoWrapper& wrapper) {
    auto found = goWrapperMap.find(wrapper.instID);
    if (found == goWrapperMap.end()) return -1;
    const std::int32_t index = found->second;
    goWrapperMap.erase(found);
    free(index);
    return index;
}

void ObjectCache::destroyHandle(lua_State* L, std::int32_t index) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, udCacheRef);
    if (lua_rawgeti(L, -1, index) == LUA_TUSERDATA) {
        auto* handle = static_cast<Handle*>(lua_touserdata(L, -1));
        handle->index = 0;  // Unusable, and its finaliser does nothing.
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);
}

bool ObjectCache::isAlive(lua_State* L, std::int32_t index) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, udCacheRef);
    const bool alive = lua_rawgeti(L, -1, index) == LUA_TUSERDATA;
    lua_pop(L, 2);
    return alive;
}

void ObjectCache::examine(lua_State* L, std::int32_t index, std::vector<std::int32_t>& collected) {
    Slot& slot = cache[static_cast<std::size_t>(index)];
    if (slot.freeslot != -1) return;
    if (!isAlive(L, index)) {
        collected.push_back(index);
        return;
    }
    const bool dead = (slot.objType == OBJ_TYPE::ScenoWrapper && !slot.wrapper->go) ||
                      (slot.objType == OBJ_TYPE::KilnObj && !slot.object);
    if (dead) {
        destroyHandle(L, index);
        collected.push_back(index);
    }
}

void ObjectCache::gcOneStep(lua_State* L) {
    std::vector<std::int32_t> collected;
    for (int examined = 0; examined < 299 && static_cast<std::size_t>(gcStepIdx) < cache.size(); ++examined)
        examine(L, gcStepIdx++, collected);
    for (std::int32_t index : collected) gc(index, cache[static_cast<std::size_t>(index)].serial);
    if (static_cast<std::size_t>(gcStepIdx) >= cache.size()) gcStepIdx = 0;
}

void ObjectCache::gcAll(lua_State* L) {
    std::vector<std::int32_t> collected;
    for (std::size_t index = 1; index < cache.size(); ++index)
        examine(L, static_cast<std::int32_t>(index), collected);
    for (std::int32_t index : collected) gc(index, cache[static_cast<std::size_t>(index)].serial);
    gcStepIdx = 1;
}

std::size_t ObjectCache::OccupiedSlots() const {
    std::size_t count = 0;
    for (std::size_t index = 1; index < cache.size(); ++index) count += cache[index].freeslot == -1;
    return count;
}

}  // namespace hbr
