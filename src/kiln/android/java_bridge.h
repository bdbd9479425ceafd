#pragma once
// The bridge to the app's Android-side classes: static and instance calls by class and method name.
// On the desktop no Java runs; the classes that the host calls are registered here by the platform
// layer, written in C++ with the same names and answers. Android-side code answers the host later by
// posting a message to a scene object by name (kiln::Sceno::PostMessage).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace kiln::android {

class JavaObject;

/// A value crossing the bridge: nothing (void or null), a primitive, a text, bytes or an object.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               std::vector<std::uint8_t>, std::shared_ptr<JavaObject>>;

/// A failure on the Java side (a missing class or method, or an exception the method raised).
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An object on the Java side, or the static side of a class.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    /// Calls a method; throws JavaException for one that does not exist.
    virtual JavaValue Call(std::string_view method, std::vector<JavaValue> arguments) = 0;
    /// Reads a field; throws JavaException for one that does not exist.
    virtual JavaValue Get(std::string_view field);
};

/// A Java-side object made of a table of methods and fields, for the classes the platform layer writes.
class JavaMethodTable : public JavaObject {
public:
    using Body = std::function<JavaValue(std::vector<JavaValue>& arguments)>;
    explicit JavaMethodTable(std::string className) : className(std::move(className)) {}
    JavaMethodTable& Method(std::string name, Body method);
    JavaMethodTable& Field(std::string name, std::function<JavaValue()> read);
    JavaValue Call(std::string_view method, std::vector<JavaValue> arguments) override;
    JavaValue Get(std::string_view field) override;

private:
    std::string className;
    std::map<std::string, Body, std::less<>> methods;
    std::map<std::string, std::function<JavaValue()>, std::less<>> fields;
};

class JavaBridge {
public:
    /// Makes a class's static side known by its full name ("com.example.PermissionHelper").
    static void RegisterClass(std::string name, std::shared_ptr<JavaObject> statics);
    static void UnregisterClass(std::string_view name);
    /// The class's static side, or null.
    static std::shared_ptr<JavaObject> FindClass(std::string_view name);

    /// The app's current activity, as the engine's player class keeps it; null while there is none.
    static void SetCurrentActivity(std::shared_ptr<JavaObject> activity);
    static std::shared_ptr<JavaObject> CurrentActivity();
};

namespace detail {

template <class R>
R FromJava(const JavaValue& value, std::string_view what) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, JavaValue>) {
        return value;
    } else if constexpr (std::is_arithmetic_v<R> && !std::is_same_v<R, bool>) {
        if (const auto* v = std::get_if<std::int32_t>(&value)) return static_cast<R>(*v);
        if (const auto* v = std::get_if<std::int64_t>(&value)) return static_cast<R>(*v);
        if (const auto* v = std::get_if<float>(&value)) return static_cast<R>(*v);
        if (const auto* v = std::get_if<double>(&value)) return static_cast<R>(*v);
        throw JavaException(std::string(what) + " did not return a number");
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (const auto* v = std::get_if<std::string>(&value)) return *v;
        if (std::holds_alternative<std::monostate>(value)) return {};  // A null text.
        throw JavaException(std::string(what) + " did not return a text");
    } else {
        if (const auto* v = std::get_if<R>(&value)) return *v;
        if constexpr (std::is_same_v<R, std::shared_ptr<JavaObject>>)
            if (std::holds_alternative<std::monostate>(value)) return nullptr;
        throw JavaException(std::string(what) + " returned a value of another type");
    }
}

template <class A>
JavaValue ToJava(A&& argument) {
    using Plain = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<Plain, const char*> || std::is_same_v<Plain, char*> ||
                  std::is_same_v<Plain, std::string_view>)
        return std::string(argument);
    else if constexpr (std::is_array_v<Plain>)
        return std::string(argument);
    else
        return JavaValue(std::forward<A>(argument));
}

}  // namespace detail

/// An object on the Java side, as the host holds it.
class AndroidJavaObject {
public:
    explicit AndroidJavaObject(std::shared_ptr<JavaObject> object) : object(std::move(object)) {}
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... arguments) const {
        return detail::FromJava<R>(Target()->Call(method, {detail::ToJava(std::forward<A>(arguments))...}),
                                   method);
    }
    template <class R>
    R Get(std::string_view field) const {
        return detail::FromJava<R>(Target()->Get(field), field);
    }
    bool IsNull() const { return !object; }

private:
    const std::shared_ptr<JavaObject>& Target() const {
        if (!object) throw JavaException("java.lang.NullPointerException");
        return object;
    }
    std::shared_ptr<JavaObject> object;
};

/// A class on the Java side, by its full name; throws JavaException when no such class is registered.
class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string_view name);
    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... arguments) const {
        return detail::FromJava<R>(statics->Call(method, {detail::ToJava(std::forward<A>(arguments))...}),
                                   method);
    }
    template <class R>
    R GetStatic(std::string_view field) const {
        return detail::FromJava<R>(statics->Get(field), field);
    }

private:
    std::shared_ptr<JavaObject> statics;
};

}  // namespace kiln::android
