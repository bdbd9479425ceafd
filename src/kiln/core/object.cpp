#include "kiln/core/object.h"

#include <algorithm>
#include <unordered_map>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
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

void Release(ControlBlock* block) {
    if (block && --block->holders == 0 && !block->object) delete block;
}

void ThrowNull(const ControlBlock* block, const std::type_info& type) {
    const std::string name = Types::PlainName(type);
    throw NullReference(block ? "the object of type " + name + " has been destroyed but is still used"
                              : "a null reference of type " + name + " was followed");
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
    return Types::Of(std::type_index(typeid(*this)));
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
    while (!store->live.empty()) {
        std::vector<std::int32_t> ids;
        ids.reserve(store->live.size());
        for (const auto& entry : store->live) ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end(), std::greater<>());
        for (std::int32_t id : ids)
            if (Object* object = Find(id)) DeleteNow(object);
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
