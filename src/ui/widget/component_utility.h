#pragma once
// Helpers that every widget uses on scene objects: children by path and by part of a name, typed child
// components, re-parenting, removal of components through a subtree, and the canvas with the vertex
// channels through which the extended images and texts pass grey mode and overlay colour.

#include <string_view>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"

namespace kiln::ui {
class Canvas;
}

namespace hbr::ui::KComponentUtility {

/// The descendant at a slash-separated path of direct children's names; null when a step is missing.
kiln::Sceno* GetChild(const kiln::Sceno& obj, std::string_view path);
/// The component of that type on the descendant at the path; null when either is missing.
kiln::Component* GetChildComponent(const kiln::Sceno& obj, std::string_view path, const kiln::TypeInfo& type);
/// A component of that type newly added to the descendant at the path; null when it is missing.
kiln::Component* AddChildComponent(const kiln::Sceno& obj, std::string_view path, const kiln::TypeInfo& type);

template <class T>
T* GetChildComponent(const kiln::Sceno& obj, std::string_view path) {
    kiln::Sceno* child = GetChild(obj, path);
    return child ? child->GetComponent<T>() : nullptr;
}
template <class T>
T* AddChildComponent(const kiln::Sceno& obj, std::string_view path) {
    kiln::Sceno* child = GetChild(obj, path);
    return child ? child->AddComponent<T>() : nullptr;
}

/// The first direct child, in child order, whose name contains `childName` (case-sensitive); null when
/// none does. Grandchildren are not searched.
kiln::Sceno* FuzzySeachChild(const kiln::Sceno& obj, std::string_view childName);

/// Makes `child` a child of `parent` at its local origin with a scale of one.
void AttachToParent(kiln::Sceno& child, kiln::Sceno& parent);

/// Destroys every component of `componentType` on `root` and all its descendants, inactive ones too;
/// now when `immediate`, else at the end of the frame.
void RemoveComponentRecursively(kiln::Sceno& root, const kiln::TypeInfo& componentType, bool immediate);

/// Calls `visit` with each T on `root` and its active descendants, depth first (parents before children,
/// siblings in child order); nothing when root is inactive. A descendant counts as active when it and
/// every object up to root are active themselves, so that a subtree that is being activated, whose
/// children the engine reaches after root's callbacks, is seen whole.
template <class T, class Visit>
void EachActive(kiln::Sceno& root, Visit&& visit) {
    if (!root.activeInHierarchy()) return;
    const auto walk = [&](auto& self, kiln::Sceno& at) -> void {
        for (kiln::Component* component : at.Components())
            if (auto* match = dynamic_cast<T*>(component)) visit(*match);
        for (kiln::Transform* child : at.transform().Children())
            if (child->Owner()->activeSelf()) self(self, *child->Owner());
    };
    walk(walk, root);
}

/// The first T that EachActive would visit, or null.
template <class T>
T* FirstActive(kiln::Sceno& root) {
    T* found = nullptr;
    EachActive<T>(root, [&](T& match) {
        if (!found) found = &match;
    });
    return found;
}

/// Additional shader channels of a widget canvas: the first extra texture coordinate, normal and tangent.
inline constexpr std::uint32_t widgetCanvasChannels = 25;

/// The canvas of obj, added when missing, passing the widget channels.
kiln::ui::Canvas& EnsureCanvas(kiln::Sceno& obj);

}  // namespace hbr::ui::KComponentUtility
