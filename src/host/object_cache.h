#pragma once
// The object cache of a VM: host objects cross into the scripts as handles, full userdata that hold the
// index of a slot here. One object has at most one live handle; a scene object, its transform and its
// rect transform are one handle, a ScenoWrapper. Handles of objects that died on the host side are
// released step by step, at the pace the scripts choose.
//
// Handles are the native library's: a released or stale handle, and its late finaliser, never reach the
// object that took the slot afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/sceno.h"
#include "native/kiln_vq.h"

struct lua_State;

namespace kiln {
class Component;
class RectTransform;
class Sceno;
class Transform;
class TypeInfo;
}  // namespace kiln

namespace hbr {

class VmLife;

/// The scripts' handle of a scene object.
struct ScenoWrapper {
    kiln::Ref<kiln::Sceno> go;
    kiln::Ref<kiln::Transform> transform;
    kiln::Ref<kiln::RectTransform> rectTransform;  ///< Null when the object is no UI element.
    std::int32_t instID = 0;
    std::unordered_map<std::string, kiln::Ref<kiln::Component>> com_dict;  ///< Components by name.
};

/// A host value that is no engine object (a boxed vector, an array, a type, the script context):
/// shared with the handle, known by its C++ type.
struct HostValue {
    std::shared_ptr<void> value;
    std::type_index type = typeid(void);
};

class ObjectCache {
public:
    enum class OBJ_TYPE { none = 0, ScenoWrapper = 1, KilnObj = 2, Value = 3 };

    /// What a handle leads to.
    struct ObjSlot {
        std::int32_t freeslot = 0;  ///< -1 while occupied, else the next free slot (0 ends the chain).
        OBJ_TYPE objType = OBJ_TYPE::none;
        kiln::Ref<kiln::Object> object;         ///< KilnObj.
        std::int32_t objectId = 0;              ///< KilnObj: the instance id, known after deletion too.
        std::unique_ptr<ScenoWrapper> wrapper;  ///< ScenoWrapper.
        HostValue value;                        ///< Value.
    };

    /// Makes the cache of a new VM (one from pluaX_newstate; main thread) for the VM and all its threads.
    static ObjectCache& make(lua_State* L);
    /// The cache of a VM or of one of its threads; null when the VM has none.
    static ObjectCache* get(lua_State* L) { return static_cast<ObjectCache*>(vq::HostData(L)); }
    /// Drops the cache of a VM before it closes: handles collected by the close find no cache.
    static void drop(lua_State* L);
    ~ObjectCache();

    // ---- pushing ----
    /// Null → nil. A scene object, transform or rect transform → its ScenoWrapper handle (nil when
    /// destroyed). A destroyed component → nil. Any other engine object → its handle.
    void push(lua_State* L, kiln::Object* object);
    void PushScenoWrapper(lua_State* L, std::int32_t id, kiln::Sceno* go);
    /// A host value of the C++ type `type`; the same pointer pushes the same handle.
    void pushValue(lua_State* L, std::shared_ptr<void> value, std::type_index type);

    // ---- reading ----
    /// The slot of the handle at stack position `index`, or null when the value is no live handle.
    ObjSlot* slotOf(lua_State* L, int index) {
        const int handle = vq::HandleSlot(L, index);
        if (handle <= 0 || static_cast<std::size_t>(handle) >= cache.size()) return nullptr;
        ObjSlot& slot = cache[static_cast<std::size_t>(handle)];
        return slot.freeslot == -1 ? &slot : nullptr;
    }
    /// The engine object, scene object wrapper or host value of the handle at `index`, or null.
    kiln::Object* objectAt(lua_State* L, int index) {
        ObjSlot* slot = slotOf(L, index);
        if (!slot) return nullptr;
        if (slot->objType == OBJ_TYPE::KilnObj) return slot->object.Raw();
        if (slot->objType == OBJ_TYPE::ScenoWrapper) return slot->wrapper->go.Raw();
        return nullptr;
    }
    ScenoWrapper* wrapperAt(lua_State* L, int index) {
        ObjSlot* slot = slotOf(L, index);
        return slot && slot->objType == OBJ_TYPE::ScenoWrapper ? slot->wrapper.get() : nullptr;
    }
    void* valueAt(lua_State* L, int index, std::type_index type);

    // ---- metatables (the instance tables of registered types) ----
    struct Metatable {
        std::string name;  ///< The registry field that holds it.
        int index = 0;     ///< Its place in the cache's table of metatables.
    };
    /// Handles of objects of `type` get the instance table stored in the registry under `name`.
    void setMetatable(std::type_index type, std::string name);
    /// The metatable for an object of the run-time type `type`, walking up registered bases; null when
    /// none is registered.
    const Metatable* metatableFor(const kiln::TypeInfo& type);
    const Metatable* metatableFor(std::type_index type) const;

    // ---- release ----
    /// A release step examines one slot fewer than this.
    static constexpr int GC_STEP_CNT = 300;
    /// The finaliser of a handle collected by the VM.
    void gc(std::int32_t index);
    /// Releases the slot of an engine object / wrapper; returns its index or -1.
    int gc(kiln::Object* object);
    int gc(ScenoWrapper& wrapper);
    /// Makes the handle of slot `index` unusable for the scripts and drops it from the weak table.
    void destroyHandle(lua_State* L, std::int32_t index);
    /// One step of the incremental release (at most 299 slots); a full pass.
    void gcOneStep(lua_State* L);
    void gcAll(lua_State* L);

    std::size_t OccupiedSlots() const;
    /// The life of this cache's VM, shared by the script references that host objects hold.
    std::shared_ptr<VmLife> life;
    std::int32_t gcStepIdx = 1;

private:
    explicit ObjectCache(lua_State* L);
    std::int32_t add(OBJ_TYPE type);
    void free(std::int32_t index);
    /// Pushes the cached handle of a slot, or makes one.
    void pushSlot(lua_State* L, std::int32_t index, const Metatable* metatable);
    bool isAlive(lua_State* L, std::int32_t index);
    void examine(lua_State* L, std::int32_t index);
    void removeCollected();

    std::vector<ObjSlot> cache;                              ///< Slot 0 is the head of the free list.
    std::unordered_map<std::int32_t, std::int32_t> objMap;   ///< Engine object by instance id → slot.
    std::unordered_map<const void*, std::int32_t> valueMap;  ///< Host value by address → slot.
    std::unordered_map<std::int32_t, std::int32_t> goWrapperMap;
    std::unordered_map<std::type_index, Metatable> metatables;
    std::vector<std::int32_t> toRemove;  ///< Slots collected by a release pass; kept for its capacity.
    int udCacheRef;                      ///< The weak-valued table: slot index → handle.
    int mtCacheRef;                      ///< The table of type metatables, by Metatable::index.
};

}  // namespace hbr
