#pragma once
// Component queries by a type that the script names, shared by the scene-object and behaviour bindings.

#include <vector>

#include "bindings/core/marshal.h"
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
/// Replaces the contents of the script table at `index` with `components`, 1-based.
void FillList(lua_State* L, int index, const std::vector<kiln::Component*>& components);

}  // namespace hbr::bindings
