/*
 * Keeps one description per object type and finds it by C++ type id or by registered name.
 * Types::Register in the header looks the id up first, then has Add enter a bare description,
 * which it fills in afterwards. A base must be registered before its derived types, because
 * Register fetches it through Of, which throws where Find returns null.
 */
#include "kiln/core/type.h"

#include <cstdlib>
#include <map>
#include <unordered_map>

#include <cxxabi.h>

#include "kiln/core/process_state.h"

namespace kiln {
namespace {

struct Registry {
    // Owns the descriptions; byName and the base pointers refer to the same heap objects, which
    // stay put when the map rehashes.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byId;
    std::map<std::string, TypeInfo*, std::less<>> byName;
};

Registry& TheRegistry() {
    return ProcessState<Registry>::Get();
}

}  // namespace

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* type = this; type; type = type->base)
        if (type == &other) return true;
    return false;
}

Object* TypeInfo::Make() const {
    // The factory is also null for a concrete type without a default constructor.
    if (!factory) throw std::logic_error("the type " + name + " cannot be made: it is abstract");
    return factory();
}

std::string Types::FullName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? plain.get() : type.name();
}

std::string Types::PlainName(const std::type_info& type) {
    std::string name = FullName(type);
    // Drop namespaces, but not those inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    // "std::vector<kiln::Color>" gives start = 5, so "vector<kiln::Color>" remains. Writing i + 1
    // keeps an empty name from wrapping size() - 1.
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

const TypeInfo& Types::Of(std::type_index id) {
    if (const TypeInfo* type = Find(id)) return *type;
    throw std::logic_error("the type " + std::string(id.name()) + " is not registered");
}

const TypeInfo* Types::Find(std::type_index id) {
    Registry& registry = TheRegistry();
    auto found = registry.byId.find(id);
    return found == registry.byId.end() ? nullptr : found->second.get();
}

const TypeInfo* Types::Find(std::string_view name) {
    Registry& registry = TheRegistry();
    auto found = registry.byName.find(name);
    return found == registry.byName.end() ? nullptr : found->second;
}

TypeInfo* Types::Add(std::type_index id, std::string_view name, const TypeInfo* base) {
    Registry& registry = TheRegistry();
    // Checked before either map changes, so a refused name leaves no half-made entry.
    if (registry.byName.count(name))
        throw std::logic_error("two types are registered under the name " + std::string(name));
    auto type = std::unique_ptr<TypeInfo>(new TypeInfo(id));
    type->name = name;
    type->base = base;
    TypeInfo* added = type.get();
    registry.byId.emplace(id, std::move(type));
    registry.byName.emplace(std::string(name), added);
    return added;
}

}  // namespace kiln
