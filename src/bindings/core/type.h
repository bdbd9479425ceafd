#pragma once
// A registration is a table of members:
//
//     Type<KProgressBar>(L, "Game.UI.UIComponent.KProgressBar")
//         .Property<&KProgressBar::Percent, &KProgressBar::SetPercent>("Percent")
//         .Method<&KProgressBar::Reset>("Reset")
//         .Finish<KContainer>(Constructor::Default);
//
// Argument reading, overload choice, result pushing and error reports are derived here from each
// member's C++ signature. A member is a member function of the type (or of a base), or a free function
// whose first parameter is the object (an extension member); a static member is a free function.
// Parameters may be Out<T> (pushed after the return value), std::optional<T> (optional trailing
// arguments), Varargs (the rest), LuaFunction, LuaTable, LuaAny, TypeArg, lists, engine objects, host
// values (see marshal.h) and delegates, std::function, that call a script function (see callback.h).
// Several functions under one name are overloads, chosen by argument count and then by the types of the
// arguments; a function with optional arguments stands for the forms with and without them, so another
// count of arguments fits none of its forms.

#include <array>
#include <functional>
#include <limits>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>

#include <lua.hpp>

#include "bindings/core/callback.h"
#include "bindings/core/lua_object.h"
#include "bindings/core/marshal.h"

namespace hbr::bindings {

namespace detail {

// ---- signatures ----

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Self = void;
    using Parameters = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Self = C;
    using Parameters = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

/// How a parameter is stored while the call is made, and what it consumes from the stack.
template <class P>
struct Parameter {
    using Plain = std::remove_cvref_t<P>;
    static constexpr bool isOut = IsOut<Plain>::value;
    static constexpr bool isOptional = IsOptional<Plain>::value;
    static constexpr bool isVarargs = std::is_same_v<Plain, Varargs>;
    static constexpr bool objectReference = std::is_lvalue_reference_v<P> && isEngineObject<Plain>;
    /// An engine object taken by reference is read as a pointer and must not be none.
    using Stored = std::conditional_t<objectReference, Plain*, Plain>;
    static constexpr int consumes = isOut ? 0 : 1;

