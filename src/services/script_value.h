#pragma once
// The values of a notify argument list: what services hand to the scripts' notify entry through the
// running scene host. The host pushes each value into the VM as the matching script value (a code, an
// integer, a number, a string, a boolean, nil or an object handle); nothing here knows the VM.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kiln/core/object.h"

namespace hbr {

/// The code that always opens a notify argument list; it reaches the script as an integer.
enum class NotifyType : std::int32_t {
    KILN_EVENT = 100,         ///< "OnApplicationPause", paused; or "LostFocus".
    RESP_SID = 101,           ///< Not sent.
    WEXO_EVENT = 102,         ///< Not sent.
    ZORVIK_EVENT = 103,       ///< Not sent.
    VENDOR_INIT = 104,        ///< Nothing after the code; once, after the script init call.
    CHAT_LOG = 105,           ///< Not sent.
    IMG_DOWNLOAD_DONE = 106,  ///< An image loader's result.
    NATIVE_RENDERING = 107,   ///< Not sent.
    MARVOLT_EVENT = 108,      ///< One queued vendor event: its name, then its values.
    CHECKRES_EVENT = 109,     ///< "BOOTSTRAP_UPDATE_SUC" or "BOOTSTRAP_UPDATE_FAIL".
};

/// One value of an argument list. Integers are held as script integers (64 bits), numbers as doubles.
/// Bytes are a copy that the list owns (for example data an SDK lent only during its callback); an
/// object is a counted handle, so it tests false once the object is destroyed.
class ScriptValue {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Variant =
        std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, kiln::Ref<kiln::Object>>;

    /// Nil.
    ScriptValue() = default;
    ScriptValue(std::nullptr_t) {}
    ScriptValue(bool value) : value(value) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) ScriptValue(I value) : value(static_cast<std::int64_t>(value)) {}
    template <std::floating_point F>
    ScriptValue(F value) : value(static_cast<double>(value)) {}
    ScriptValue(NotifyType code) : value(static_cast<std::int64_t>(code)) {}
    ScriptValue(const char* text) : value(std::string(text)) {}
    ScriptValue(std::string_view text) : value(std::string(text)) {}
    ScriptValue(std::string text) : value(std::move(text)) {}
    ScriptValue(Bytes bytes) : value(std::move(bytes)) {}
    template <class T>
    ScriptValue(const kiln::Ref<T>& object) : value(kiln::Ref<kiln::Object>(object)) {}

    const Variant& Value() const { return value; }
    bool IsNil() const { return std::holds_alternative<std::monostate>(value); }
    /// The value as a T, or null when it holds another kind.
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const ScriptValue&, const ScriptValue&) = default;

private:
    Variant value;
};

/// A notify argument list: the code first, then what the code's sender gives.
using ScriptArgs = std::vector<ScriptValue>;

}  // namespace hbr
