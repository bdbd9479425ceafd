// Move and scale tweens for the scripts: hbr.Misc.TweenWrapper.MoveTo(obj, args) with a table of named
// arguments, MoveTo(obj, target, time, delay, speed, space, easetype, looptype), ScaleTo(obj, x, y, z,
// time, easetype), and the switch Enable / TweenEnabled that turns the move tweens off.

#include <algorithm>
#include <cctype>
#include <string>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "native/values.h"
#include "scene/misc/tween_wrapper.h"

namespace hbr::bindings {
namespace {

using Misc::TweenWrapper;

std::string LowerKey(lua_State* L, int index) {
    std::string key = Value<std::string>::Read(L, index);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

/// A curve by name or by number (a number without a curve eases linearly, as the package does).
addons::EaseType EaseTypeAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER)
        return TweenWrapper::EaseTypeNamed(Value<std::string>::Read(L, index));
    return static_cast<addons::EaseType>(Value<int>::Read(L, index));
}

addons::LoopType LoopTypeAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER)
        return TweenWrapper::LoopTypeNamed(Value<std::string>::Read(L, index));
    const int type = Value<int>::Read(L, index);
    if (type < 0 || type > static_cast<int>(addons::LoopType::pingPong))
        throw BindingError("no loop type has the number " + std::to_string(type));
    return static_cast<addons::LoopType>(type);
}

/// The tween package's named arguments from a script table: "position" (a vector or a scene object to
/// head for), "scale", "time", "delay", "speed", "space" ("world", "self" or "local"), "islocal",
/// "easetype" and "looptype" (names or numbers) and "name". Keys are read without regard to case; others
/// are left alone.
addons::TweenArgs ReadTweenArgs(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) throw BindingError("MoveTo needs a table of named arguments at 2");
    index = lua_absindex(L, index);
    addons::TweenArgs args;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = LowerKey(L, -2);
            if (key == "position") {
                if (ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, -1))
                    args.target = wrapper->transform;
                else
                    args.position = Value<kiln::Vector3>::Read(L, -1);
            } else if (key == "scale") {
                args.scale = Value<kiln::Vector3>::Read(L, -1);
            } else if (key == "time") {
                args.time = Value<float>::Read(L, -1);
            } else if (key == "delay") {
                args.delay = Value<float>::Read(L, -1);
            } else if (key == "speed") {
                args.speed = Value<float>::Read(L, -1);
            } else if (key == "space") {
                args.isLocal = TweenWrapper::IsLocalSpace(Value<std::string>::Read(L, -1));
            } else if (key == "islocal") {
                args.isLocal = lua_toboolean(L, -1) != 0;
            } else if (key == "easetype") {
                args.easeType = EaseTypeAt(L, -1);
            } else if (key == "looptype") {
                args.loopType = LoopTypeAt(L, -1);
            } else if (key == "name") {
                args.name = Value<std::string>::Read(L, -1);
            }
        }
        lua_pop(L, 1);
    }
    return args;
}

void MoveToTarget(kiln::Sceno& obj, kiln::Sceno& target, float time, float delay, float speed,
                  std::string_view space, std::string_view easeType, std::string_view loopType) {
    TweenWrapper::MoveTo(obj, target.transform(), time, delay, speed, space, easeType, loopType);
}

/// The two forms differ in their count of arguments alone: two take the table, eight the target.
int MoveTo(lua_State* L) {
    const int given = lua_gettop(L);
    if (given == 8) return detail::Function<false, &MoveToTarget>(L);
    return Guarded(L, [&] {
        if (given != 2) {
            LuaAux::pluaL_error(L, noMatchedOverride);
            return 0;
        }
        kiln::Sceno* obj = Value<kiln::Sceno*>::Read(L, 1);
        if (!obj) throw kiln::NullReference("MoveTo needs a scene object at 1");
        TweenWrapper::MoveTo(*obj, ReadTweenArgs(L, 2));
        return 0;
    });
}

}  // namespace

void Lua_hbr_Misc_TweenWrapper::reg(lua_State* L) {
    Type<TweenWrapper>(L, "hbr.Misc.TweenWrapper")
        .Static<&TweenWrapper::Enable>("Enable")
        .Raw("MoveTo", &MoveTo, false)
        .Static<&TweenWrapper::ScaleTo>("ScaleTo")
        .StaticProperty<&TweenWrapper::TweenEnabled, &TweenWrapper::Enable>("TweenEnabled")
        .Finish(Constructor::Default);
}

}  // namespace hbr::bindings
