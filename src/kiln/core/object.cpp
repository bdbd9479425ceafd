#include "kiln/core/object.h"

#include <algorithm>
#include <unordered_map>

#include "kiln/core/component.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"

namespace kiln {
namespace {

struct Store {
    std::unordered_map<std::int32_t, Object*> live;
    std::int32_t nextId = 1;
    struct Due {
        Object* object;
        float time;
    };
    std::vector<Due> due;
    bool clearing = false;

    ~Store() { ObjectStore::Clear(); }
};

Store& TheStore() {
    return ProcessState<Store>::Get();
}

}  // namespace

namespace detail {

namespace {

/// Spare control blocks in chunks. Main thread only, like objects and Refs. It is never freed: blocks
/// may outlive every other piece of process state, in Refs that the last states to go still hold.
struct BlockPool {
    union Slot {
        Slot* next;
        alignas(ControlBlock) unsigned char bytes[sizeof(ControlBlock)];
    };
    Slot* spare = nullptr;
    std::size_t nextChunk = 256;

    void* Take() {
        if (!spare) {
            auto* chunk = static_cast<Slot*>(::operator new(nextChunk * sizeof(Slot)));
            for (std::size_t i = 0; i < nextChunk; ++i) {
                chunk[i].next = spare;
                spare = &chunk[i];
            }
            nextChunk = std::min<std::size_t>(nextChunk * 2, 65536);
        }
        Slot* slot = spare;
        spare = slot->next;
        return slot;
    }
    void Give(void* block) {
        auto* slot = static_cast<Slot*>(block);
        slot->next = spare;
        spare = slot;
    }
};

BlockPool& Blocks() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}

}  // namespace

void* ControlBlock::operator new(std::size_t) {
    return Blocks().Take();
}
void ControlBlock::operator delete(void* block, std::size_t) {
    Blocks().Give(block);
}

/// Pools of object memory: one for each type that the type registry makes (so that a frame's
/// components of one type sit side by side), and pools by size for objects made with a plain `new`.
/// Each slot starts with a 16-byte header naming its pool. Main thread only. Under AddressSanitizer
/// objects come from the plain allocator, so that misuse is still caught.
class ObjectMemory {
public:
    static constexpr std::size_t header = 16;
    static constexpr std::size_t step = 16;
    static constexpr std::size_t largest = 1024;

    void* Take(std::size_t size) {
        if (!pooled) return ::operator new(size);
        Pool* pool = nullptr;
        if (makingFor) {
            std::unique_ptr<Pool>& byType = typePools[makingFor];
            if (!byType) byType = std::make_unique<Pool>(Rounded(size));
            if (byType->slotSize >= size + header) pool = byType.get();
        }
        if (!pool && size + header <= largest) pool = &sizePools[Rounded(size) / step];
        if (!pool) {
            auto* memory = static_cast<unsigned char*>(::operator new(size + header));
            *reinterpret_cast<Pool**>(memory) = nullptr;
            return memory + header;
        }
        if (pool->slotSize == 0) pool->slotSize = Rounded(size);
        if (!pool->spare) pool->Grow();
        unsigned char* slot = pool->spare;
        pool->spare = *reinterpret_cast<unsigned char**>(slot);
        *reinterpret_cast<Pool**>(slot) = pool;
        return slot + header;
    }

    void Give(void* memory) {
        if (!pooled) return ::operator delete(memory);
        unsigned char* slot = static_cast<unsigned char*>(memory) - header;
        Pool* pool = *reinterpret_cast<Pool**>(slot);
        if (!pool) return ::operator delete(slot);
        *reinterpret_cast<unsigned char**>(slot) = pool->spare;
        pool->spare = slot;
    }

    /// The type that the registry is making now, or null.
    const void* makingFor = nullptr;

private:
    struct Pool {
        explicit Pool(std::size_t slotSize = 0) : slotSize(slotSize) {}
        std::size_t slotSize;
        unsigned char* spare = nullptr;
        std::size_t nextChunk = 64;
        void Grow() {
            auto* chunk = static_cast<unsigned char*>(::operator new(nextChunk* slotSize));
            // Linked so that slots are handed out in address order.
            for (std::size_t i = nextChunk; i-- > 0;) {
                unsigned char* slot = chunk + i * slotSize;
                *reinterpret_cast<unsigned char**>(slot) = spare;
                spare = slot;
            }
            nextChunk = std::min<std::size_t>(nextChunk * 2, 4096);
        }
    };
    static std::size_t Rounded(std::size_t size) { return (size + header + step - 1) / step * step; }
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool pooled = false;
#else
    static constexpr bool pooled = true;
#endif
    Pool sizePools[largest / step + 1];
    std::unordered_map<const void*, std::unique_ptr<Pool>> typePools;
};

ObjectMemory& Memory() {
    static ObjectMemory* memory = new ObjectMemory;
    return *memory;
}

void Release(ControlBlock* block) {
    if (block && --block->holders == 0 && !block->object) delete block;
}

void ThrowNull(const ControlBlock* block, const std::type_info& type) {
    const std::string name = Types::PlainName(type);
    throw NullReference(block ? "the object of type " + name + " has been destroyed but is still used"
                              : "a null reference of type " + name + " was followed");
}

}  // namespace detail

