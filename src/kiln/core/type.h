#pragma once
// Type descriptions. A type is described once, by a static Describe(TypeBuilder<T>&) that lists its
// stored fields a line each; the one description loads scenes and templates, copies objects (references
// inside a copied tree are re-pointed) and finds and adds components by name. Each folder registers its
// types in one explicit RegisterTypes(); nothing relies on static initialisers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/math/math.h"

namespace kiln {

class StructInfo;
class TypeInfo;

enum class FieldKind {
    Bool,
    Int32,
    UInt32,
    Int64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Vector2Int,
    Quaternion,
    Color,
    Color32,
    Rect,
    Bounds,
    Enum,    ///< Stored as its underlying integer; `size` bytes.
    Ref,     ///< Ref<U>: `target` is U's description.
    List,    ///< std::vector<E>: `element` describes E.
    Struct,  ///< A plain struct with its own Describe.
};

/// How one C++ type is stored; shared by all fields of that type.
struct FieldType {
    FieldKind kind;
    std::size_t size = 0;
    const TypeInfo* (*target)() = nullptr;  ///< For Ref: the referred type (found when first needed).
    const FieldType* element = nullptr;     ///< For List.
    std::size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;
    void* (*listAt)(void* list, std::size_t index) = nullptr;
    const StructInfo* (*structInfo)() = nullptr;
    Object* (*readRef)(const void* ref) = nullptr;  ///< For Ref: the object held, or null.
    void (*assignRef)(void* ref,
                      Object* object) = nullptr;  ///< For Ref: holds `object` (of the target type).
};

struct FieldInfo {
    std::string name;
    const FieldType* type;
    /// The field inside an owner of the describing type (the owner pointer already cast to it).
    void* (*address)(void* owner);
};

/// A method that can be called by name with one message argument.
struct MessageInfo {
    std::string name;
    void (*call)(void* owner, const MessageValue& value);
};

/// Fields of a plain struct.
class StructInfo {
public:
    std::vector<FieldInfo> fields;
};

/// One object type: name, base, factory, stored fields.
class TypeInfo {
public:
    const std::string& Name() const { return name; }
    const TypeInfo* Base() const { return base; }
    bool IsAbstract() const { return factory == nullptr; }
    /// Whether this type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
    /// Whether `object` is of this type (or derives from it).
    bool IsInstance(const Object* object) const { return object && isInstance(object); }
    /// A new object of this type; throws for an abstract type.
    Object* Make() const;
    /// The fields this type itself declares (not those of its bases).
    const std::vector<FieldInfo>& OwnFields() const { return fields; }
    /// `object` cast to this type, as the owner pointer that OwnFields() addresses expect.
    void* Cast(Object* object) const { return cast(object); }
    const std::type_index& Id() const { return id; }
    /// Methods that messages can call, declared by this type itself.
    const std::vector<MessageInfo>& OwnMessages() const { return messages; }
    /// The source file that registered the type; error reports tell game code by it.
    const std::string& RegisteredIn() const { return file; }

    /// Bit mask of callbacks (see ScriptComponent) that components of this type are known not to
    /// override; learnt the first time each callback runs.
    mutable std::uint32_t absentCallbacks = 0;

private:
    template <class T>
    friend class TypeBuilder;
    friend class Types;
    explicit TypeInfo(std::type_index id) : id(id) {}

