/*
 * Gives host objects slots in a vector and hands scripts userdata that carry the slot index. A
 * push looks the object up in the map of its kind, takes a slot through add() when there is none,
 * and lets pushSlot fetch the handle from a weak table or make it. Slots come back through the
 * handle finaliser or through the release passes, which queue indexes in examine() and free them
 * in removeCollected(). An occupied slot has freeslot -1 and an entry in one map, and both must go
 * together. make() installs the hooks of a VM and drop() must remove them before it closes.
 */
#include "host/object_cache.h"

#include <array>

#include <lua.hpp>

#include "host/lua_ref.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "native/kiln_vq.h"
#include "native/values.h"

namespace hbr {
namespace {

ObjectCache* CacheOf(lua_State* L) {
    return static_cast<ObjectCache*>(vq::HostData(L));
}

/// Boxed vectors of the scripts' vector handles, for the native vector readers.
template <class V>
bool ReadBoxed(const HostValue& value, std::array<float, 4>& components) {
    // The type must match exactly, otherwise `components` stays untouched. Only the components
    // that V has are written: a Vector2 of (3, 4) sets entries 0 and 1 and leaves 2 and 3 as the
    // caller had them.
    if (value.type != typeid(V)) return false;
    const V& v = *static_cast<const V*>(value.value.get());
    if constexpr (std::is_same_v<V, kiln::Rect>) {
        components = {v.x, v.y, v.width, v.height};
    } else if constexpr (std::is_same_v<V, kiln::Color>) {
        components = {v.r, v.g, v.b, v.a};
    } else {
        for (int i = 0; i < V::length(); ++i) components[static_cast<std::size_t>(i)] = v[i];
    }
    return true;
}

/// A scene object for a scene object, transform or rect transform; null for anything else.
kiln::Sceno* SceneObjectOf(kiln::Object* object) {
    if (auto* sceno = dynamic_cast<kiln::Sceno*>(object)) return sceno;
    if (auto* transform = dynamic_cast<kiln::Transform*>(object)) return transform->Owner();
    return nullptr;
}

std::string NoScriptType(const std::string& what) {
    return "no script type is registered for " + what;
}

}  // namespace

ObjectCache::ObjectCache(lua_State* L) {
    // It is never handed out, so index 0 can mean "no slot" and end the free chain.
    cache.emplace_back();  // The head of the free list.
    lua_newtable(L);
    // The second table is the metatable whose __mode "v" makes the cache weak. With strong values
    // the cache itself would keep each handle alive and the VM could never collect one.
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    udCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    mtCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

ObjectCache::~ObjectCache() = default;

ObjectCache& ObjectCache::make(lua_State* L) {
    // The VM's host data holds this pointer until drop() deletes it; the two lambdas below capture
    // it raw.
    auto* made = new ObjectCache(L);
    made->life = std::make_shared<VmLife>(L);
    vq::SetHostData(L, made);
    vq::SetHandleFinalizer(L, [made](int slot) { made->gc(slot); });
    vq::SetValueHandleReader(L, [made](int slot, vq::ValueKind kind, std::array<float, 4>& components) {
        if (slot <= 0 || static_cast<std::size_t>(slot) >= made->cache.size()) return false;
        const ObjSlot& held = made->cache[static_cast<std::size_t>(slot)];
        if (held.freeslot != -1 || held.objType != OBJ_TYPE::Value) return false;
        switch (kind) {
            case vq::ValueKind::Vector2: return ReadBoxed<kiln::Vector2>(held.value, components);
            case vq::ValueKind::Vector3: return ReadBoxed<kiln::Vector3>(held.value, components);
            case vq::ValueKind::Vector4: return ReadBoxed<kiln::Vector4>(held.value, components);
            case vq::ValueKind::Rect: return ReadBoxed<kiln::Rect>(held.value, components);
            case vq::ValueKind::Color: return ReadBoxed<kiln::Color>(held.value, components);
            case vq::ValueKind::None: return false;
        }
        return false;
    });
    return *made;
}

// The hooks go first, so that a handle finalised later cannot reach the deleted cache. `life` is
// closed explicitly because script references held by host objects share it and may outlive the
// cache.
void ObjectCache::drop(lua_State* L) {
    ObjectCache* cache = CacheOf(L);
    if (!cache) return;
    vq::SetHandleFinalizer(L, nullptr);
    vq::SetValueHandleReader(L, nullptr);
    vq::SetHostData(L, nullptr);
    cache->life->Close();
    delete cache;
}

// Takes the slot freed last, or appends one. If 3 and then 5 were freed, the chain is 5, 3, 0: the
// next calls answer 5, then 3, then the old size of the vector. Appending may move the slots, so a
// reference to a slot must not be kept across this call.
std::int32_t ObjectCache::add(OBJ_TYPE type) {
    std::int32_t index = cache[0].freeslot;
    if (index > 0) {
        cache[0].freeslot = cache[static_cast<std::size_t>(index)].freeslot;
    } else {
        index = static_cast<std::int32_t>(cache.size());
        cache.emplace_back();
    }
    ObjSlot& slot = cache[static_cast<std::size_t>(index)];
    slot.freeslot = -1;
    slot.objType = type;
    return index;
}

// Leaves the maps alone: the caller erases the entry first, since the keys stored in the slot are
// wiped here. A slot that is already free is left as it is, which keeps the chain free of loops.
void ObjectCache::free(std::int32_t index) {
    ObjSlot& slot = cache[static_cast<std::size_t>(index)];
    if (slot.freeslot != -1) return;
    slot.object = nullptr;
    slot.objectId = 0;
    slot.wrapper.reset();
    slot.value = {};
    slot.objType = OBJ_TYPE::none;
    slot.freeslot = cache[0].freeslot;
    cache[0].freeslot = index;
}

void ObjectCache::pushSlot(lua_State* L, std::int32_t index, const Metatable* metatable) {
    // A cached handle needs no metatable. A slot can also be occupied with its handle already
    // collected; then a new handle is made for the same slot.
    if (pluaX_getcacheud(L, index, udCacheRef)) return;
    if (!metatable) throw std::logic_error(NoScriptType("the object of slot " + std::to_string(index)));
    pluaX_pushobject(L, index, metatable->name.c_str(), true, udCacheRef, mtCacheRef, metatable->index);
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
    const Metatable* metatable = metatableFor(object->Type());
    if (auto found = objMap.find(id); found != objMap.end()) {
        pushSlot(L, found->second, metatable);
        return;
    }
    // A type that the scripts cannot see takes no slot.
    if (!metatable) throw std::logic_error(NoScriptType(object->Type().Name()));
    const std::int32_t index = add(OBJ_TYPE::KilnObj);
    cache[static_cast<std::size_t>(index)].object = kiln::Ref<kiln::Object>(object);
    cache[static_cast<std::size_t>(index)].objectId = id;
    objMap.emplace(id, index);
    pushSlot(L, index, metatable);
}

void ObjectCache::PushScenoWrapper(lua_State* L, std::int32_t id, kiln::Sceno* go) {
    if (!go || go->IsDestroying()) {
        lua_pushnil(L);
        return;
    }
    const Metatable* metatable = metatableFor(std::type_index(typeid(ScenoWrapper)));
    if (auto found = goWrapperMap.find(id); found != goWrapperMap.end()) {
        pushSlot(L, found->second, metatable);
        return;
    }
    if (!metatable) throw std::logic_error(NoScriptType("ScenoWrapper"));
    const std::int32_t index = add(OBJ_TYPE::ScenoWrapper);
    auto wrapper = std::make_unique<ScenoWrapper>();
    wrapper->go = go;
    wrapper->transform = &go->transform();
    wrapper->rectTransform = go->rectTransform();
    // Kept apart from `go`, because gc() needs the map key after the scene object has died.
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
    const Metatable* metatable = metatableFor(type);
    if (auto found = valueMap.find(value.get()); found != valueMap.end()) {
        pushSlot(L, found->second, metatable);
        return;
    }
    if (!metatable) throw std::logic_error(NoScriptType(std::string("the host value type ") + type.name()));
    const std::int32_t index = add(OBJ_TYPE::Value);
    // The address must be read before the move below, which leaves `value` null.
    valueMap.emplace(value.get(), index);
    cache[static_cast<std::size_t>(index)].value = HostValue{std::move(value), type};
    pushSlot(L, index, metatable);
}

void* ObjectCache::valueAt(lua_State* L, int index, std::type_index type) {
    ObjSlot* slot = slotOf(L, index);
    return slot && slot->objType == OBJ_TYPE::Value && slot->value.type == type ? slot->value.value.get()
                                                                                : nullptr;
}

void ObjectCache::setMetatable(std::type_index type, std::string name) {
    const int index = static_cast<int>(metatables.size()) + 1;
    metatables.insert_or_assign(type, Metatable{std::move(name), index});
}

// The nearest registered base wins. If C derives from B, B from A, and only A is registered, the
// first lookup of C walks to A and stores A's entry under C. A miss is not stored, so a later
// registration is found. The returned pointer survives growth of the map, as unordered_map does
// not move its elements.
const ObjectCache::Metatable* ObjectCache::metatableFor(const kiln::TypeInfo& type) {
    if (auto found = metatables.find(type.Id()); found != metatables.end()) return &found->second;
    for (const kiln::TypeInfo* base = type.Base(); base; base = base->Base()) {
        if (auto found = metatables.find(base->Id()); found != metatables.end()) {
            // Remembered for the next push.
            return &metatables.emplace(type.Id(), found->second).first->second;
        }
    }
    return nullptr;
}

const ObjectCache::Metatable* ObjectCache::metatableFor(std::type_index type) const {
    auto found = metatables.find(type);
    return found == metatables.end() ? nullptr : &found->second;
}

void ObjectCache::gc(std::int32_t index) {
    if (index <= 0 || static_cast<std::size_t>(index) >= cache.size()) return;
    ObjSlot& slot = cache[static_cast<std::size_t>(index)];
    if (slot.freeslot != -1) return;
    switch (slot.objType) {
        case OBJ_TYPE::KilnObj:
            // The entry is erased only if it still leads to this slot; the same key may have been
            // given another slot since.
            if (auto found = objMap.find(slot.objectId); found != objMap.end() && found->second == index)
                objMap.erase(found);
            break;
        case OBJ_TYPE::ScenoWrapper:
            if (auto found = goWrapperMap.find(slot.wrapper->instID);
                found != goWrapperMap.end() && found->second == index)
                goWrapperMap.erase(found);
            break;
        case OBJ_TYPE::Value:
            if (auto found = valueMap.find(slot.value.value.get());
                found != valueMap.end() && found->second == index)
                valueMap.erase(found);
            break;
        case OBJ_TYPE::none: break;
    }
    free(index);
}

// Frees the slot only; disabling the script's handle is the separate work of destroyHandle. Scene
// objects and transforms are entered in goWrapperMap instead of objMap.
int ObjectCache::gc(kiln::Object* object) {
    if (!object) return -1;
    auto found = objMap.find(object->GetInstanceID());
    if (found == objMap.end()) return -1;
    const std::int32_t index = found->second;
    objMap.erase(found);
    free(index);
    return index;
}

// free() destroys the wrapper owned by the slot, so when `wrapper` is that one, the reference is
// dangling on return.
int ObjectCache::gc(ScenoWrapper& wrapper) {
    auto found = goWrapperMap.find(wrapper.instID);
    if (found == goWrapperMap.end()) return -1;
    const std::int32_t index = found->second;
    goWrapperMap.erase(found);
    free(index);
    return index;
}

void ObjectCache::destroyHandle(lua_State* L, std::int32_t index) {
    pluaX_destroyobject(L, index, udCacheRef);
}

bool ObjectCache::isAlive(lua_State* L, std::int32_t index) {
    return pluaX_is_obj_alive(L, index, udCacheRef) != 0;
}

// Queues a slot in two cases: its handle was collected, or its engine object died, in which case
// the handle is made unusable first. A Value slot leaves only by the first case. Slot 0 never
// holds -1, so examining it does nothing.
void ObjectCache::examine(lua_State* L, std::int32_t index) {
    ObjSlot& slot = cache[static_cast<std::size_t>(index)];
    if (slot.freeslot != -1) return;
    if (!isAlive(L, index)) {
        toRemove.push_back(index);
        return;
    }
    const bool dead = (slot.objType == OBJ_TYPE::ScenoWrapper && !slot.wrapper->go) ||
                      (slot.objType == OBJ_TYPE::KilnObj && !slot.object);
    if (dead) {
        destroyHandle(L, index);
        toRemove.push_back(index);
    }
}

void ObjectCache::removeCollected() {
    for (std::int32_t index : toRemove) gc(index);
    toRemove.clear();
}

// With 700 slots and the cursor at 1, three steps examine 1 to 299, 300 to 598 and 599 to 699; the
// cursor then returns to 0. A step stops at the end of the vector and does not wrap round within
// itself.
void ObjectCache::gcOneStep(lua_State* L) {
    for (int examined = 0; examined < GC_STEP_CNT - 1 && static_cast<std::size_t>(gcStepIdx) < cache.size();
         ++examined)
        examine(L, gcStepIdx++);
    removeCollected();
    if (static_cast<std::size_t>(gcStepIdx) >= cache.size()) gcStepIdx = 0;
}

void ObjectCache::gcAll(lua_State* L) {
    for (std::size_t index = 1; index < cache.size(); ++index) examine(L, static_cast<std::int32_t>(index));
    removeCollected();
    gcStepIdx = 1;
}

// Includes slots whose object has died or whose handle was collected, until a finaliser or a
// release pass frees them.
std::size_t ObjectCache::OccupiedSlots() const {
    std::size_t count = 0;
    for (std::size_t index = 1; index < cache.size(); ++index) count += cache[index].freeslot == -1;
    return count;
}

}  // namespace hbr
