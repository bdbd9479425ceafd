#pragma once
// Component queries by a type that the script names, shared by the scene-object, component and
// behaviour bindings; and the members that every component handle has.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/core/type.h"
#include "kiln/core/sceno.h"

namespace hbr::bindings {

/// The first component of `type` on the object; null for an unknown type.
kiln::Component* ComponentOf(const kiln::Sceno& object, const TypeArg& type);
std::vector<kiln::Component*> ComponentsOf(const kiln::Sceno& object, const TypeArg& type);
/// In the object, then its descendants depth first; inactive ones only with `includeInactive`.
kiln::Component* ComponentInChildren(const kiln::Sceno& object, const TypeArg& type, bool includeInactive);
std::vector<kiln::Component*> ComponentsInChildren(const kiln::Sceno& object, const TypeArg& type,
                                                   bool includeInactive);
/// In the object, then its ancestors; the plural form only the active ones unless `includeInactive`.
kiln::Component* ComponentInParent(const kiln::Sceno& object, const TypeArg& type);
std::vector<kiln::Component*> ComponentsInParent(const kiln::Sceno& object, const TypeArg& type,
                                                 bool includeInactive);
/// The live component of the type named (a component type) on the object, added when there is none;
/// null when no component type has the name.
kiln::Component* GetOrAddComponentNamed(kiln::Sceno& object, std::string_view name);
/// Replaces the contents of the script table at `index` with `components`, 1-based.
void FillList(lua_State* L, int index, const std::vector<kiln::Component*>& components);

/// The members of a component handle, on whichever component type it is bound as.
namespace component {
kiln::Sceno* ScenoOf(kiln::Component& self);
const std::string& Tag(kiln::Component& self);
/// The tag is the scene object's.
void SetTag(kiln::Component& self, std::string tag);
bool CompareTag(kiln::Component& self, std::string_view tag);
/// Each takes a type table or a type name; anything else matches no form of the member.
kiln::Component* GetComponent(kiln::Component& self, TypeArg type);
kiln::Component* GetComponentInChildren(kiln::Component& self, TypeArg type);
kiln::Component* GetComponentInParent(kiln::Component& self, TypeArg type);
std::vector<kiln::Component*> GetComponentsInChildren(kiln::Component& self, TypeArg type,
                                                      std::optional<bool> includeInactive);
std::vector<kiln::Component*> GetComponentsInParent(kiln::Component& self, TypeArg type,
                                                    std::optional<bool> includeInactive);
std::vector<kiln::Component*> GetComponents(kiln::Component& self, TypeArg type);
/// The list form: fills the table given after the type.
void GetComponentsInto(kiln::Component& self, TypeArg type, Varargs list);

/// Adds the functions and then the properties that every component type shows.
template <class T>
void AddMembers(Type<T>& type) {
    type.template Method<&GetComponent>("GetComponent")
        .template Method<&GetComponentInChildren>("GetComponentInChildren")
        .template Method<&GetComponentsInChildren>("GetComponentsInChildren")
        .template Method<&GetComponentInParent>("GetComponentInParent")
        .template Method<&GetComponentsInParent>("GetComponentsInParent")
        .template Method<&GetComponents, &GetComponentsInto>("GetComponents")
        .template Method<&CompareTag>("CompareTag")
        .template ReadOnly<&ScenoOf>("transform")
        .template ReadOnly<&ScenoOf>("sceno")
        .template Property<&Tag, &SetTag>("tag");
}
}  // namespace component

}  // namespace hbr::bindings
