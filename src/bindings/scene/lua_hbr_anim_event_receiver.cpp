// Clip playback for the scripts: recv:PlayAnim(name [, fadeIn [, time [, speed]]]) and its loop, once and
// reverse forms, mixing nodes, layers, culling and speed; ends and destruction arrive through
// hbr.EventCenter.GetAnimEnd under the owner id given to Init.

#include <cstdint>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/anim/anim_event_receiver.h"

namespace hbr::bindings {
namespace {

AnimEventReceiver* Self(lua_State* L) {
    return detail::ReadSelf<AnimEventReceiver>(L);
}

/// Trailing arguments count only when they are there: fadeIn from 3 values on the stack, time from 4,
/// speed from 5.
int PlayAnim(lua_State* L) {
    return Guarded(L, [&] {
        AnimEventReceiver* receiver = Self(L);
        const int given = lua_gettop(L);
        const std::string name = Value<std::string>::Read(L, 2);
        const bool fadeIn = given >= 3 && Value<bool>::Read(L, 3);
        const float time = given >= 4 ? Value<float>::Read(L, 4) : 0;
        const float speed = given >= 5 ? Value<float>::Read(L, 5) : 1;
        return Push(L, &receiver->PlayAnim(name, fadeIn, time, speed));
    });
}

/// fadeIn is always read: a missing one is reported and reads false.
int PlayAnimReverse(lua_State* L) {
    return Guarded(L, [&] {
        AnimEventReceiver* receiver = Self(L);
        const int given = lua_gettop(L);
        const std::string name = Value<std::string>::Read(L, 2);
        const bool fadeIn = Value<bool>::Read(L, 3);
        const float time = given >= 4 ? Value<float>::Read(L, 4) : 0;
        const float speed = given >= 5 ? Value<float>::Read(L, 5) : 1;
        receiver->PlayAnimReverse(name, fadeIn, time, speed);
        return 0;
    });
}

int PlayAnimLoop(lua_State* L) {
    return Guarded(L, [&] {
        AnimEventReceiver* receiver = Self(L);
        const std::string name = Value<std::string>::Read(L, 2);
        const bool fadeIn = lua_gettop(L) > 2 && Value<bool>::Read(L, 3);
        receiver->PlayAnimLoop(name, fadeIn);
        return 0;
    });
}

/// Switches the receiver itself, not its scene object.
int SetActive(lua_State* L) {
    return Guarded(L, [&] {
        AnimEventReceiver* receiver = Self(L);
        receiver->SetEnabled(Value<bool>::Read(L, 2));
        return 0;
    });
}

int SetMixingTransform(lua_State* L) {
    return Guarded(L, [&] {
        AnimEventReceiver* receiver = Self(L);
        ScenoWrapper* wrapper = CacheOf(L).wrapperAt(L, 2);
        if (!wrapper) throw BindingError("SetMixingTransform needs a scene object at 2");
        receiver->SetMixingTransform(wrapper->transform.Get());
        return 0;
    });
}

kiln::Animation* AnimCmp(AnimEventReceiver& receiver) {
    return receiver.animCmp.Raw();
}
void SetAnimCmp(AnimEventReceiver& receiver, kiln::Animation* animation) {
    receiver.animCmp = kiln::Ref<kiln::Animation>(animation);
}

}  // namespace

void Lua_hbr_AnimEventReceiver::reg(lua_State* L) {
    using R = AnimEventReceiver;
    Type<R>(L, "hbr.AnimEventReceiver")
        .Method<&R::Init>("Init")
        .Method<&R::StopAnim>("StopAnim")
        .Method<&R::StopAnimByName>("StopAnimByName")
        .Method<&R::Rewind>("Rewind")
        .Method<&R::ClearMixingTransform>("ClearMixingTransform")
        .Method<&R::SetAnimLayer>("SetAnimLayer")
        .Method<&R::PlayAnimOnce>("PlayAnimOnce")
        .Method<&R::SetCullType>("SetCullType")
        .Method<&R::SetSpeed>("SetSpeed")
        .Method<&R::AddOneClip>("AddOneClip")
        .Method<&R::ClearClips>("ClearClips")
        .Raw("PlayAnim", &PlayAnim)
        .Raw("SetActive", &SetActive)
        .Raw("PlayAnimLoop", &PlayAnimLoop)
        .Raw("PlayAnimReverse", &PlayAnimReverse)
        .Raw("SetMixingTransform", &SetMixingTransform)
        .Property<&AnimCmp, &SetAnimCmp>("animCmp")
        .Property<&R::animLayer>("animLayer")
        .ReadOnly<&R::time>("time")
        .ReadOnly<&R::normalizedTime>("normalizedTime")
        .ReadOnly<&R::length>("length")
        .Property<&R::speed, &R::SetSpeed>("speed")
        .Property<&R::crossFadeTime, &R::SetCrossFadeTime>("crossFadeTime")
        .Property<&R::wrapMode, &R::SetWrapMode>("wrapMode")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
