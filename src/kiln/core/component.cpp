#include "kiln/core/component.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/routine.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {
namespace {

enum ListIndex { FixedList, UpdateList, LateList, ListCount };
constexpr std::uint32_t listBits[ListCount] = {static_cast<std::uint32_t>(Callback::FixedUpdate),
                                               static_cast<std::uint32_t>(Callback::Update),
                                               static_cast<std::uint32_t>(Callback::LateUpdate)};

struct Lists {
    std::vector<Component*> lists[ListCount];
    std::size_t holes[ListCount] = {};
    std::vector<Component*> pendingStarts;
    std::vector<Ref<Component>> staged;
    int stagingDepth = 0;
    /// Set by a default callback, so the caller learns that the type does not override it.
    bool defaultRan = false;
};

Lists& State() {
    return ProcessState<Lists>::Get();
}

}  // namespace

/// The lists keep each component's place in it (Component::slots), so that leaving a list is one store.
struct ListAccess {
    static void Add(Component& component) {
        Lists& state = State();
        const std::uint32_t absent = component.Type().absentCallbacks;
        for (int list = 0; list < ListCount; ++list) {
            if ((absent & listBits[list]) || component.slots[list] >= 0) continue;
            component.slots[list] = static_cast<std::int32_t>(state.lists[list].size());
            state.lists[list].push_back(&component);
        }
    }

    static void Remove(Component& component) {
        for (int list = 0; list < ListCount; ++list) Leave(component, list);
    }

    static void Leave(Component& component, int list) {
        Lists& state = State();
        if (component.slots[list] < 0) return;
        state.lists[list][static_cast<std::size_t>(component.slots[list])] = nullptr;
        component.slots[list] = -1;
        ++state.holes[list];
    }

    static void Compact(int list) {
        Lists& state = State();
        if (state.holes[list] == 0) return;
        std::vector<Component*>& entries = state.lists[list];
        std::size_t kept = 0;
        for (Component* entry : entries) {
            if (!entry) continue;
            entry->slots[list] = static_cast<std::int32_t>(kept);
            entries[kept++] = entry;
        }
        entries.resize(kept);
        state.holes[list] = 0;
    }
};

namespace {

void AddToLists(Component& component) {
    ListAccess::Add(component);
}
void RemoveFromLists(Component& component) {
    ListAccess::Remove(component);
}

template <class Call>
void RunList(int list, const char* name, Call call) {
    Lists& state = State();
    std::vector<Component*>& entries = state.lists[list];
    const std::size_t count = entries.size();  // Components enabled during the pass wait a frame.
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = entries[i];
        if (!component) continue;
        state.defaultRan = false;
        Lifecycle::Guarded(*component, name, [&] { call(*component); });
        if (state.defaultRan) {
            component->Type().absentCallbacks |= listBits[list];
            // The type is learnt; take every component of it off this list.
            const TypeInfo& type = component->Type();
            for (Component* entry : entries)
                if (entry && &entry->Type() == &type) ListAccess::Leave(*entry, list);
        }
    }
    ListAccess::Compact(list);
}

}  // namespace

// ---- Component ----

Sceno& Component::sceno() const {
    if (!owner) throw NullReference("the component is not on a scene object");
    return *owner;
}

Transform& Component::transform() const {
    return sceno().transform();
}
const std::string& Component::tag() const {
    return sceno().tag();
}
bool Component::CompareTag(std::string_view tag) const {
    return sceno().CompareTag(tag);
}

bool Component::IsActiveAndEnabled() const {
    return owner && owner->activeInHierarchy() && IsEnabled() && awoken;
}

bool Component::ReceiveMessage(std::string_view method, const MessageValue& value) {
    for (const TypeInfo* type = &Type(); type; type = type->Base()) {
        for (const MessageInfo& message : type->OwnMessages()) {
            if (message.name == method) {
                message.call(type->Cast(this), value);
                return true;
            }
        }
    }
    return false;
}

void Component::Start() {
    State().defaultRan = true;
}
void Component::FixedUpdate() {
    State().defaultRan = true;
}
void Component::Update() {
    State().defaultRan = true;
}
void Component::LateUpdate() {
    State().defaultRan = true;
}

void Component::OnBeforeDelete() {
    Lifecycle::End(*this);
    if (owner) owner->RemoveComponent(*this);
}

// ---- Behaviour ----

void Behaviour::SetEnabled(bool value) {
    if (isEnabled == value) return;
    isEnabled = value;
    if (!Owner() || !Owner()->activeInHierarchy() || IsDestroying()) return;
    if (value)
        Lifecycle::Activate(*this);
    else
        Lifecycle::Disable(*this);
}

// ---- ScriptComponent ----

RoutineId ScriptComponent::StartRoutine(Routine routine) {
    return Routines::Start(*this, std::move(routine));
}
void ScriptComponent::StopRoutine(RoutineId id) {
    Routines::Stop(id);
}
void ScriptComponent::StopAllRoutines() {
    Routines::StopAll(*this);
}

void ScriptComponent::OnBeforeDelete() {
    Component::OnBeforeDelete();
    Routines::StopAll(*this);
}

// ---- Lifecycle ----

