#pragma once
// Variables of state machines: named values in a set that a machine component reads and scripts set.

#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace hbr::addons {

class Variable : public kiln::Object {
public:
    static void Describe(kiln::TypeBuilder<Variable>& type);
    std::string variableName;
};

class FloatVariable : public Variable {
public:
    static void Describe(kiln::TypeBuilder<FloatVariable>& type);
    float value = 0;
};

/// Holds any engine object (an asset, a component).
class ObjectVariable : public Variable {
public:
    static void Describe(kiln::TypeBuilder<ObjectVariable>& type);
    kiln::Ref<kiln::Object> value;
};

class ScenoVariable : public Variable {
public:
    static void Describe(kiln::TypeBuilder<ScenoVariable>& type);
    kiln::Ref<kiln::Sceno> value;
};

/// Variables by name; a name is made on first set, with the kind of that set.
class VariableSet : public kiln::Object {
public:
    static void Describe(kiln::TypeBuilder<VariableSet>& type);

    Variable* Find(std::string_view name) const;
    /// Throws std::invalid_argument when `name` holds a variable of another kind.
    void SetFloat(std::string_view name, float value);
    void SetObject(std::string_view name, kiln::Object* value);
    void SetSceno(std::string_view name, kiln::Sceno* value);
    /// The value, or 0 / null when there is no such variable; another kind throws.
    float GetFloat(std::string_view name) const;
    kiln::Object* GetObject(std::string_view name) const;
    kiln::Sceno* GetSceno(std::string_view name) const;

    std::vector<kiln::Ref<Variable>> variables;

private:
    template <class V>
    V* Typed(std::string_view name, bool make);
    template <class V>
    V* Typed(std::string_view name) const;
};

}  // namespace hbr::addons