    static Stored Read(lua_State* L, int index) {
        if constexpr (isOut) {
            return Stored{};
        } else if constexpr (isVarargs) {
            return Varargs(L, index);
        } else if constexpr (objectReference) {
            return Value<Plain*>::Read(L, index);
        } else {
            return Value<Plain>::Read(L, index);
        }
    }
    static bool Matches(lua_State* L, int index) {
        if constexpr (isOut || isVarargs) {
            return true;
        } else if constexpr (objectReference) {
            return Value<Plain*>::Matches(L, index);
        } else {
            return Value<Plain>::Matches(L, index);
        }
    }
    static decltype(auto) Pass(Stored& stored) {
        if constexpr (objectReference) {
            if (!stored)
                throw kiln::NullReference("a required " + kiln::Types::PlainName(typeid(Plain)) + " is none");
            return static_cast<P>(*stored);
        } else if constexpr (std::is_rvalue_reference_v<P>) {
            return std::move(stored);
        } else {
            return static_cast<Stored&>(stored);
        }
    }
    static int PushOut(lua_State* L, Stored& stored) {
        if constexpr (isOut)
            return Value<std::decay_t<decltype(stored.value)>>::Push(L, stored.value);
        else
            return 0;
    }
};

template <class Tuple>
struct Arity;
template <class... P>
struct Arity<std::tuple<P...>> {
    static constexpr bool optional = (Parameter<P>::isOptional || ... || false);
    static constexpr int max = ((Parameter<P>::isVarargs ? 1000 : Parameter<P>::consumes) + ... + 0);
    /// Trailing optional parameters (and Varargs) may be left out.
    static constexpr int min = [] {
        constexpr bool skippable[] = {
            (Parameter<P>::isOptional || Parameter<P>::isVarargs || Parameter<P>::isOut)..., false};
        constexpr int consumes[] = {Parameter<P>::consumes..., 0};
        int count = 0, trailing = 0;
        for (std::size_t i = 0; i < sizeof...(P); ++i) {
            count += consumes[i];
            trailing = skippable[i] ? trailing + consumes[i] : 0;
        }
        return count - trailing;
    }();
};

/// Stack positions of each parameter, starting at `first`.
template <class... P, std::size_t... I>
constexpr std::array<int, sizeof...(P)> Positions(int first, std::index_sequence<I...>) {
    constexpr int consumes[] = {Parameter<P>::consumes..., 0};
    std::array<int, sizeof...(P)> positions{};
    int at = first;
    for (std::size_t i = 0; i < sizeof...(P); ++i) {
        positions[i] = at;
        at += consumes[i];
    }
    return positions;
}

// ---- self ----

template <class C>
C* ReadSelf(lua_State* L) {
    ObjectCache& cache = CacheOf(L);
    C* self = nullptr;
    bool handle = false;
    if constexpr (std::is_same_v<C, ScenoWrapper>) {
        self = cache.wrapperAt(L, 1);
        handle = self != nullptr;
    } else if constexpr (isSceneObject<C>) {
        if (ScenoWrapper* wrapper = cache.wrapperAt(L, 1)) {
            handle = true;
            if constexpr (std::is_same_v<C, kiln::Sceno>) self = wrapper->go.Raw();
            if constexpr (std::is_same_v<C, kiln::Transform>) self = wrapper->transform.Raw();
            if constexpr (std::is_same_v<C, kiln::RectTransform>) self = wrapper->rectTransform.Raw();
        }
    } else if constexpr (isEngineObject<C>) {
        if (kiln::Object* object = cache.objectAt(L, 1)) {
            handle = true;
            self = dynamic_cast<C*>(object);
            if (!self)
                throw BindingError("the object is a " + object->Type().Name() + ", not a " +
                                   kiln::Types::PlainName(typeid(C)));
        }
    } else {
        self = static_cast<C*>(cache.valueAt(L, 1, typeid(C)));
        handle = self != nullptr;
    }
    if (!self) {
        // Scene-object members name the handle kind that they expected.
        if (!handle)
            LuaAux::pluaL_error(L, isSceneObject<C> || std::is_same_v<C, ScenoWrapper>
                                       ? "expect ScenoWrapper, but get null"
                                       : "expect self, but get null");
        throw kiln::NullReference("the " + kiln::Types::PlainName(typeid(C)) + " of this call is null");
    }
    return self;
}

// ---- calls ----

template <class R>
int PushResult(lua_State* L, R&& value) {
    if constexpr (std::is_pointer_v<std::decay_t<R>> && !std::is_same_v<std::decay_t<R>, const char*> &&
                  !isEngineObject<std::remove_cv_t<std::remove_pointer_t<std::decay_t<R>>>>) {
        static_assert(!sizeof(R*), "a binding returns no raw pointers but engine objects");
        return 0;
    } else if constexpr (std::is_lvalue_reference_v<R> && isEngineObject<std::remove_cvref_t<R>>) {
        return Value<std::remove_cvref_t<R>*>::Push(L, &value);
    } else {
        return Push(L, std::forward<R>(value));
    }
}

template <class Tuple>
struct Tail;
template <class Head, class... Rest>
struct Tail<std::tuple<Head, Rest...>> {
    using type = std::tuple<Rest...>;
};

/// Whether F is an extension member: a free function bound as an instance member, whose first
/// parameter is the object of the handle at 1.
template <auto F, bool instance>
inline constexpr bool isExtension = instance&& std::is_void_v<typename Signature<decltype(F)>::Self>&&
                                        std::tuple_size_v<typename Signature<decltype(F)>::Parameters> > 0;

/// The parameters that F reads from the stack after its object, and the position of the first.
template <auto F, bool instance>
struct Arguments {
    using Sig = Signature<decltype(F)>;
    static constexpr bool member = !std::is_void_v<typename Sig::Self>;
    using type = typename std::conditional_t<isExtension<F, instance>, Tail<typename Sig::Parameters>,
                                             std::type_identity<typename Sig::Parameters>>::type;
    static constexpr int first = instance ? 2 : 1;
};

/// Reads the parameters P from `first` on, calls F with `self` (none or the object) before them, and
/// pushes the results.
template <auto F, int first, class... P, class... Self>
int Call(lua_State* L, std::tuple<P...>*, Self&&... self) {
    using Result = typename Signature<decltype(F)>::Result;
    constexpr auto positions = Positions<P...>(first, std::index_sequence_for<P...>{});
    return [&]<std::size_t... I>(std::index_sequence<I...>)->int {
        std::tuple<typename Parameter<P>::Stored...> stored{Parameter<P>::Read(L, positions[I])...};
        auto run = [&]() -> decltype(auto) {
            return std::invoke(F, std::forward<Self>(self)..., Parameter<P>::Pass(std::get<I>(stored))...);
        };
        int pushed = 0;
        if constexpr (std::is_void_v<Result>) {
            run();
        } else {
            pushed = PushResult<Result>(L, run());
        }
        ((pushed += Parameter<P>::PushOut(L, std::get<I>(stored))), ...);
        return pushed;
    }
    (std::index_sequence_for<P...>{});
}

/// Calls F with its object (a member or extension member) and arguments read from the stack; pushes
/// the results.
template <auto F, bool instance>
int Invoke(lua_State* L) {
    using Sig = Signature<decltype(F)>;
    using Args = Arguments<F, instance>;
    auto* arguments = static_cast<typename Args::type*>(nullptr);
    if constexpr (Args::member) {
        auto* self = ReadSelf<typename Sig::Self>(L);
        return Call<F, Args::first>(L, arguments, self);
    } else if constexpr (isExtension<F, instance>) {
        using First = std::remove_cvref_t<std::tuple_element_t<0, typename Sig::Parameters>>;
        auto* self = ReadSelf<std::remove_cv_t<std::remove_pointer_t<First>>>(L);
        if constexpr (std::is_pointer_v<First>)
            return Call<F, Args::first>(L, arguments, self);
        else
            return Call<F, Args::first>(L, arguments, *self);
    } else {
        return Call<F, 1>(L, arguments);
    }
}

/// Values given to F, the handle of a member counted out.
template <auto F, bool instance>
constexpr int Given(lua_State* L) {
    return lua_gettop(L) - (instance ? 1 : 0);
}

template <auto F, bool instance>
bool Fits(lua_State* L) {
    using A = Arity<typename Arguments<F, instance>::type>;
    const int given = Given<F, instance>(L);
    return given >= A::min && given <= A::max;
}

template <auto F, bool instance>
bool MatchesAll(lua_State* L) {
    return [&]<class... P>(std::tuple<P...>*) {
        constexpr auto positions =
            Positions<P...>(Arguments<F, instance>::first, std::index_sequence_for<P...>{});
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return (Parameter<P>::Matches(L, positions[I]) && ...);
        }
        (std::index_sequence_for<P...>{});
    }(static_cast<typename Arguments<F, instance>::type*>(nullptr));
}

/// Reports a failure of a binding function; it returns nothing.
int Report(lua_State* L, const std::exception& error);

/// A binding function: calls the one overload that fits, in the guard that reports every failure.
template <bool instance, auto... F>
int Function(lua_State* L) {
    try {
        if constexpr (sizeof...(F) == 1) {
            if constexpr (Arity<typename Arguments<F..., instance>::type>::optional) {
                if (!(Fits<F, instance>(L) && ...)) {
                    LuaAux::pluaL_error(L, noMatchedOverride);
                    return 0;
                }
            }
            return Invoke<F..., instance>(L);
        } else {
            const int fitting = (int(Fits<F, instance>(L)) + ...);
            int result = -1;
            auto attempt = [&]<auto G>() {
                if (result >= 0 || !Fits<G, instance>(L)) return;
                if (fitting == 1 || MatchesAll<G, instance>(L)) result = Invoke<G, instance>(L);
            };
            (attempt.template operator()<F>(), ...);
            if (result >= 0) return result;
            LuaAux::pluaL_error(L, noMatchedOverride);
            return 0;
        }
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

// ---- properties ----

template <class M>
struct FieldOf;
template <class C, class V>
struct FieldOf<V C::*> {
    using Owner = C;
    using Type = V;
};

template <auto M>
int FieldGetter(lua_State* L) {
    try {
        using Field = FieldOf<decltype(M)>;
        auto* self = ReadSelf<typename Field::Owner>(L);
        return Value<std::decay_t<typename Field::Type>>::Push(L, self->*M);
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

template <auto M>
int FieldSetter(lua_State* L) {
    try {
        using Field = FieldOf<decltype(M)>;
        auto* self = ReadSelf<typename Field::Owner>(L);
        self->*M = Value<std::decay_t<typename Field::Type>>::Read(L, 2);
        return 0;
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

/// A static property's getter ignores its arguments; its setter reads the value at 2.
template <auto G>
int StaticGetter(lua_State* L) {
    try {
        lua_settop(L, 0);
        return Invoke<G, false>(L);
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

template <auto S>
int StaticSetter(lua_State* L) {
    try {
        lua_remove(L, 1);
        lua_settop(L, 1);
        return Invoke<S, false>(L);
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

template <auto A>
lua_CFunction InstanceAccessor(bool getter) {
    if constexpr (std::is_null_pointer_v<decltype(A)>) {
        return nullptr;
    } else if constexpr (std::is_member_object_pointer_v<decltype(A)>) {
        return getter ? &FieldGetter<A> : &FieldSetter<A>;
    } else {
        return &Function<true, A>;
    }
}

template <class T>
int Construct(lua_State* L) {
    try {
        if constexpr (std::is_base_of_v<kiln::Component, T>) {
            // A component belongs to no scene object when made this way, so it is none to the scripts.
            lua_pushnil(L);
        } else if constexpr (isEngineObject<T>) {
            CacheOf(L).push(L, kiln::New<T>().Raw());
        } else {
            Value<std::shared_ptr<T>>::Push(L, std::make_shared<T>());
        }
        return 1;
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

/// A constructor that takes arguments: the type table at 1 is dropped and F reads the rest.
template <auto F>
int ConstructWith(lua_State* L) {
    try {
        lua_remove(L, 1);
        return Invoke<F, false>(L);
    } catch (const std::exception& error) {
        return Report(L, error);
    }
}

}  // namespace detail

/// Wraps a hand-written binding function body in the guard that reports every failure.
template <class Body>
int Guarded(lua_State* L, Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        return detail::Report(L, error);
    }
}

/// Builds the registration of T at a script path (see the top of this file).
template <class T>
class Type {
public:
    Type(lua_State* L, std::string_view path) : L(L), path(path) { LuaObject::getTypeTable(L, path); }
    Type(const Type&) = delete;

    /// An instance function; several functions are overloads.
    template <auto... F>
    Type& Method(const char* name) {
        LuaObject::addMember(L, &detail::Function<true, F...>, name, true);
        return *this;
    }
    /// A static function.
    template <auto... F>
    Type& Static(const char* name) {
        LuaObject::addMember(L, &detail::Function<false, F...>, name, false);
        return *this;
    }
    /// An instance property: getter and setter are member functions, extension functions or one data
    /// member for both; nullptr for a missing side.
    template <auto Get, auto Set = nullptr>
    Type& Property(const char* name) {
        if constexpr (std::is_member_object_pointer_v<decltype(Get)> &&
                      std::is_null_pointer_v<decltype(Set)>) {
            LuaObject::addMember(L, name, &detail::FieldGetter<Get>, &detail::FieldSetter<Get>, true);
        } else {
            LuaObject::addMember(L, name, detail::InstanceAccessor<Get>(true),
                                 detail::InstanceAccessor<Set>(false), true);
        }
        return *this;
    }
    /// A property that can only be read.
    template <auto Get>
    Type& ReadOnly(const char* name) {
        LuaObject::addMember(L, name, detail::InstanceAccessor<Get>(true), nullptr, true);
        return *this;
    }
    template <auto Get, auto Set = nullptr>
    Type& StaticProperty(const char* name) {
        lua_CFunction get = nullptr, set = nullptr;
        if constexpr (!std::is_null_pointer_v<decltype(Get)>) get = &detail::StaticGetter<Get>;
        if constexpr (!std::is_null_pointer_v<decltype(Set)>) set = &detail::StaticSetter<Set>;
        LuaObject::addMember(L, name, get, set, false);
        return *this;
    }
    /// An instance function of a value type (a colour): the value at 1 is read as F's first argument,
    /// by the argument rules, so a value, a plain table or a handle of one will do; several functions
    /// are overloads, and their first parameter may be of another kind (number times colour).
    template <auto... F>
    Type& ValueMethod(const char* name) {
        LuaObject::addMember(L, &detail::Function<false, F...>, name, true);
        return *this;
    }
    /// A read-only instance property of a value type, its getter taking the value as its argument.
    template <auto Get>
    Type& ValueReadOnly(const char* name) {
        LuaObject::addMember(L, name, &detail::Function<false, Get>, nullptr, true);
        return *this;
    }
    /// A hand-written binding function.
    Type& Raw(const char* name, lua_CFunction function, bool instance = true) {
        LuaObject::addMember(L, function, name, instance);
        return *this;
    }
    /// A hand-written property pair.
    Type& RawProperty(const char* name, lua_CFunction get, lua_CFunction set, bool instance = true) {
        LuaObject::addMember(L, name, get, set, instance);
        return *this;
    }

    /// Completes the registration with the parent's tables (a type registered before) and a constructor.
    template <class Parent = void>
    void Finish(Constructor constructor = Constructor::None) {
        lua_CFunction make = nullptr;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            if (constructor == Constructor::Default) make = &detail::Construct<T>;
        if constexpr (std::is_void_v<Parent>) {
            LuaObject::createTypeMetatable(L, make, typeid(T), path, nullptr);
        } else {
            const std::type_index parent = typeid(Parent);
            LuaObject::createTypeMetatable(L, make, typeid(T), path, &parent);
        }
    }

    /// Completes the registration with a hand-written constructor, which finds the type table at 1.
    template <class Parent = void>
    void FinishConstructedByRaw(lua_CFunction constructor) {
        if constexpr (std::is_void_v<Parent>) {
            LuaObject::createTypeMetatable(L, constructor, typeid(T), path, nullptr);
        } else {
            const std::type_index parent = typeid(Parent);
            LuaObject::createTypeMetatable(L, constructor, typeid(T), path, &parent);
        }
    }

    /// Completes the registration with a constructor that takes arguments: `T(...)` calls Make with
    /// them and pushes its result.
    template <auto Make, class Parent = void>
    void FinishConstructedBy() {
        if constexpr (std::is_void_v<Parent>) {
            LuaObject::createTypeMetatable(L, &detail::ConstructWith<Make>, typeid(T), path, nullptr);
        } else {
            const std::type_index parent = typeid(Parent);
            LuaObject::createTypeMetatable(L, &detail::ConstructWith<Make>, typeid(T), path, &parent);
        }
    }

private:
    lua_State* L;
    std::string path;
};

/// An enumeration table of integer constants.
class Enum {
public:
    Enum(lua_State* L, std::string_view path) : L(L) { LuaObject::getEnumTable(L, path); }
    Enum(const Enum&) = delete;
    ~Enum() { lua_pop(L, 1); }
    Enum& Value(const char* name, lua_Integer value) {
        LuaObject::addMember(L, value, name);
        return *this;
    }

private:
    lua_State* L;
};

}  // namespace hbr::bindings