    std::type_index id;
    std::string name;
    const TypeInfo* base = nullptr;
    Object* (*factory)() = nullptr;
    void* (*cast)(Object*) = nullptr;
    bool (*isInstance)(const Object*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MessageInfo> messages;
    std::string file;
};

template <class T>
const FieldType& FieldTypeOf();

namespace detail {

template <class Parameter>
decltype(auto) MessageArgument(const MessageValue& value) {
    using Plain = std::remove_cvref_t<Parameter>;
    if constexpr (std::is_same_v<Plain, std::string_view>) {
        if (const auto* text = std::get_if<std::string>(&value)) return std::string_view(*text);
        if (std::holds_alternative<std::monostate>(value)) return std::string_view();
    } else if constexpr (std::is_same_v<Plain, std::int32_t> || std::is_same_v<Plain, float>) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) return static_cast<Plain>(*number);
        if (const auto* number = std::get_if<float>(&value)) return static_cast<Plain>(*number);
    } else {
        if (const auto* held = std::get_if<Plain>(&value)) return *held;
    }
    throw std::invalid_argument("the message carries a value of another type");
}

template <class T, class Method>
struct MessageCall;
template <class T>
struct MessageCall<T, void (T::*)()> {
    template <auto Member>
    static void Call(void* owner, const MessageValue&) {
        (static_cast<T*>(owner)->*Member)();
    }
};
template <class T, class Parameter>
struct MessageCall<T, void (T::*)(Parameter)> {
    template <auto Member>
    static void Call(void* owner, const MessageValue& value) {
        (static_cast<T*>(owner)->*Member)(MessageArgument<Parameter>(value));
    }
};

}  // namespace detail

/// Given to a type's Describe(); lists the stored fields.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::vector<FieldInfo>& fields, std::vector<MessageInfo>* messages = nullptr)
        : fields(fields), messages(messages) {}

    /// Adds a stored field, saved and loaded under `name` and copied with the object.
    template <auto Member>
    TypeBuilder& Field(std::string name) {
        using Value = std::remove_reference_t<decltype(std::declval<T&>().*Member)>;
        fields.push_back({std::move(name), &FieldTypeOf<Value>(),
                          [](void* owner) -> void* { return &(static_cast<T*>(owner)->*Member); }});
        return *this;
    }

    /// Lets messages call a method by name (see Sceno::SendMessage). The method takes nothing, or one
    /// bool, int, float or text.
    template <auto Method>
    TypeBuilder& Message(std::string name) {
        if (!messages) throw std::logic_error("only object types receive messages");
        messages->push_back(
            {std::move(name), &detail::MessageCall<T, decltype(Method)>::template Call<Method>});
        return *this;
    }

private:
    std::vector<FieldInfo>& fields;
    std::vector<MessageInfo>* messages;
};

/// The registry of object types.
class Types {
public:
    /// Registers T, derived from Base, under `name` (its class name when empty). Registering twice
    /// is harmless; two types under one name is an error.
    template <class T, class Base>
    static const TypeInfo& Register(std::string_view name = {},
                                    std::source_location where = std::source_location::current());
    /// The description of T; registered types only (throws otherwise).
    template <class T>
    static const TypeInfo& Of() {
        return Of(std::type_index(typeid(T)));
    }
    static const TypeInfo& Of(std::type_index id);
    static const TypeInfo* Find(std::type_index id);
    static const TypeInfo* Find(std::string_view name);
    /// The name of a C++ type without its namespaces, for messages.
    static std::string PlainName(const std::type_info& type);
    /// The name of a C++ type with its namespaces ("std::runtime_error").
    static std::string FullName(const std::type_info& type);

private:
    static TypeInfo* Add(std::type_index id, std::string_view name, const TypeInfo* base);
};

// ---- what the templates above need; not for direct use ----

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};

