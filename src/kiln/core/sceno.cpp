/*
 * Implements scene objects and the layer table they index into. A new object joins the scene's
 * roots, gets its transform through the same attaching step as later components, and from then on
 * its place in the tree is read from the transforms. A change of activity first updates the flags
 * of the whole subtree and then runs the callbacks, using walk levels shared across the process.
 * Searches by path or tag start at the scene roots and skip inactive branches. Messages queued
 * under a lock are later swapped out and delivered through that same path search.
 */
#include "kiln/core/sceno.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"

namespace kiln {
namespace {

// The position in the array is the layer number, so Water is layer 4 and UI is layer 5. Layers
// past the listed ones start out unnamed.
struct LayerNames {
    std::array<std::string, Layers::Count> names{"Default", "TransparentFX", "Ignore Raycast",
                                                 "",        "Water",         "UI"};
};

// The queue between PostMessage and DeliverPostedMessages; messages may be touched only while lock
// is held.
struct Posted {
    std::mutex lock;
    struct Message {
        std::string object, method;
        MessageValue value;
    };
    std::vector<Message> messages;
};

/// What a change of activity walks, held while callbacks run: a level per nested change, kept so that
/// switching objects on and off allocates nothing once the lists have grown. A deque, so that a nested
/// level's making never moves the lists of the levels below it.
struct ActivityWalk {
    struct Level {
        std::vector<Ref<Component>> components;
        std::vector<Ref<Sceno>> children;
    };
    std::deque<Level> levels;
    std::size_t depth = 0;
};

/// One level of ActivityWalk, emptied again when the walk at that level ends.
class WalkLevel {
public:
    // Takes the next level, making one only when the nesting is deeper than before. The first walk
    // creates level 0 and a change made inside its callbacks creates level 1; later walks of the
    // same depth reuse both. Levels must be released in reverse order of taking, which holding the
    // object as a local variable ensures.
    WalkLevel() : walk(ProcessState<ActivityWalk>::Get()) {
        if (walk.levels.size() <= walk.depth) walk.levels.emplace_back();
        level = &walk.levels[walk.depth++];
    }
    ~WalkLevel() {
        // Clearing drops the references but keeps the capacity of both lists for the next walk.
        level->components.clear();
        level->children.clear();
        --walk.depth;
    }
    WalkLevel(const WalkLevel&) = delete;
    WalkLevel& operator=(const WalkLevel&) = delete;
    ActivityWalk::Level& operator*() const { return *level; }

private:
    ActivityWalk& walk;
    ActivityWalk::Level* level;
};

}  // namespace

// ---- Layers ----

int Layers::NameToLayer(std::string_view name) {
    const auto& names = ProcessState<LayerNames>::Get().names;
    // The lowest layer wins when two share a name. An empty name is refused, as it would otherwise
    // match the first unnamed layer.
    for (int layer = 0; layer < Count; ++layer)
        if (!name.empty() && names[static_cast<std::size_t>(layer)] == name) return layer;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return ProcessState<LayerNames>::Get().names[static_cast<std::size_t>(layer)];
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= Count) throw std::out_of_range("layer " + std::to_string(layer));
    ProcessState<LayerNames>::Get().names[static_cast<std::size_t>(layer)] = std::move(name);
}

// Sets bit n for layer n, so Water and UI give 16 + 32 = 48. Names that match no layer add
// nothing, and a repeated name changes nothing.
std::uint32_t Layers::GetMask(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (const std::string& name : names)
        if (const int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return mask;
}

// ---- Sceno ----

void Sceno::Describe(TypeBuilder<Sceno>&) {
    // Name, tag, layer, activity, transform, components and children are the scene format's own keys.
}

// The object is listed among the roots and marked active before its transform is attached, because
// Attach activates the component at once. Moving it under a parent later takes it off the root
// list again.
Sceno::Sceno(std::string name, bool rect) {
    SetName(std::move(name));
    Scenes::AddRoot(*this, Scenes::NewRootSceneHandle());
    activeInTree = true;
    transformComponent = rect ? new RectTransform() : new Transform();
    Attach(transformComponent);
}

Sceno::~Sceno() = default;

RectTransform* Sceno::rectTransform() const {
    return dynamic_cast<RectTransform*>(transformComponent);
}

void Sceno::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::Count) throw std::out_of_range("layer " + std::to_string(layer));
    layerValue = layer;
}

// The scene field is kept up to date only on roots, so a child has to ask the top of its tree.
int Sceno::sceneHandle() const {
    const Transform& top = const_cast<Transform&>(transform()).root();
    return top.Owner()->scene;
}

// Owner and list entry are set before activation, so that code run by Lifecycle::Activate can
// already reach this object and find the new component on it.
void Sceno::Attach(Component* component) {
    component->owner = this;
    components.push_back(component);
    Lifecycle::Activate(*component);
}

