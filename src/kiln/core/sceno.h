#pragma once
// Scene objects: a name, a tag, a layer, a transform and components.

#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"

namespace kiln {

class TypeInfo;

/// The 32 named layers. Names are settings; unnamed layers have empty names.
class Layers {
public:
    static constexpr int Count = 32;
    /// The layer of that name, or -1.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static void SetName(int layer, std::string name);
    /// Mask of the named layers.
    static std::uint32_t GetMask(const std::vector<std::string>& names);
};

class Sceno : public Object {
public:
    static void Describe(TypeBuilder<Sceno>& type);

    /// A new active scene object at the root of the active scene, with a Transform (or a RectTransform).
    explicit Sceno(std::string name = "New Sceno", bool rectTransform = false);
    ~Sceno() override;

    Transform& transform() const { return *transformComponent; }
    /// The transform as a RectTransform, or null.
    RectTransform* rectTransform() const;

    const std::string& tag() const { return tagValue; }
    void SetTag(std::string tag) { tagValue = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tagValue == tag; }
    int layer() const { return layerValue; }
    /// Throws std::out_of_range for a layer outside 0 to 31.
    void SetLayer(int layer);

    bool activeSelf() const { return active; }
    bool activeInHierarchy() const { return activeInTree; }
    void SetActive(bool value);

    /// The scene this object belongs to (its root's).
    int sceneHandle() const;

    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(Types::Of<T>()));
    }
    /// Adds a component of a registered, concrete component type; throws otherwise. A second Transform
    /// is refused.
    Component* AddComponent(const TypeInfo& type);
    /// Adds a component by its type's name; null when no component type has that name.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (Component* component : components)
            if (auto* found = dynamic_cast<T*>(component)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (Component* component : components)
            if (auto* match = dynamic_cast<T*>(component)) found.push_back(match);
        return found;
    }
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;
    /// In this object, then its descendants depth first; inactive ones only with `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInTree) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (Transform* child : transform().Children())
            if (T* found = child->Owner()->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    /// In this object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* at = &transform(); at; at = at->parent())
            if (T* found = at->Owner()->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<Component*>& Components() const { return components; }

    /// Calls the method of that name on every component of this object that has one.
    /// Returns whether any had it; with `requireReceiver` a missing receiver is logged as an error.
    bool SendMessage(std::string_view method, const MessageValue& value = {}, bool requireReceiver = false);

    /// An active object by name, or by a path of names ("/Canvas/Panel" from a root, "Canvas/Panel"
    /// anywhere); null when none.
    static Sceno* Find(std::string_view path);
    static Sceno* FindWithTag(std::string_view tag);
    static std::vector<Sceno*> FindAllWithTag(std::string_view tag);

    /// Queues a message to the object of that name, delivered on the main thread at the start of the
    /// next frame. Safe from any thread; the Android-side classes answer this way.
    static void PostMessage(std::string objectName, std::string method, MessageValue value = {});
    /// Delivers the queued messages (the frame loop calls it).
    static void DeliverPostedMessages();

private:
    friend class Transform;
    friend class Component;
    friend class Lifecycle;
    friend class Scenes;
    friend class TreeCopier;
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInTree) return;
        for (T* match : GetComponents<T>()) found.push_back(match);
        for (Transform* child : transform().Children())
            child->Owner()->CollectInChildren(found, includeInactive);
    }
    void OnBeforeDelete() override;
    void RemoveComponent(Component& component);
    /// Brings activeInHierarchy of this subtree in step after a change of activity above or here.
    void RefreshActivity();
    /// Sets activeInHierarchy of this object and of its active children, with no callbacks.
    void MarkActivity(bool now);
    /// The activation or deactivation callbacks of this subtree, parents first.
    void NotifyActivity(bool now);
    void Attach(Component* component);

    std::string tagValue = "Untagged";
    int layerValue = 0;
    bool active = true;
    bool activeInTree = false;
    int scene = 0;  ///< Handle of the scene whose roots hold this object, when it is a root.
    Transform* transformComponent = nullptr;
    std::vector<Component*> components;
};

template <class T>
T* Component::GetComponent() const {
    return sceno().GetComponent<T>();
}

}  // namespace kiln
