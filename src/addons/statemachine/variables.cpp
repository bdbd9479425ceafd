/*
 * Keeps named values in a flat list, where an entry's class tells the kind of its value. Setters
 * and getters share one typed lookup that finds the name and checks the kind. Setters have it make
 * a missing variable, while getters turn a missing one into 0 or null.
 */
#include "addons/statemachine/variables.h"

#include <stdexcept>
#include <utility>

namespace hbr::addons {

void Variable::Describe(kiln::TypeBuilder<Variable>& type) {
    type.Field<&Variable::variableName>("variableName");
}
void FloatVariable::Describe(kiln::TypeBuilder<FloatVariable>& type) {
    type.Field<&FloatVariable::value>("value");
}
void ObjectVariable::Describe(kiln::TypeBuilder<ObjectVariable>& type) {
    type.Field<&ObjectVariable::value>("value");
}
void ScenoVariable::Describe(kiln::TypeBuilder<ScenoVariable>& type) {
    type.Field<&ScenoVariable::value>("value");
}
void VariableSet::Describe(kiln::TypeBuilder<VariableSet>& type) {
    type.Field<&VariableSet::variables>("variables");
}

// Skips null entries; if a name occurs twice, the earlier entry hides the later one.
Variable* VariableSet::Find(std::string_view name) const {
    for (const kiln::Ref<Variable>& variable : variables)
        if (variable && variable->variableName == name) return variable.Raw();
    return nullptr;
}

template <class V>
V* VariableSet::Typed(std::string_view name) const {
    Variable* found = Find(name);
    if (!found) return nullptr;
    auto* typed = dynamic_cast<V*>(found);
    // Null means only that the name is absent. After SetFloat("x", 1), GetObject("x") ends here
    // and throws.
    if (!typed)
        throw std::invalid_argument("the variable " + std::string(name) + " is a " + found->Type().Name());
    return typed;
}

template <class V>
V* VariableSet::Typed(std::string_view name, bool make) {
    // The const lookup throws for a name held by another kind, so the code below cannot add a
    // second variable under that name.
    if (V* found = std::as_const(*this).Typed<V>(name)) return found;
    if (!make) return nullptr;
    kiln::Ref<V> made = kiln::New<V>();
    made->variableName = std::string(name);
    variables.push_back(made);
    return made.Raw();
}

void VariableSet::SetFloat(std::string_view name, float value) {
    // Asked to make what it does not find, the lookup has no null case to check; the other setters
    // rely on this too.
    Typed<FloatVariable>(name, true)->value = value;
}
void VariableSet::SetObject(std::string_view name, kiln::Object* value) {
    Typed<ObjectVariable>(name, true)->value = value;
}
void VariableSet::SetSceno(std::string_view name, kiln::Sceno* value) {
    Typed<ScenoVariable>(name, true)->value = value;
}
float VariableSet::GetFloat(std::string_view name) const {
    const FloatVariable* found = Typed<FloatVariable>(name);
    return found ? found->value : 0;
}
kiln::Object* VariableSet::GetObject(std::string_view name) const {
    const ObjectVariable* found = Typed<ObjectVariable>(name);
    return found ? found->value.Raw() : nullptr;
}
kiln::Sceno* VariableSet::GetSceno(std::string_view name) const {
    const ScenoVariable* found = Typed<ScenoVariable>(name);
    return found ? found->value.Raw() : nullptr;
}

}  // namespace hbr::addons
