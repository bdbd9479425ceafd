// The follow camera for the scripts: orbit, zoom and field of view, resets around map changes, camera
// zones, cut-scenes and frame capture, on hbr.CameraFollow.Instance. GetCameraInfo and GetDistanceRange
// answer in three plain numbers.

#include <cstdint>
#include <memory>
#include <string>

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/camera/camera_follow.h"

namespace hbr::bindings {
namespace {

// The receiver is taken from the stack by hand because the raw functions below get only the Lua
// state. The other methods are given the camera as a parameter.
CameraFollow* Self(lua_State* L) {
    return detail::ReadSelf<CameraFollow>(L);
}

// Spreads a vector over three Lua results, x first, so that a script can write local a, b, c =
// camera:GetCameraInfo() and gets no vector object. The returned 3 tells Lua how many values on
// top of the stack are results, so it has to change together with the pushes: with 2, the script
// would lose x and receive y and z.
int PushThree(lua_State* L, kiln::Vector3 v) {
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

// Bound with Raw because it leaves several results. The count from PushThree becomes the result of
// the lambda.
int GetCameraInfo(lua_State* L) {
    return Guarded(L, [&] { return PushThree(L, Self(L)->GetCameraInfo()); });
}

// The vector here is only a carrier for three numbers, given in the order x, y, z.
int GetDistanceRange(lua_State* L) {
    return Guarded(L, [&] { return PushThree(L, Self(L)->GetDistanceRange()); });
}

/// A zone's entry as the zone itself reports it; the zone's values come as a CameraFollowInfo handle.
void OnEnterFollowInfoTrigger(CameraFollow& camera, std::int32_t triggerID, kiln::Sceno* host,
                              std::shared_ptr<CameraFollowInfo> info) {
    // The handle may be empty and is dereferenced just below, so it is checked first. Position 4
    // counts the camera itself as 1, then the trigger id as 2 and the host as 3. The host is not
    // checked and reaches the camera even when null.
    if (!info) throw kiln::NullReference("OnEnterFollowInfoTrigger needs the zone's CameraFollowInfo at 4");
    // The camera gets a reference, not the shared pointer. The by-value parameter keeps the zone's
    // values alive for the length of this call, whatever happens to the script's handle meanwhile.
    camera.OnEnterFollowInfoTrigger(triggerID, host, *info);
}

// Looks the camera up on every call, so nothing is cached here when Instance changes. Null passes
// through.
CameraFollow* Current() {
    return CameraFollow::Instance;
}

// The field is a kiln::Ref, while the property deals in plain pointers: the getter unwraps it and
// the setter below wraps it again.
kiln::Transform* Pivot(CameraFollow& camera) {
    return camera.cameraPivot.Raw();
}
// Replaces the whole reference. Null is not refused here, so nil from a script ends up as a Ref
// built from a null pointer.
void SetPivot(CameraFollow& camera, kiln::Transform* pivot) {
    camera.cameraPivot = kiln::Ref<kiln::Transform>(pivot);
}
kiln::Transform* Focus(CameraFollow& camera) {
    return camera.bokehFocus.Raw();
}
// Same wrapping as for the pivot, with null let through as well.
void SetFocus(CameraFollow& camera, kiln::Transform* focus) {
    camera.bokehFocus = kiln::Ref<kiln::Transform>(focus);
}
UIFollowMgr* UiFollow(CameraFollow& camera) {
    return camera.uiFollow.Raw();
}
// Only the reference held by the camera changes here. AttachUIFollow is a separate method and is
// not called by this assignment.
void SetUiFollow(CameraFollow& camera, UIFollowMgr* ui) {
    camera.uiFollow = kiln::Ref<UIFollowMgr>(ui);
}
// The function behind it is static, but the scripts call it on a camera handle. The unused first
// parameter takes up that handle, so the short path stays the first argument that the script
// writes.
std::string GetPath(CameraFollow& /*camera*/, const std::string& shortPath) {
    return CameraFollow::GetPath(shortPath);
}

}  // namespace

// Members whose types suit the binding are listed directly. The free functions above stand in
// where a Ref has to be unwrapped, a null refused or several numbers returned.
void Lua_hbr_CameraFollow::reg(lua_State* L) {
    using C = CameraFollow;
    Type<C>(L, "hbr.CameraFollow")
        .Method<&C::AttachUIFollow>("AttachUIFollow")
        .Method<&C::InitWithPlayer>("InitWithPlayer")
        .Method<&C::AttachPlayer>("AttachPlayer")
        .Method<&C::IsNeedHMod>("IsNeedHMod")
        .Method<&C::ResumeCameraInfo>("ResumeCameraInfo")
        .Method<&C::BeingFovAdd>("BeingFovAdd")
        .Method<&C::BeginFovChange>("BeginFovChange")
        .Method<&C::ResumeSceneFov>("ResumeSceneFov")
        .Method<&C::LookTarget>("LookTarget")
        .Method<&C::PlayAnim>("PlayAnim")
        .Method<&C::PlayAnimWithPos>("PlayAnimWithPos")
        .Method<&C::RestoreCamInfo>("RestoreCamInfo")
        .Method<&C::StopAnim>("StopAnim")
        .Method<&C::CaptureFrame>("CaptureFrame")
        .Method<&C::CaptureFrameMain>("CaptureFrameMain")
        .Method<&C::CaptureFrameUI>("CaptureFrameUI")
        .Method<&C::ApplyCapturedFrame>("ApplyCapturedFrame")
        .Method<&C::ApplyCapturedFrameUIToUi>("ApplyCapturedFrameUIToUi")
        .Method<&C::ApplyCapturedFrameToUi>("ApplyCapturedFrameToUi")
        .Method<&C::SaveCapturedFrame>("SaveCapturedFrame")
        .Method<&C::ShareCapturedFrame>("ShareCapturedFrame")
        .Method<&C::OnSceneReady>("OnSceneReady")
        .Method<&C::OnLeaveCave>("OnLeaveCave")
        .Method<&C::PushCamera>("PushCamera")
        .Method<&C::SetCameraInfo>("SetCameraInfo")
        .Method<&GetPath>("GetPath")
        .Method<&C::ChangeFollowParams>("ChangeFollowParams")
        .Method<&OnEnterFollowInfoTrigger>("OnEnterFollowInfoTrigger")
        .Method<&C::OnExitFollowInfoTrigger>("OnExitFollowInfoTrigger")
        .Raw("GetCameraInfo", &GetCameraInfo)
        .Raw("GetDistanceRange", &GetDistanceRange)
        .Property<&Pivot, &SetPivot>("cameraPivot")
        .Property<&Focus, &SetFocus>("bokehFocus")
        .Property<&C::distance>("distance")
        .Property<&C::desiredDistance>("desiredDistance")
        .Property<&C::lastDistance>("lastDistance")
        .Property<&C::desiredRotAngle>("desiredRotAngle")
        .Property<&C::curRotAngle>("curRotAngle")
        .Property<&C::desiredSlantAngle>("desiredSlantAngle")
        .Property<&C::curSlantAngle>("curSlantAngle")
        .Property<&C::maxSlantAngle>("maxSlantAngle")
        .Property<&C::minSlantAngle>("minSlantAngle")
        .Property<&C::angleSmoothScale>("angleSmoothScale")
        .Property<&C::camDistanceSpeed>("camDistanceSpeed")
        .Property<&C::maxRotSpeed>("maxRotSpeed")
        .Property<&C::smoothSpdScale>("smoothSpdScale")
        .Property<&C::followRotSpeed>("followRotSpeed")
        .Property<&UiFollow, &SetUiFollow>("uiFollow")
        .Property<&C::isRecord>("isRecord")
        .Property<&C::switchBokeh>("switchBokeh")
        .Property<&C::capRt>("capRt")
        .Property<&C::uiRt>("uiRt")
        .Property<&C::captureCam>("captureCam")
        .Property<&C::beforeFov>("beforeFov")
        .StaticProperty<&Current>("Instance")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
