/*
 * Script calls are turned into the tween package's argument block: names become enum values, the
 * block is filled, and the package starts the tween. Both MoveTo forms first ask the process-wide
 * switch that Enable sets, while ScaleTo goes straight on.
 */
#include "scene/misc/tween_wrapper.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "kiln/core/process_state.h"
#include "services/log.h"

namespace hbr::Misc {
namespace {

struct TweenSwitch {
    bool enabled = true;
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

bool TweenWrapper::TweenEnabled() {
    return kiln::ProcessState<TweenSwitch>::Get().enabled;
}

void TweenWrapper::Enable(bool val) {
    kiln::ProcessState<TweenSwitch>::Get().enabled = val;
}

addons::EaseType TweenWrapper::EaseTypeNamed(std::string_view name) {
    if (auto type = addons::EaseTypeFromName(name)) return *type;
    throw std::invalid_argument(fmt::format("the tween package has no ease type \"{}\"", name));
}

addons::LoopType TweenWrapper::LoopTypeNamed(std::string_view name) {
    if (auto type = addons::LoopTypeFromName(name)) return *type;
    throw std::invalid_argument(fmt::format("the tween package has no loop type \"{}\"", name));
}

// Case does not matter, so "Self" and "LOCAL" both give true, and an empty name means world space.
// The error quotes the name as the caller wrote it.
bool TweenWrapper::IsLocalSpace(std::string_view space) {
    const std::string lower = Lower(space);
    if (lower == "self" || lower == "local") return true;
    if (lower == "world" || lower.empty()) return false;
    throw std::invalid_argument(fmt::format("the tween package has no space \"{}\"", space));
}

void TweenWrapper::MoveTo(kiln::Sceno& obj, addons::TweenArgs args) {
    if (!TweenEnabled()) return;
    Log::KilnLine("MoveTo 2 ..............True");
    addons::Tween::MoveTo(obj, std::move(args));
}

void TweenWrapper::MoveTo(kiln::Sceno& obj, kiln::Transform& target, float time, float delay, float speed,
                          std::string_view space, std::string_view easeType, std::string_view loopType) {
    // Tested before any name is looked up, so while tweens are off even an unknown name passes
    // without an exception.
    if (!TweenEnabled()) return;
    const kiln::Vector3 at = target.position();
    Log::KilnLine(fmt::format("--------- {} {} {} ---- speed {}--------", at.x, at.y, at.z, speed));
    addons::TweenArgs args;
    args.target = kiln::Ref<kiln::Transform>(&target);
    args.time = time;
    args.delay = delay;
    args.speed = speed;
    // The three lookups may throw; they come before the package is called, so a bad name starts no
    // tween.
    args.isLocal = IsLocalSpace(space);
    args.easeType = EaseTypeNamed(easeType);
    args.loopType = LoopTypeNamed(loopType);
    addons::Tween::MoveTo(obj, std::move(args));
}

void TweenWrapper::ScaleTo(kiln::Sceno& obj, float x, float y, float z, float time,
                           std::string_view easeType) {
    addons::TweenArgs args;
    args.scale = kiln::Vector3(x, y, z);
    args.time = time;
    // An unknown ease name throws here, before the scale tween starts.
    args.easeType = EaseTypeNamed(easeType);
    addons::Tween::ScaleTo(obj, std::move(args));
}

}  // namespace hbr::Misc