void Lifecycle::Activate(Component& component) {
    if (!component.owner || !component.owner->activeInHierarchy() || component.IsDestroying()) return;
    Lists& state = State();
    if (state.stagingDepth > 0) {
        state.staged.emplace_back(&component);
        return;
    }
    if (!component.awoken) {
        component.awoken = true;
        Guarded(component, "Awake", [&] { component.Awake(); });
        // Awake may have deactivated, disabled or destroyed it.
        if (!component.owner || !component.owner->activeInHierarchy() || component.IsDestroying()) return;
    }
    if (component.IsEnabled() && !component.enabledCalled) Enable(component);
}

void Lifecycle::Enable(Component& component) {
    component.enabledCalled = true;
    Guarded(component, "OnEnable", [&] { component.OnEnable(); });
    if (!component.enabledCalled) return;  // OnEnable switched it off again.
    if (component.started) {
        AddToLists(component);
    } else if (!component.startQueued) {
        component.startQueued = true;
        State().pendingStarts.push_back(&component);
    }
}

void Lifecycle::Disable(Component& component) {
    if (!component.enabledCalled) return;
    component.enabledCalled = false;
    RemoveFromLists(component);
    Guarded(component, "OnDisable", [&] { component.OnDisable(); });
}

void Lifecycle::Deactivate(Component& component) {
    Disable(component);
    if (auto* script = dynamic_cast<ScriptComponent*>(&component)) Routines::StopAll(*script);
}

void Lifecycle::End(Component& component) {
    Disable(component);
    if (component.awoken) {
        component.awoken = false;
        Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    Lists& state = State();
    std::replace(state.pendingStarts.begin(), state.pendingStarts.end(), &component,
                 static_cast<Component*>(nullptr));
    RemoveFromLists(component);
}

void Lifecycle::RunStarts() {
    Lists& state = State();
    // Starts may enable more components; those start in the same pass.
    while (!state.pendingStarts.empty()) {
        std::vector<Component*> due;
        due.swap(state.pendingStarts);
        for (Component* component : due) {
            if (!component) continue;
            component->startQueued = false;
            if (!component->enabledCalled || component->started) continue;
            component->started = true;
            const std::uint32_t startBit = static_cast<std::uint32_t>(Callback::Start);
            if (!(component->Type().absentCallbacks & startBit)) {
                state.defaultRan = false;
                Guarded(*component, "Start", [&] { component->Start(); });
                if (state.defaultRan) component->Type().absentCallbacks |= startBit;
            }
            if (component->enabledCalled && !component->IsDestroying()) AddToLists(*component);
        }
    }
}

void Lifecycle::RunFixedUpdate() {
    RunList(FixedList, "FixedUpdate", [](Component& component) { component.FixedUpdate(); });
}

void Lifecycle::RunUpdate() {
    RunList(UpdateList, "Update", [](Component& component) { component.Update(); });
}

void Lifecycle::RunLateUpdate() {
    RunList(LateList, "LateUpdate", [](Component& component) { component.LateUpdate(); });
}

namespace {

/// Every awake component on an active object, in order of making; broadcasts go to these.
std::vector<Ref<Component>> AwakeComponents() {
    std::vector<Ref<Component>> found;
    for (Object* object : ObjectStore::FindAll(Types::Of<Component>())) {
        auto* component = static_cast<Component*>(object);
        if (component->Owner() && component->Owner()->activeInHierarchy()) found.emplace_back(component);
    }
    return found;
}

}  // namespace

void Lifecycle::BroadcastPause(bool paused) {
    for (const Ref<Component>& component : AwakeComponents())
        if (component)
            Guarded(*component, "OnApplicationPause", [&] { component->OnApplicationPause(paused); });
}

void Lifecycle::BroadcastFocus(bool focused) {
    for (const Ref<Component>& component : AwakeComponents())
        if (component)
            Guarded(*component, "OnApplicationFocus", [&] { component->OnApplicationFocus(focused); });
}

void Lifecycle::BroadcastQuit() {
    for (const Ref<Component>& component : AwakeComponents())
        if (component) Guarded(*component, "OnApplicationQuit", [&] { component->OnApplicationQuit(); });
}

void Lifecycle::BeginStaging() {
    ++State().stagingDepth;
}

void Lifecycle::EndStaging() {
    Lists& state = State();
    if (state.stagingDepth == 0 || --state.stagingDepth > 0) return;
    std::vector<Ref<Component>> staged;
    staged.swap(state.staged);
    for (const Ref<Component>& component : staged)
        if (component) Activate(*component);
}

std::size_t Lifecycle::UpdateListSize() {
    std::size_t count = 0;
    for (Component* entry : State().lists[UpdateList]) count += entry != nullptr;
    return count;
}

void Lifecycle::Report(Component& component, const char* callback, std::string_view what,
                       const std::exception* error) {
    const TypeInfo* type = Types::Find(std::type_index(typeid(component)));
    const std::string typeName = type ? type->Name() : Types::PlainName(typeid(component));
    std::string message = error ? Types::FullName(typeid(*error)) : std::string("exception");
    message += ": ";
    message += what;
    std::string stack = typeName + "." + callback + " () (at " + (type ? type->RegisteredIn() : "?") + ")";
    debug::Write(LogType::Exception, message, stack);
}

}  // namespace kiln