// All checks come before Make, so a refused type leaves nothing behind to release. The check
// against Component is also what makes the static_cast below valid.
Component* Sceno::AddComponent(const TypeInfo& type) {
    if (IsDestroying())
        throw NullReference("cannot add " + type.Name() + " to " + Name() + ": it is destroyed");
    if (!type.IsA(Types::Of<Component>()) || type.IsAbstract())
        throw std::invalid_argument(type.Name() + " is not a component type that can be added");
    if (type.IsA(Types::Of<Transform>()))
        throw std::invalid_argument(Name() + " already has a transform; a second one cannot be added");
    auto* component = static_cast<Component*>(type.Make());
    Attach(component);
    return component;
}

// Only an unknown name or a type that is no component gives null. An abstract component type or a
// transform still throws, from the overload called here.
Component* Sceno::AddComponent(std::string_view typeName) {
    const TypeInfo* type = Types::Find(typeName);
    if (!type || !type->IsA(Types::Of<Component>())) return nullptr;
    return AddComponent(*type);
}

// Components are searched in the order they were added, so the first of several matches is
// returned.
Component* Sceno::GetComponent(const TypeInfo& type) const {
    for (Component* component : components)
        if (type.IsInstance(component)) return component;
    return nullptr;
}

Component* Sceno::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = Types::Find(typeName);
    return type ? GetComponent(*type) : nullptr;
}

// Changes only the object's own flag. Under an inactive parent the effective state stays false and
// no callback runs until that parent is switched on.
void Sceno::SetActive(bool value) {
    if (active == value) return;
    active = value;
    RefreshActivity();
}

void Sceno::RefreshActivity() {
    const Transform* parent = transformComponent ? transformComponent->parent() : nullptr;
    // An object is effectively active when its own flag is set and its parent is effectively
    // active. One parent is enough to look at, since its flag already sums up everything above it.
    const bool now = active && (!parent || parent->Owner()->activeInTree);
    if (now == activeInTree || IsDestroying()) return;
    // The whole subtree changes before any callback runs, so that a component woken or switched off
    // here sees its children as they now are: a slider drawing its fill finds its fill active.
    MarkActivity(now);
    NotifyActivity(now);
}

void Sceno::MarkActivity(bool now) {
    activeInTree = now;
    if (!transformComponent) return;
    for (Transform* child : transformComponent->Children()) {
        Sceno* owner = child->Owner();
        // A child switched off by itself stays inactive whatever happens above it, so its branch
        // is left alone. A child that already has the new state is skipped as well.
        if (owner->active && owner->activeInTree != now && !owner->IsDestroying()) owner->MarkActivity(now);
    }
}

void Sceno::NotifyActivity(bool now) {
    // Callbacks may add or remove components and children, or change activity again (which brings
    // that subtree in step at once); work on copies, and skip what went or no longer changed.
    const WalkLevel level;
    std::vector<Ref<Component>>& current = (*level).components;
    current.assign(components.begin(), components.end());
    for (const Ref<Component>& component : current) {
        if (!component) continue;
        if (now)
            Lifecycle::Activate(*component);
        else
            Lifecycle::Deactivate(*component);
    }
    if (!transformComponent) return;
    std::vector<Ref<Sceno>>& children = (*level).children;
    // The children are listed only after the components' callbacks have run, so those added or
    // removed by them are taken into account.
    for (Transform* child : transformComponent->Children()) children.emplace_back(child->Owner());
    for (const Ref<Sceno>& child : children)
        if (child && child->active && child->activeInTree == now) child->NotifyActivity(now);
}

// Only unlinks the component and does not delete it. Once the transform has been removed the
// pointer is null, which is why the activity methods and OnBeforeDelete test it.
void Sceno::RemoveComponent(Component& component) {
    std::erase(components, &component);
    if (&component == transformComponent) transformComponent = nullptr;
    component.owner = nullptr;
}

// Takes the object apart from the bottom up: children, then components in reverse order of adding,
// then the transform.
void Sceno::OnBeforeDelete() {
    if (transformComponent) {
        // A copy is needed, because each child detaches itself from this list while it is
        // destroyed.
        std::vector<Transform*> children = transformComponent->Children();
        for (Transform* child : children) DestroyImmediate(child->Owner());
    }
    // The transform goes last, so that components can still reach it in OnDisable and OnDestroy.
    std::vector<Component*> current = components;
    // Every component is ended before the first one is deleted, so that closing callbacks can
    // still use the other components of the object.
    for (auto at = current.rbegin(); at != current.rend(); ++at)
        if (*at != transformComponent) Lifecycle::End(**at);
    for (auto at = current.rbegin(); at != current.rend(); ++at)
        if (*at != transformComponent) DestroyImmediate(*at);
    if (transformComponent) {
        // A child is listed by its parent and a root by its scene; whichever list holds this
        // object must let go of it before the transform is deleted.
        if (transformComponent->parent())
            transformComponent->Detach();
        else
            Scenes::RemoveRoot(*this);
        DestroyImmediate(transformComponent);
    }
}

