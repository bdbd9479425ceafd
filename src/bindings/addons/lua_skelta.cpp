// The skeletal-animation package's animation component, "Skelta.SkeltaAnimation": scripts play its
// animations by name, on track 0 or any other, loop them, queue them, pace them and change the skin.

#include <string>
#include <string_view>

#include "addons/skelta/skelta_animation.h"
#include "bindings/addons/registrations.h"
#include "bindings/core/type.h"

namespace hbr::bindings {
namespace {

using addons::skelta::SkeltaAnimation;

std::string AnimationName(const SkeltaAnimation& animation) {
    return animation.AnimationName();
}
void SetAnimationName(SkeltaAnimation& animation, std::string_view name) {
    animation.SetAnimationName(name);
}
/// Plays an animation on a track now; false for an unknown name or track.
bool SetAnimation(SkeltaAnimation& animation, int track, std::string_view name, bool loop) {
    return animation.state() && animation.state()->SetAnimation(track, name, loop);
}
/// Plays it after the track's queue, `delay` seconds after that has played once.
bool AddAnimation(SkeltaAnimation& animation, int track, std::string_view name, bool loop, float delay) {
    return animation.state() && animation.state()->AddAnimation(track, name, loop, delay);
}
void ClearTrack(SkeltaAnimation& animation, int track) {
    if (animation.state()) animation.state()->ClearTrack(track);
}
bool SetSkin(SkeltaAnimation& animation, std::string_view name) {
    return animation.skeleton() && animation.skeleton()->SetSkin(name);
}
float DefaultMix(const SkeltaAnimation& animation) {
    return animation.defaultMix;
}
void SetDefaultMix(SkeltaAnimation& animation, float seconds) {
    animation.defaultMix = seconds;
    if (animation.state()) animation.state()->defaultMix = seconds;
}

}  // namespace

void BindSkelta(lua_State* L) {
    Type<SkeltaAnimation>(L, "Skelta.SkeltaAnimation")
        .Property<&AnimationName, &SetAnimationName>("AnimationName")
        .Property<&SkeltaAnimation::loop>("loop")
        .Property<&SkeltaAnimation::timeScale>("timeScale")
        .Property<&DefaultMix, &SetDefaultMix>("defaultMix")
        .Property<&SkeltaAnimation::initialSkinName>("initialSkinName")
        .ReadOnly<&SkeltaAnimation::valid>("valid")
        .Method<&SetAnimation>("SetAnimation")
        .Method<&AddAnimation>("AddAnimation")
        .Method<&ClearTrack>("ClearTrack")
        .Method<&SetSkin>("SetSkin")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
