// Named curves and animation name lists for the scripts: AnimCurveHolder and AnimationCollector.

#include <memory>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/anim/anim_curve_holder.h"

namespace hbr::bindings {
namespace {

using CurveData = AnimCurveHolder::CurveData;

std::vector<std::shared_ptr<CurveData>> CurveArray(AnimCurveHolder& holder) {
    std::vector<std::shared_ptr<CurveData>> entries;
    entries.reserve(holder.curveArray.size());
    for (const CurveData& entry : holder.curveArray) entries.push_back(std::make_shared<CurveData>(entry));
    return entries;
}
void SetCurveArray(AnimCurveHolder& holder, std::vector<std::shared_ptr<CurveData>> entries) {
    holder.curveArray.clear();
    for (const auto& entry : entries)
        if (entry) holder.curveArray.push_back(*entry);
}

std::shared_ptr<AnimCurveHolder::CurveMap> Curves(AnimCurveHolder& holder) {
    return holder.curves;
}
void SetCurves(AnimCurveHolder& holder, std::shared_ptr<AnimCurveHolder::CurveMap> curves) {
    holder.curves = curves ? std::move(curves) : std::make_shared<AnimCurveHolder::CurveMap>();
}

}  // namespace

void Lua_AnimCurveHolder::reg(lua_State* L) {
    Type<AnimCurveHolder>(L, "AnimCurveHolder")
        .Method<&AnimCurveHolder::GetCurveByName>("GetCurveByName")
        .Method<&AnimCurveHolder::GetCurveByIndex>("GetCurveByIndex")
        .Property<&CurveArray, &SetCurveArray>("curveArray")
        .Property<&Curves, &SetCurves>("curves")
        .Finish<kiln::ScriptComponent>();
}

void Lua_AnimationCollector::reg(lua_State* L) {
    Type<AnimationCollector>(L, "AnimationCollector")
        .Property<&AnimationCollector::list>("list")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
