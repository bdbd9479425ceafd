/*
 * Finds, adds and removes components on scene objects by walking their transforms. The lookups by
 * path all go through GetChild, so a missing step comes back as null instead of failing. Removal
 * works in two passes, gathering a whole subtree before it destroys anything.
 */
#include "ui/widget/component_utility.h"

#include <vector>

#include "kiln/core/transform.h"
#include "kiln/ui/canvas.h"

namespace hbr::ui::KComponentUtility {

kiln::Sceno* GetChild(const kiln::Sceno& obj, std::string_view path) {
    kiln::Transform* found = obj.transform().Find(path);
    return found ? found->Owner() : nullptr;
}

kiln::Component* GetChildComponent(const kiln::Sceno& obj, std::string_view path,
                                   const kiln::TypeInfo& type) {
    kiln::Sceno* child = GetChild(obj, path);
    return child ? child->GetComponent(type) : nullptr;
}

// Asks for a new component on every call, without looking for one that is already there.
kiln::Component* AddChildComponent(const kiln::Sceno& obj, std::string_view path,
                                   const kiln::TypeInfo& type) {
    kiln::Sceno* child = GetChild(obj, path);
    return child ? child->AddComponent(type) : nullptr;
}

kiln::Sceno* FuzzySeachChild(const kiln::Sceno& obj, std::string_view childName) {
    for (kiln::Transform* child : obj.transform().Children())
        if (child->Owner()->Name().find(childName) != std::string::npos) return child->Owner();
    return nullptr;
}

void AttachToParent(kiln::Sceno& child, kiln::Sceno& parent) {
    kiln::Transform& transform = child.transform();
    // The parent is set first because the position and scale below are relative to it. The
    // rotation is not written here.
    transform.SetParent(&parent.transform());
    transform.SetLocalPosition({0, 0, 0});
    transform.SetLocalScale({1, 1, 1});
}

namespace {

// Adds an object's own matches before those of its children, and does not test whether an object
// is active.
void Collect(const kiln::Sceno& at, const kiln::TypeInfo& type,
             std::vector<kiln::Ref<kiln::Component>>& found) {
    for (kiln::Component* component : at.Components())
        if (type.IsInstance(component)) found.emplace_back(component);
    for (kiln::Transform* child : at.transform().Children()) Collect(*child->Owner(), type, found);
}

}  // namespace

void RemoveComponentRecursively(kiln::Sceno& root, const kiln::TypeInfo& componentType, bool immediate) {
    // Gathered first: destroying at once changes the component lists being walked.
    std::vector<kiln::Ref<kiln::Component>> found;
    Collect(root, componentType, found);
    for (const kiln::Ref<kiln::Component>& component : found) {
        // Tested at each turn, not while gathering, since destroying an earlier component can
        // change the answer for a later one.
        if (!component || !component->MayBeDestroyed()) continue;
        if (immediate)
            kiln::DestroyImmediate(component);
        else
            kiln::Destroy(component);
    }
}

kiln::ui::Canvas& EnsureCanvas(kiln::Sceno& obj) {
    auto* canvas = obj.GetComponent<kiln::ui::Canvas>();
    if (!canvas) canvas = obj.AddComponent<kiln::ui::Canvas>();
    // Done for a canvas that was already there too, so one from a template also passes the widget
    // channels. The value 25 is 1 + 8 + 16, one bit for each of the three channels.
    canvas->SetAdditionalShaderChannels(widgetCanvasChannels);
    return *canvas;
}

}  // namespace hbr::ui::KComponentUtility