bool Sceno::SendMessage(std::string_view method, const MessageValue& value, bool requireReceiver) {
    bool received = false;
    // Works on a copy, since a receiver may add or remove components. The message does not stop at
    // the first receiver.
    std::vector<Ref<Component>> current(components.begin(), components.end());
    for (const Ref<Component>& component : current) {
        if (!component) continue;
        Lifecycle::Guarded(*component, "SendMessage", [&] {
            if (component->ReceiveMessage(method, value)) received = true;
        });
    }
    if (!received && requireReceiver)
        debug::Error("SendMessage " + std::string(method) + " has no receiver on " + Name() + "!");
    return received;
}

namespace {

// Searches depth first, testing an object before its children. When the name fits but the rest of
// the path does not, the search goes on below: for "A/B" in a tree A, A, B the outer A has no
// child B, so the inner A supplies the match.
Sceno* FindBelow(Sceno& from, std::string_view first, std::string_view rest) {
    if (!from.activeInHierarchy()) return nullptr;
    if (from.Name() == first) {
        Transform* found = rest.empty() ? &from.transform() : from.transform().Find(rest);
        // Transform::Find ignores activity, so the end of the path is checked here; being active
        // in the hierarchy covers the objects in between.
        if (found && found->Owner()->activeInHierarchy()) return found->Owner();
    }
    for (Transform* child : from.transform().Children())
        if (Sceno* found = FindBelow(*child->Owner(), first, rest)) return found;
    return nullptr;
}

void CollectTagged(Sceno& from, std::string_view tag, std::vector<Sceno*>& found) {
    if (!from.activeInHierarchy()) return;
    if (from.CompareTag(tag)) found.push_back(&from);
    for (Transform* child : from.transform().Children()) CollectTagged(*child->Owner(), tag, found);
}

}  // namespace

Sceno* Sceno::Find(std::string_view path) {
    const bool fromRoot = !path.empty() && path.front() == '/';
    if (fromRoot) path.remove_prefix(1);
    // "/Canvas/Panel" becomes first "Canvas" and rest "Panel". A path of one name leaves rest
    // empty, and "/" alone leaves first empty and finds nothing.
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (first.empty()) return nullptr;
    for (Sceno* root : Scenes::AllRoots()) {
        if (fromRoot) {
            // Roots may share a name, so a root that does not lead to the target only moves the
            // search on to the next one.
            if (root->Name() != first || !root->activeInHierarchy()) continue;
            Transform* found = rest.empty() ? &root->transform() : root->transform().Find(rest);
            if (found && found->Owner()->activeInHierarchy()) return found->Owner();
        } else if (Sceno* found = FindBelow(*root, first, rest)) {
            return found;
        }
    }
    return nullptr;
}

// Collects every match and returns the first, so it costs as much as FindAllWithTag.
Sceno* Sceno::FindWithTag(std::string_view tag) {
    std::vector<Sceno*> found = FindAllWithTag(tag);
    return found.empty() ? nullptr : found.front();
}

std::vector<Sceno*> Sceno::FindAllWithTag(std::string_view tag) {
    std::vector<Sceno*> found;
    for (Sceno* root : Scenes::AllRoots()) CollectTagged(*root, tag, found);
    return found;
}

void Sceno::PostMessage(std::string objectName, std::string method, MessageValue value) {
    Posted& posted = ProcessState<Posted>::Get();
    std::lock_guard lock(posted.lock);
    posted.messages.push_back({std::move(objectName), std::move(method), std::move(value)});
}

void Sceno::DeliverPostedMessages() {
    Posted& posted = ProcessState<Posted>::Get();
    std::vector<Posted::Message> due;
    {
        std::lock_guard lock(posted.lock);
        // Swapping empties the queue under the lock and delivers outside it. A receiver may
        // therefore post again without deadlocking on the mutex, and what it posts waits for the
        // next call.
        due.swap(posted.messages);
    }
    for (const Posted::Message& message : due) {
        // The target is looked up at delivery, so it may be created after posting, but it must be
        // active by now. A path works as well as a plain name.
        Sceno* target = Find(message.object);
        if (!target) {
            debug::Warning("A message " + message.method + " was sent to " + message.object +
                           ", which does not exist");
            continue;
        }
        target->SendMessage(message.method, message.value);
    }
}

}  // namespace kiln
