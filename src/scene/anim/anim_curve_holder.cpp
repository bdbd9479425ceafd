/*
 * Gives out shared curve objects for the entries of curveArray, by name or by index. Both ways go
 * through Entry, which makes one object per array entry, so until the array is replaced a curve
 * fetched by name is the same object as the one fetched by its index. Lookup by name needs Start
 * to have run, since that fills the map; lookup by index works before it.
 */
#include "scene/anim/anim_curve_holder.h"

#include <stdexcept>

#include <fmt/format.h>

namespace hbr {

void AnimCurveHolder::CurveData::Describe(kiln::TypeBuilder<CurveData>& type) {
    type.Field<&CurveData::name>("name").Field<&CurveData::curve>("curve");
}

void AnimCurveHolder::Describe(kiln::TypeBuilder<AnimCurveHolder>& type) {
    type.Field<&AnimCurveHolder::curveArray>("curveArray");
}

const std::shared_ptr<kiln::AnimationCurve>& AnimCurveHolder::Entry(std::size_t index) {
    if (entries.size() != curveArray.size()) entries.resize(curveArray.size());
    if (!entries[index]) entries[index] = std::make_shared<kiln::AnimationCurve>(curveArray[index].curve);
    return entries[index];
}

void AnimCurveHolder::SetCurveArray(std::vector<CurveData> array) {
    curveArray = std::move(array);
    // Without this, a new array of the same size would pass Entry's size check and go on serving
    // the old curves.
    entries.clear();
}

void AnimCurveHolder::Start() {
    for (std::size_t i = 0; i < curveArray.size(); ++i)
        if (!curves->emplace(curveArray[i].name, Entry(i)).second)
            throw std::invalid_argument(
                fmt::format("two curves are named \"{}\" in the curve array", curveArray[i].name));
}

std::shared_ptr<kiln::AnimationCurve> AnimCurveHolder::GetCurveByName(std::string_view name) const {
    auto found = curves->find(std::string(name));
    if (found == curves->end()) throw std::out_of_range(fmt::format("no curve is named \"{}\"", name));
    return found->second;
}

std::shared_ptr<kiln::AnimationCurve> AnimCurveHolder::GetCurveByIndex(std::int32_t index) {
    // Entry does not check its index, so the range is settled here: with 3 entries, 0 to 2 pass.
    if (index < 0 || static_cast<std::size_t>(index) >= curveArray.size())
        throw std::out_of_range(fmt::format("no curve at index {} of {}", index, curveArray.size()));
    return Entry(static_cast<std::size_t>(index));
}

void AnimationCollector::Describe(kiln::TypeBuilder<AnimationCollector>& type) {
    type.Field<&AnimationCollector::list>("list");
}

void AnimClipProxy::Describe(kiln::TypeBuilder<AnimClipProxy>& type) {
    type.Field<&AnimClipProxy::clipPaths>("clipPaths");
}

}  // namespace hbr
