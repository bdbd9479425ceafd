// Named curves and animation name lists for the scripts: AnimCurveHolder and AnimationCollector.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/anim/anim_curve_holder.h"

namespace hbr::bindings {
namespace {

using CurveData = AnimCurveHolder::CurveData;

// The entries and the map have no script types of their own, so they cross as plain tables: the array as
// {name = text, curve = curve handle} at keys 1 to n, the map as name -> curve handle.

AnimCurveHolder& Holder(lua_State* L) {
    return *detail::ReadSelf<AnimCurveHolder>(L);
}

// Builds a new table on each read, so adding or removing entries in it changes nothing in the
// holder until the table is assigned back. The holder counts from 0 and Lua from 1: entry 0 lands
// at key 1. The curve comes from GetCurveByIndex, which supplies the handle that the entry itself
// does not hold.
int CurveArray(lua_State* L) {
    return Guarded(L, [&] {
        AnimCurveHolder& holder = Holder(L);
        lua_createtable(L, static_cast<int>(holder.curveArray.size()), 0);
        for (std::size_t i = 0; i < holder.curveArray.size(); ++i) {
            lua_createtable(L, 0, 2);
            Push(L, holder.curveArray[i].name);
            lua_setfield(L, -2, "name");
            Push(L, holder.GetCurveByIndex(static_cast<std::int32_t>(i)));
            lua_setfield(L, -2, "curve");
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        return 1;
    });
}

// Replaces the whole array. Elements that are not tables are skipped and the later ones move up,
// so {a, 5, b} gives two entries. The list is completed before the holder is touched, so an error
// halfway leaves the old array in place.
int SetCurveArray(lua_State* L) {
    return Guarded(L, [&] {
        AnimCurveHolder& holder = Holder(L);
        if (lua_type(L, 2) != LUA_TTABLE) throw BindingError("curveArray takes a table of {name, curve}");
        std::vector<CurveData> entries;
        const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 2));
        for (lua_Integer i = 1; i <= count; ++i) {
            lua_rawgeti(L, 2, i);
            if (lua_type(L, -1) == LUA_TTABLE) {
                CurveData entry;
                lua_getfield(L, -1, "name");
                entry.name = Value<std::string>::Read(L, -1);
                // The name now lies on top, so the entry's table has moved to -2. The pop of 2
                // below removes name and curve together.
                lua_getfield(L, -2, "curve");
                // The curve is copied into the entry; without one, the entry keeps its default
                // curve.
                if (auto curve = Value<std::shared_ptr<kiln::AnimationCurve>>::Read(L, -1))
                    entry.curve = *curve;
                lua_pop(L, 2);
                entries.push_back(std::move(entry));
            }
            lua_pop(L, 1);
        }
        holder.SetCurveArray(std::move(entries));
        return 0;
    });
}

// Needs a map to be present, and SetCurves keeps to that: even an empty table gives it an empty
// map, not null.
int Curves(lua_State* L) {
    return Guarded(L, [&] {
        AnimCurveHolder& holder = Holder(L);
        lua_createtable(L, 0, static_cast<int>(holder.curves->size()));
        for (const auto& [name, curve] : *holder.curves) {
            Push(L, curve);
            lua_setfield(L, -2, name.c_str());
        }
        return 1;
    });
}

int SetCurves(lua_State* L) {
    return Guarded(L, [&] {
        AnimCurveHolder& holder = Holder(L);
        if (lua_type(L, 2) != LUA_TTABLE) throw BindingError("curves takes a table of name -> curve");
        auto curves = std::make_shared<AnimCurveHolder::CurveMap>();
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
            // Only string keys are taken, which also keeps the key's type unchanged, as lua_next
            // needs for its next step. A pair without a curve is left out.
            if (lua_type(L, -2) == LUA_TSTRING)
                if (auto curve = Value<std::shared_ptr<kiln::AnimationCurve>>::Read(L, -1))
                    (*curves)[Value<std::string>::Read(L, -2)] = std::move(curve);
            // Removes the value but leaves the key, from which lua_next goes on.
            lua_pop(L, 1);
        }
        // Swapped in only when complete, so an error during the walk leaves the old map in use.
        holder.curves = std::move(curves);
        return 0;
    });
}

}  // namespace

void Lua_AnimCurveHolder::reg(lua_State* L) {
    Type<AnimCurveHolder>(L, "AnimCurveHolder")
        .Method<&AnimCurveHolder::GetCurveByName>("GetCurveByName")
        .Method<&AnimCurveHolder::GetCurveByIndex>("GetCurveByIndex")
        .RawProperty("curveArray", &CurveArray, &SetCurveArray)
        .RawProperty("curves", &Curves, &SetCurves)
        .Finish<kiln::ScriptComponent>();
}

// The list is bound as a data member, so it needs no hand-written table conversion like that of
// curveArray.
void Lua_AnimationCollector::reg(lua_State* L) {
    Type<AnimationCollector>(L, "AnimationCollector")
        .Property<&AnimationCollector::list>("list")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
