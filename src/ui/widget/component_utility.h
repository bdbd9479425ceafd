#pragma once
// Helpers that every widget uses on scene objects: children by path and by part of a name, typed child
// components, re-parenting, removal of components through a subtree, and the canvas with the vertex
// channels through which the extended images and texts pass grey mode and overlay colour.

#include <string_view>

#include "kiln/core/sceno.h"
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

/// Additional shader channels of a widget canvas: the first extra texture coordinate, normal and tangent.
inline constexpr std::uint32_t widgetCanvasChannels = 25;

/// The canvas of obj, added when missing, passing the widget channels.
kiln::ui::Canvas& EnsureCanvas(kiln::Sceno& obj);

}  // namespace hbr::ui::KComponentUtility