template <class S>
const StructInfo* StructInfoOf() {
    static const StructInfo* info = [] {
        auto* made = new StructInfo;
        TypeBuilder<S> builder(made->fields);
        S::Describe(builder);
        return made;
    }();
    return info;
}

}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type = [] {
        FieldType t{FieldKind::Bool, sizeof(T)};
        if constexpr (std::is_same_v<T, bool>)
            t.kind = FieldKind::Bool;
        else if constexpr (std::is_enum_v<T>)
            t.kind = FieldKind::Enum;
        else if constexpr (std::is_same_v<T, std::int32_t>)
            t.kind = FieldKind::Int32;
        else if constexpr (std::is_same_v<T, std::uint32_t>)
            t.kind = FieldKind::UInt32;
        else if constexpr (std::is_same_v<T, std::int64_t>)
            t.kind = FieldKind::Int64;
        else if constexpr (std::is_same_v<T, float>)
            t.kind = FieldKind::Float;
        else if constexpr (std::is_same_v<T, double>)
            t.kind = FieldKind::Double;
        else if constexpr (std::is_same_v<T, std::string>)
            t.kind = FieldKind::String;
        else if constexpr (std::is_same_v<T, Vector2>)
            t.kind = FieldKind::Vector2;
        else if constexpr (std::is_same_v<T, Vector3>)
            t.kind = FieldKind::Vector3;
        else if constexpr (std::is_same_v<T, Vector4>)
            t.kind = FieldKind::Vector4;
        else if constexpr (std::is_same_v<T, Vector2Int>)
            t.kind = FieldKind::Vector2Int;
        else if constexpr (std::is_same_v<T, Quaternion>)
            t.kind = FieldKind::Quaternion;
        else if constexpr (std::is_same_v<T, Color>)
            t.kind = FieldKind::Color;
        else if constexpr (std::is_same_v<T, Color32>)
            t.kind = FieldKind::Color32;
        else if constexpr (std::is_same_v<T, Rect>)
            t.kind = FieldKind::Rect;
        else if constexpr (std::is_same_v<T, Bounds>)
            t.kind = FieldKind::Bounds;
        else if constexpr (detail::IsRef<T>::value) {
            t.kind = FieldKind::Ref;
            using Target = typename detail::IsRef<T>::Target;
            t.target = [] { return &Types::Of<Target>(); };
            t.readRef = [](const void* ref) -> Object* { return static_cast<const T*>(ref)->Raw(); };
            t.assignRef = [](void* ref, Object* object) {
                *static_cast<T*>(ref) = T(object ? dynamic_cast<Target*>(object) : nullptr);
            };
        } else if constexpr (detail::IsVector<T>::value) {
            using E = typename detail::IsVector<T>::Element;
            t.kind = FieldKind::List;
            t.element = &FieldTypeOf<E>();
            t.listSize = [](const void* list) { return static_cast<const T*>(list)->size(); };
            t.listResize = [](void* list, std::size_t size) { static_cast<T*>(list)->resize(size); };
            t.listAt = [](void* list, std::size_t index) -> void* {
                if constexpr (std::is_same_v<E, bool>) {
                    static_assert(!std::is_same_v<E, bool>, "use std::vector<std::uint8_t> for flags");
                    return nullptr;
                } else {
                    return &(*static_cast<T*>(list))[index];
                }
            };
        } else {
            static_assert(std::is_class_v<T>, "a field of a type that cannot be stored");
            t.kind = FieldKind::Struct;
            t.structInfo = &detail::StructInfoOf<T>;
        }
        return t;
    }();
    return type;
}

template <class T, class Base>
const TypeInfo& Types::Register(std::string_view name, std::source_location where) {
    static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Base, T>);
    if (const TypeInfo* known = Find(std::type_index(typeid(T)))) return *known;
    const TypeInfo* base = std::is_same_v<T, Object> ? nullptr : &Of<Base>();
    const std::string plain = PlainName(typeid(T));
    TypeInfo* type = Add(std::type_index(typeid(T)), name.empty() ? std::string_view(plain) : name, base);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        type->factory = []() -> Object* {
            detail::MakingFor pool(&typeid(T));
            return new T();
        };
    type->file = where.file_name();
    type->cast = [](Object* object) -> void* { return static_cast<T*>(object); };
    type->isInstance = [](const Object* object) { return dynamic_cast<const T*>(object) != nullptr; };
    if constexpr (requires(TypeBuilder<T> & builder) { T::Describe(builder); }) {
        // Only a Describe of T itself, not one inherited from its base.
        if constexpr (std::is_same_v<decltype(&T::Describe), void (*)(TypeBuilder<T>&)>) {
            TypeBuilder<T> builder(type->fields, &type->messages);
            T::Describe(builder);
        }
    }
    return *type;
}

}  // namespace kiln