void* Object::operator new(std::size_t size) {
    return detail::Memory().Take(size);
}
void Object::operator delete(void* object, std::size_t) {
    detail::Memory().Give(object);
}

namespace detail {

MakingFor::MakingFor(const void* type) : previous(Memory().makingFor) {
    Memory().makingFor = type;
}
MakingFor::~MakingFor() {
    Memory().makingFor = previous;
}

}  // namespace detail

Object::Object() : block(new detail::ControlBlock), instanceId(TheStore().nextId++) {
    block->object = this;
    ObjectStore::Add(this);
}

Object::~Object() {
    ObjectStore::Remove(this);
    block->object = nullptr;
    if (block->holders == 0) delete block;
}

const TypeInfo& Object::Type() const {
    if (!type) type = &Types::Of(std::type_index(typeid(*this)));
    return *type;
}

const std::string& Object::Name() const {
    static const std::string empty;
    if (isComponent) {
        if (const Sceno* owner = static_cast<const Component*>(this)->Owner()) return owner->Name();
    }
    return name ? *name : empty;
}

void Object::SetName(std::string value) {
    if (isComponent) {
        if (Sceno* owner = static_cast<const Component*>(this)->Owner()) {
            owner->SetName(std::move(value));
            return;
        }
    }
    if (value.empty())
        name.reset();
    else if (name)
        *name = std::move(value);
    else
        name = std::make_unique<std::string>(std::move(value));
}

void ObjectStore::Add(Object* object) {
    TheStore().live.emplace(object->GetInstanceID(), object);
}

void ObjectStore::Remove(Object* object) {
    if (Store* store = ProcessState<Store>::Peek()) store->live.erase(object->GetInstanceID());
}

Object* ObjectStore::Find(std::int32_t instanceId) {
    Store& store = TheStore();
    auto found = store.live.find(instanceId);
    return found == store.live.end() ? nullptr : found->second;
}

std::size_t ObjectStore::Count() {
    return TheStore().live.size();
}

std::vector<Object*> ObjectStore::FindAll(const TypeInfo& type) {
    std::vector<Object*> found;
    for (const auto& [id, object] : TheStore().live)
        if (!object->IsDestroying() && type.IsInstance(object)) found.push_back(object);
    std::sort(found.begin(), found.end(),
              [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return found;
}

void ObjectStore::Schedule(Object* object, float dueTime) {
    Store& store = TheStore();
    for (Store::Due& entry : store.due) {
        if (entry.object == object) {
            entry.time = std::min(entry.time, dueTime);
            return;
        }
    }
    store.due.push_back({object, dueTime});
}

void ObjectStore::DeleteNow(Object* object) {
    if (object->beingDeleted) return;
    object->beingDeleted = true;
    object->block->pendingDestroy = true;
    Store& store = TheStore();
    std::erase_if(store.due, [object](const Store::Due& entry) { return entry.object == object; });
    object->OnBeforeDelete();
    delete object;
}

int ObjectStore::DeleteDestroyed(float gameTime) {
    Store& store = TheStore();
    int deleted = 0;
    // Deleting one object may destroy others (its children); take the due ones a batch at a time.
    for (;;) {
        std::vector<std::int32_t> ready;
        for (const Store::Due& entry : store.due)
            if (entry.time <= gameTime) ready.push_back(entry.object->GetInstanceID());
        if (ready.empty()) return deleted;
        for (std::int32_t id : ready) {
            if (Object* object = Find(id)) {
                DeleteNow(object);
                ++deleted;
            }
        }
        std::erase_if(store.due, [&ready](const Store::Due& entry) {
            return std::find(ready.begin(), ready.end(), entry.object->GetInstanceID()) != ready.end();
        });
    }
}

void ObjectStore::Clear() {
    Store* store = ProcessState<Store>::Peek();
    if (!store || store->clearing) return;
    store->clearing = true;
    // Newest first; deleting one object may delete others (a scene object takes its components along).
    // A transform goes with its scene object, which takes it out of its parent's children: deleted on its
    // own it would leave its parent pointing at it while the rest of the tree is taken apart.
    bool any = true;
    while (!store->live.empty()) {
        std::vector<std::int32_t> ids;
        ids.reserve(store->live.size());
        for (const auto& entry : store->live) ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end(), std::greater<>());
        const bool all = !any;
        any = false;
        for (std::int32_t id : ids)
            if (Object* object = Find(id); object && (all || object->MayBeDestroyed())) {
                DeleteNow(object);
                any = true;
            }
    }
    store->due.clear();
    store->clearing = false;
}

void Destroy(Object* object, float delay) {
    if (!object || object->beingDeleted) return;
    if (!object->MayBeDestroyed()) {
        debug::Error("Destroying " + object->Type().Name() + " \"" + object->Name() +
                     "\" on its own is not allowed");
        return;
    }
    object->block->pendingDestroy = true;
    ObjectStore::Schedule(object, Time::time() + delay);
}

void DestroyImmediate(Object* object) {
    if (!object) return;
    if (!object->MayBeDestroyed()) {
        debug::Error("Destroying " + object->Type().Name() + " \"" + object->Name() +
                     "\" on its own is not allowed");
        return;
    }
    ObjectStore::DeleteNow(object);
}

}  // namespace kiln
