/*
 * Finds components on a scene object, below it and above it, by a type that may have failed to
 * resolve. The object-level functions treat an unresolved type as no match and return null or an
 * empty vector. Each query in the component namespace passes its type argument through Given,
 * which throws when nothing usable came in, and then calls the object-level function on the
 * handle's scene object. Downward searches recurse through Collect or First, upward ones loop over
 * the parents. FillList alone writes results into a Lua table.
 */
#include "bindings/engine/components.h"

namespace hbr::bindings {
namespace {

// Preorder walk that appends to the one vector passed down. An inactive object returns before its
// children are visited, so without includeInactive its whole subtree is left out.
void Collect(const kiln::Sceno& object, const kiln::TypeInfo& type, bool includeInactive,
             std::vector<kiln::Component*>& found) {
    if (!includeInactive && !object.activeInHierarchy()) return;
    for (kiln::Component* component : object.Components())
        if (type.IsInstance(component)) found.push_back(component);
    for (kiln::Transform* child : object.transform().Children())
        Collect(*child->Owner(), type, includeInactive, found);
}

// Same order and pruning as Collect, but it stops at the first match: with children A and B, a
// match deep under A wins over one on B itself.
kiln::Component* First(const kiln::Sceno& object, const kiln::TypeInfo& type, bool includeInactive) {
    if (!includeInactive && !object.activeInHierarchy()) return nullptr;
    if (kiln::Component* found = object.GetComponent(type)) return found;
    for (kiln::Transform* child : object.transform().Children())
        if (kiln::Component* found = First(*child->Owner(), type, includeInactive)) return found;
    return nullptr;
}

}  // namespace

kiln::Component* ComponentOf(const kiln::Sceno& object, const TypeArg& type) {
    return type.type ? object.GetComponent(*type.type) : nullptr;
}

std::vector<kiln::Component*> ComponentsOf(const kiln::Sceno& object, const TypeArg& type) {
    std::vector<kiln::Component*> found;
    if (type.type)
        for (kiln::Component* component : object.Components())
            if (type.type->IsInstance(component)) found.push_back(component);
    return found;
}

kiln::Component* ComponentInChildren(const kiln::Sceno& object, const TypeArg& type, bool includeInactive) {
    return type.type ? First(object, *type.type, includeInactive) : nullptr;
}

std::vector<kiln::Component*> ComponentsInChildren(const kiln::Sceno& object, const TypeArg& type,
                                                   bool includeInactive) {
    std::vector<kiln::Component*> found;
    if (type.type) Collect(object, *type.type, includeInactive, found);
    return found;
}

// Starts at the object itself and ignores activity, so a match on an inactive ancestor is returned
// too.
kiln::Component* ComponentInParent(const kiln::Sceno& object, const TypeArg& type) {
    if (!type.type) return nullptr;
    for (const kiln::Transform* at = &object.transform(); at; at = at->parent())
        if (kiln::Component* found = at->Owner()->GetComponent(*type.type)) return found;
    return nullptr;
}

std::vector<kiln::Component*> ComponentsInParent(const kiln::Sceno& object, const TypeArg& type,
                                                 bool includeInactive) {
    std::vector<kiln::Component*> found;
    if (!type.type) return found;
    for (const kiln::Transform* at = &object.transform(); at; at = at->parent()) {
        const kiln::Sceno& owner = *at->Owner();
        // Skips this owner only; the walk goes on upwards, so an inactive object under an active
        // parent still yields the parent's components.
        if (!includeInactive && !owner.activeInHierarchy()) continue;
        for (kiln::Component* component : owner.Components())
            if (type.type->IsInstance(component)) found.push_back(component);
    }
    return found;
}

kiln::Component* GetOrAddComponentNamed(kiln::Sceno& object, std::string_view name) {
    const kiln::TypeInfo* type = kiln::Types::Find(name);
    if (!type || !type->IsA(kiln::Types::Of<kiln::Component>())) return nullptr;
    // A component already being destroyed does not count as found, so a new one is added.
    if (kiln::Component* found = object.GetComponent(*type); found && !found->IsDestroying()) return found;
    return object.AddComponent(*type);
}

void FillList(lua_State* L, int index, const std::vector<kiln::Component*>& components) {
    // Made absolute because the pushes below move the top: with -1, the nil pushed next would
    // itself be the target.
    index = lua_absindex(L, index);
    if (lua_type(L, index) != LUA_TTABLE) throw BindingError("the list to fill is no table");
    const auto length = static_cast<lua_Integer>(lua_rawlen(L, index));
    // Clears the old entries first; a table of five refilled with two would otherwise keep entries
    // 3 to 5.
    for (lua_Integer i = length; i > 0; --i) {
        lua_pushnil(L);
        lua_rawseti(L, index, i);
    }
    lua_Integer at = 0;
    for (kiln::Component* component : components) {
        CacheOf(L).push(L, component);
        // Both branches take the pushed value off the stack. The counter moves only on a store, so
        // if the second of three components comes out nil, the others land at 1 and 2 with no
        // hole.
        if (lua_isnil(L, -1))
            lua_pop(L, 1);  // One on its way out.
        else
            lua_rawseti(L, index, ++at);
    }
}

namespace component {
namespace {

// Tells a wrong argument from an unknown type: with neither a type nor a name it throws, whereas a
// name that found no type passes and leads to null or an empty list.
const TypeArg& Given(const TypeArg& type) {
    if (!type.type && type.name.empty()) throw NoMatchedOverride();
    return type;
}

}  // namespace

kiln::Sceno* ScenoOf(kiln::Component& self) {
    return self.Owner();
}
const std::string& Tag(kiln::Component& self) {
    return self.tag();
}
void SetTag(kiln::Component& self, std::string tag) {
    self.sceno().SetTag(std::move(tag));
}
bool CompareTag(kiln::Component& self, std::string_view tag) {
    return self.CompareTag(tag);
}
kiln::Component* GetComponent(kiln::Component& self, TypeArg type) {
    return ComponentOf(self.sceno(), Given(type));
}
kiln::Component* GetComponentInChildren(kiln::Component& self, TypeArg type) {
    return ComponentInChildren(self.sceno(), Given(type), false);
}
kiln::Component* GetComponentInParent(kiln::Component& self, TypeArg type) {
    return ComponentInParent(self.sceno(), Given(type));
}
std::vector<kiln::Component*> GetComponentsInChildren(kiln::Component& self, TypeArg type,
                                                      std::optional<bool> includeInactive) {
    return ComponentsInChildren(self.sceno(), Given(type), includeInactive.value_or(false));
}
std::vector<kiln::Component*> GetComponentsInParent(kiln::Component& self, TypeArg type,
                                                    std::optional<bool> includeInactive) {
    return ComponentsInParent(self.sceno(), Given(type), includeInactive.value_or(false));
}
std::vector<kiln::Component*> GetComponents(kiln::Component& self, TypeArg type) {
    return ComponentsOf(self.sceno(), Given(type));
}
void GetComponentsInto(kiln::Component& self, TypeArg type, Varargs list) {
    if (list.Count() != 1) throw NoMatchedOverride();
    // The query finishes before FillList starts, so a type rejected by Given leaves the script's
    // table as it was.
    FillList(list.State(), list.At(0), ComponentsOf(self.sceno(), Given(type)));
}

}  // namespace component
}  // namespace hbr::bindings
