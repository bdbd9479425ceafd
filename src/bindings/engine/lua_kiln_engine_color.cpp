// KilnEngine.Color: a value type written by hand. Colours cross as the native library's colour values
// (tables of r, g, b, a); those values find this type's instance members, so `c.grayscale` and
// `c:op_Addition(d)` work on any colour a binding returned. A member that changes a colour stores it back
// into the value (or the handle) at position 1.

#include <cstdint>
#include <optional>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/math/color.h"

namespace hbr::bindings {
namespace {

using kiln::Color;
namespace math = kiln::math;

constexpr const char* componentNames[] = {"r", "g", "b", "a"};

/// Sets field `name` of the table at `index` to `value`, as a plain field.
void SetField(lua_State* L, int index, const char* name, float value) {
    index = lua_absindex(L, index);
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, index);
}

/// Writes `color` into the colour value or colour handle at `index`.
void StoreBack(lua_State* L, int index, const Color& color) {
    if (lua_type(L, index) == LUA_TTABLE) {
        const float components[] = {color.r, color.g, color.b, color.a};
        for (int i = 0; i < 4; ++i) SetField(L, index, componentNames[i], components[i]);
        return;
    }
    ObjectCache* cache = ObjectCache::get(L);
    if (void* held = cache ? cache->valueAt(L, index, typeid(Color)) : nullptr) {
        *static_cast<Color*>(held) = color;
        return;
    }
    detail::InvalidArgument("color", index);
}

/// `KilnEngine.Color(r, g, b [, a])`; the type table is at 1.
int New(lua_State* L) {
    return Guarded(L, [&] {
        const int given = lua_gettop(L) - 1;
        if (given != 3 && given != 4) {
            LuaAux::pluaL_error(L, "New object failed.");
            return 0;
        }
        const auto at = [&](int i) { return Value<float>::Read(L, i); };
        return Push(L, Color{at(2), at(3), at(4), given == 4 ? at(5) : 1.0f});
    });
}

/// The component accessors read the field itself: they are reached only for a handle, or for a colour
/// value that lacks the field, which then reads as nil.
template <int index>
int GetComponent(lua_State* L) {
    return Guarded(L, [&] {
        if (lua_type(L, 1) == LUA_TTABLE) {
            lua_pushstring(L, componentNames[index]);
            lua_rawget(L, 1);
            return 1;
        }
        return Push(L, math::Component(Value<Color>::Read(L, 1), index));
    });
}

/// Only the one field of a colour value is written, as the others may be missing too.
template <int index>
int SetComponent(lua_State* L) {
    return Guarded(L, [&] {
        const float value = Value<float>::Read(L, 2);
        if (lua_type(L, 1) == LUA_TTABLE) {
            SetField(L, 1, componentNames[index], value);
            return 0;
        }
        Color color = Value<Color>::Read(L, 1);
        math::Component(color, index) = value;
        StoreBack(L, 1, color);
        return 0;
    });
}

/// `c:setItem(i, v)`: component i (0 r to 3 a) becomes v.
int SetItem(lua_State* L) {
    return Guarded(L, [&] {
        Color color = Value<Color>::Read(L, 1);
        math::Component(color, Value<int>::Read(L, 2)) = Value<float>::Read(L, 3);
        StoreBack(L, 1, color);
        return 0;
    });
}

Color Add(Color a, Color b) {
    return a + b;
}
Color Subtract(Color a, Color b) {
    return a - b;
}
Color Multiply(Color a, Color b) {
    return a * b;
}
Color Scale(Color a, float k) {
    return a * k;
}
Color ScaleFirst(float k, Color a) {
    return k * a;
}
Color Divide(Color a, float k) {
    return a / k;
}
bool Equal(Color a, Color b) {
    return math::Approximately(a, b);
}
bool NotEqual(Color a, Color b) {
    return !math::Approximately(a, b);
}
float GetItem(Color c, int index) {
    return math::Component(c, index);
}

float Grayscale(Color c) {
    return math::Grayscale(c);
}
Color Linear(Color c) {
    return math::GammaToLinear(c);
}
Color Gamma(Color c) {
    return math::LinearToGamma(c);
}
float MaxColorComponent(Color c) {
    return math::MaxColorComponent(c);
}

Color Lerp(Color a, Color b, float t) {
    return math::Lerp(a, b, t);
}
Color LerpUnclamped(Color a, Color b, float t) {
    return math::LerpUnclamped(a, b, t);
}
std::tuple<float, float, float> RGBToHSV(Color c) {
    const math::Hsv hsv = math::RGBToHSV(c);
    return {hsv.h, hsv.s, hsv.v};
}
Color HSVToRGB(float h, float s, float v, std::optional<bool> hdr) {
    return math::HSVToRGB(h, s, v, hdr.value_or(true));
}
Color FromUint(std::uint32_t rgba) {
    return math::FromPacked(rgba);
}

template <const Color& named>
Color Named() {
    return named;
}

/// Colour values have a metatable of their own kind; its look-up becomes this type's, so that the
/// values reach the members above. Their components stay plain fields, read and written with no call.
void ShareMembersWithValues(lua_State* L) {
    vq::PushColor(L, Color{});
    lua_getmetatable(L, -1);
    LuaObject::pushInstanceTable(L, typeid(Color));
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "__index");
        lua_setfield(L, -3, "__index");
    }
    lua_pop(L, 3);
}

}  // namespace

void Lua_KilnEngine_Color::reg(lua_State* L) {
    namespace named = kiln::colors;
    Type<Color>(L, "KilnEngine.Color")
        .Static<&Lerp>("Lerp")
        .Static<&LerpUnclamped>("LerpUnclamped")
        .Static<&RGBToHSV>("RGBToHSV")
        .Static<&HSVToRGB>("HSVToRGB")
        .Static<&FromUint>("FromUint")
        .ValueMethod<&Add>("op_Addition")
        .ValueMethod<&Subtract>("op_Subtraction")
        .ValueMethod<&Multiply, &Scale, &ScaleFirst>("op_Multiply")
        .ValueMethod<&Divide>("op_Division")
        .ValueMethod<&Equal>("op_Equality")
        .ValueMethod<&NotEqual>("op_Inequality")
        .ValueMethod<&GetItem>("getItem")
        .Raw("setItem", &SetItem)
        .RawProperty("r", &GetComponent<0>, &SetComponent<0>)
        .RawProperty("g", &GetComponent<1>, &SetComponent<1>)
        .RawProperty("b", &GetComponent<2>, &SetComponent<2>)
        .RawProperty("a", &GetComponent<3>, &SetComponent<3>)
        .ValueReadOnly<&Grayscale>("grayscale")
        .ValueReadOnly<&Linear>("linear")
        .ValueReadOnly<&Gamma>("gamma")
        .ValueReadOnly<&MaxColorComponent>("maxColorComponent")
        .StaticProperty<&Named<named::red>>("red")
        .StaticProperty<&Named<named::green>>("green")
        .StaticProperty<&Named<named::blue>>("blue")
        .StaticProperty<&Named<named::white>>("white")
        .StaticProperty<&Named<named::black>>("black")
        .StaticProperty<&Named<named::yellow>>("yellow")
        .StaticProperty<&Named<named::cyan>>("cyan")
        .StaticProperty<&Named<named::magenta>>("magenta")
        .StaticProperty<&Named<named::gray>>("gray")
        .StaticProperty<&Named<named::gray>>("grey")
        .StaticProperty<&Named<named::clear>>("clear")
        .FinishConstructedByRaw(&New);
    ShareMembersWithValues(L);
}

}  // namespace hbr::bindings
