/*
 * Places the game camera once per frame, after the other moves, from one of four sources: a
 * playing cut-scene clip, a glide toward that clip's start pose, an object it rides, or an orbit
 * around the pivot. Zoom, zone and script calls mostly write desired values, and the late update
 * eases the current ones toward them. A cut-scene records the view, mounts the camera on a rig,
 * and on ending restores the view and the actor. The record is shared with zooming, so whichever
 * comes first decides what is restored.
 */
#include "scene/camera/camera_follow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "addons/shake/camera_shake.h"
#include "kiln/anim/clip.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "res/res_mgr.h"
#include "scene/camera/camera_accelerate.h"
#include "scene/camera/camera_capture_ctrl.h"
#include "scene/camera/camera_shake_plugin.h"
#include "scene/camera/pve_camera_follow.h"
#include "scene/camera/scene_camera.h"
#include "scene/effects/material_effect_mgr.h"
#include "services/events/event_center.h"
#include "services/log.h"

namespace hbr {

using kiln::Quaternion;
using kiln::Vector3;

CameraFollow* CameraFollow::Instance = nullptr;
Vector3 CameraFollow::camInfo{0};

namespace {

constexpr std::string_view EndLine = "[CameraFoloow.OnAnimEnd] <<--->>  send camera follow on anim end";

// Guards values handed in by callers: a NaN let into the smoothing would stay in the angles and
// distance, since each step starts from the last result.
bool Finite(float value) {
    return std::isfinite(value);
}

/// The spring step for an angle: the target is taken the short way round, so the angle may leave 0..360.
float AngleStep(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // From 350 toward 10 the difference is +20, so the target becomes 370 and the camera turns 20
    // degrees instead of 340 back.
    target = current + kiln::math::DeltaAngle(current, target);
    return kiln::math::SmoothDamp(current, target, velocity, smoothTime, dt, maxSpeed);
}

}  // namespace

void CameraFollow::Describe(kiln::TypeBuilder<CameraFollow>& type) {
    type.Field<&CameraFollow::cameraPivot>("cameraPivot")
        .Field<&CameraFollow::bokehFocus>("bokehFocus")
        .Field<&CameraFollow::curSlantAngle>("curSlantAngle")
        .Field<&CameraFollow::maxSlantAngle>("maxSlantAngle")
        .Field<&CameraFollow::minSlantAngle>("minSlantAngle")
        .Field<&CameraFollow::angleSmoothScale>("angleSmoothScale")
        .Field<&CameraFollow::camDistanceSpeed>("camDistanceSpeed")
        .Field<&CameraFollow::maxRotSpeed>("maxRotSpeed")
        .Field<&CameraFollow::smoothSpdScale>("smoothSpdScale")
        .Field<&CameraFollow::followRotSpeed>("followRotSpeed")
        .Field<&CameraFollow::DistanceDelta>("DistanceDelta")
        .Field<&CameraFollow::curSmoothScale>("curSmoothScale")
        .Field<&CameraFollow::tmpSmoothScale>("tmpSmoothScale")
        .Field<&CameraFollow::DefaultPovOffset>("DefaultPovOffset")
        .Field<&CameraFollow::beforeFarPlane>("beforeFarPlane")
        .Field<&CameraFollow::beforeNearPlane>("beforeNearPlane")
        .Field<&CameraFollow::switchBokeh>("switchBokeh")
        .Field<&CameraFollow::uiFollow>("uiFollow")
        .Field<&CameraFollow::TargetFov>("TargetFov");
}

// ---- lifecycle ----

void CameraFollow::Awake() {
    Instance = this;
    // The handlers capture `this` and are keyed by it, so they are added once here and must be
    // removed in OnDestroy before the object goes.
    if (!zonesSubscribed) {
        CameraFollowTrigger::EnterEvent.Subscribe(
            this, [this](std::int32_t id, kiln::Sceno* host, const CameraFollowInfo& info) {
                OnEnterFollowInfoTrigger(id, host, info);
            });
        CameraFollowTrigger::ExitEvent.Subscribe(
            this, [this](std::int32_t id, kiln::Sceno* host) { OnExitFollowInfoTrigger(id, host); });
        zonesSubscribed = true;
    }
    _bokeh = kiln::Ref<addons::BokehEffect>(GetComponent<addons::BokehEffect>());
    if (_bokeh) _bokeh->SetEnabled(false);
    // Disabled as a component because LateUpdate drives it through DoUpdate, after the camera has
    // its place for the frame.
    if (uiFollow) uiFollow->SetEnabled(false);
}

void CameraFollow::Start() {
    distance = desiredDistance = DefaultDistanceMax;
    cameraCmp = kiln::Ref<kiln::Camera>(GetComponent<kiln::Camera>());
    if (kiln::Transform* blt = transform().Find("Blt Camera"); blt && blt->Owner()->activeSelf())
        bltCameraCmp = kiln::Ref<kiln::Camera>(blt->Owner()->GetComponent<kiln::Camera>());
    // Without a pivot there is nothing to orbit; InitWithPlayer sets one and enables the component
    // again.
    if (!cameraPivot) SetEnabled(false);
    // One blur camera serves every follow camera: a live one from an earlier scene is kept.
    CameraCaptureCtrl* blur =
        CameraCaptureCtrl::Instance ? CameraCaptureCtrl::Instance : CameraCaptureCtrl::Create();
    blurCam = kiln::Ref<kiln::Sceno>(&blur->sceno());
}

void CameraFollow::OnEnable() {
    ResetCamInfo();
}

void CameraFollow::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    ReleaseCaptures();
    if (zonesSubscribed) {
        CameraFollowTrigger::EnterEvent.Unsubscribe(this);
        CameraFollowTrigger::ExitEvent.Unsubscribe(this);
        zonesSubscribed = false;
    }
}

// ---- field of view and clip planes ----

float CameraFollow::CurFov() const {
    return cameraCmp ? cameraCmp->fieldOfView : 0;
}

// The second camera, where present, gets the same angle so that both pictures match; CurFov reads
// the main one.
void CameraFollow::SetCurFov(float fov) {
    if (!Finite(fov)) return;
    if (cameraCmp) cameraCmp->fieldOfView = fov;
    if (bltCameraCmp) bltCameraCmp->fieldOfView = fov;
}

void CameraFollow::SetFarClip(float value) {
    if (cameraCmp) cameraCmp->farClipPlane = value;
}

void CameraFollow::SetNearClip(float value) {
    if (cameraCmp) cameraCmp->nearClipPlane = value;
}

// Sets up a linear change that LateUpdate carries out. From 40 to 60 degrees in 0.5 s gives a
// speed of 40 degrees per second. A time of zero or less applies the angle at once and cancels a
// running change; a difference of 0.1 or less is ignored.
void CameraFollow::BeginFovChange(float targetFov, float changeTime) {
    if (!Finite(targetFov) || std::isnan(changeTime)) return;
    if (changeTime <= 0) {
        SetCurFov(targetFov);
        isChangingFov = false;
        FovChangeTime = 0;
        TargetFov = CurFov();
        return;
    }
    const float current = CurFov();
    if (std::abs(targetFov - current) <= 0.1f) return;
    FovChangeTime = changeTime;
    FovSpeed = (targetFov - current) / changeTime;
    TargetFov = targetFov;
    isChangingFov = true;
}

void CameraFollow::BeingFovAdd(std::int32_t AddFov, float changeTime) {
    // Adds to the target of a change already begun, so that quick calls add up: 5 more during a
    // change from 40 to 50 aims for 55, wherever the angle stands now.
    const float base = isChangingFov ? TargetFov : CurFov();
    BeginFovChange(base + static_cast<float>(AddFov), changeTime);
}

// ---- placement ----

Vector3 CameraFollow::LookAtPoint() const {
    return cameraPivot->position() + DefaultPovOffset;
}

// Converts orbit angles in degrees and a distance to a world point around the look-at point. Slant
// 30, rotation 180 and distance 20 give an offset of (0, 10, 17.3); rotation 0 puts the camera on
// the negative z side.
Vector3 CameraFollow::PlacePoint(float slant, float rot, float dist) const {
    const float s = slant * kiln::math::Deg2Rad;
    const float r = rot * kiln::math::Deg2Rad;
    const Vector3 offset(-dist * std::cos(s) * std::sin(r), dist * std::sin(s),
                         -dist * std::cos(s) * std::cos(r));
    return LookAtPoint() + offset;
}

void CameraFollow::PlaceCamera() {
    if (!cameraPivot) return;  // a pivot that has gone leaves the camera where it stands
    desiredPosition = PlacePoint(curSlantAngle, curRotAngle, distance);
    // SmoothStep continues from this value, so it has to match the distance actually used for the
    // placement.
    lastDistance = distance;
    transform().SetPosition(desiredPosition);
    // Comes after the move, because the direction to the look-at point depends on where the camera
    // stands.
    transform().LookAt(LookAtPoint());
}

void CameraFollow::SetUpdateFollow(bool follow, bool speedLimit) {
    // Starting or stopping the follow clears the angle velocities, so that a new turn does not
    // begin with speed left from an earlier one. A repeated call with the same state keeps them,
    // and the motion stays smooth.
    if (_NeedUpdateFollow != follow) {
        mouseXVel = mouseYVel = 0;
        _NeedUpdateFollow = follow;
    }
    _UpdateSpeedLimit = speedLimit;
}

void CameraFollow::SmoothStep(float dt) {
    // Without the speed limit the spring alone sets the pace, which lets SetCameraInfo's direct
    // control respond faster.
    const float rotLimit = _UpdateSpeedLimit ? maxRotSpeed * 5 * smoothSpdScale : INFINITY;
    const float slantLimit = _UpdateSpeedLimit ? followRotSpeed * smoothSpdScale : INFINITY;
    curRotAngle = AngleStep(curRotAngle, desiredRotAngle, mouseXVel, angleSmoothScale, dt, rotLimit);
    curSlantAngle = AngleStep(curSlantAngle, desiredSlantAngle, mouseYVel, angleSmoothScale, dt, slantLimit);
    distance =
        kiln::math::SmoothDamp(lastDistance, desiredDistance, distanceVel, camDistanceSpeed * 0.7f, dt);
    // The follow ends itself once both angles and the distance are within 0.1 of their targets.
    // The flag is written directly, not through SetUpdateFollow, so the velocities survive between
    // steps.
    _NeedUpdateFollow = std::abs(curSlantAngle - desiredSlantAngle) > 0.1f ||
                        std::abs(curRotAngle - desiredRotAngle) > 0.1f ||
                        std::abs(desiredDistance - distance) > 0.1f;
    NearFarCheck();
}

kiln::Transform* CameraFollow::PivotEffectsOwner() const {
    return cameraPivot.Raw();
}

// Handles the crossing to the near side of half the maximum distance, and FarTest the way back.
// With switchBokeh on, the effect's enabled state remembers the side, so the effects change and
// the event goes out once per crossing.
void CameraFollow::NearFarCheck() {
    if (_bokeh && distance < AboutHalfMaxDistance && !_bokeh->enabled()) {
        if (kiln::Transform* pivot = PivotEffectsOwner())
            if (auto* effects = pivot->Owner()->GetComponent<R5MaterialEffectMgr>())
                effects->RestoreXRayEffect();
        if (switchBokeh) _bokeh->SetEnabled(true);
        _bokeh->focalTransform = bokehFocus;
        EventCenter::AddCameraEvent("Camera_HMod");
    }
    FarTest();
    // The aperture number follows the zoom: 0.23 at scale 0, 0.38 at scale 1.
    if (_bokeh && _bokeh->enabled()) _bokeh->fNumber = 0.23f + 0.15f * curSmoothScale;
}

void CameraFollow::FarTest() {
    // Both tests are strict, so at exactly the half distance the current side is kept.
    if (!_bokeh || !(distance > AboutHalfMaxDistance) || !_bokeh->enabled()) return;
    _bokeh->SetEnabled(false);
    _bokeh->focalTransform = nullptr;
    if (kiln::Transform* pivot = PivotEffectsOwner())
        if (auto* effects = pivot->Owner()->GetComponent<R5MaterialEffectMgr>();
            effects && effects->IsReady())
            effects->ApplyXRayEffect();
    EventCenter::AddCameraEvent("Camera_HMod");
}

bool CameraFollow::IsNeedHMod() const {
    return _bokeh && _bokeh->enabled();
}

// The order of the branches is the order of precedence: a clip overrides a glide, a glide
// overrides riding, and the orbit applies when none of them does.
void CameraFollow::LateUpdate() {
    const float dt = kiln::Time::deltaTime();
    if (camState == CameraState::Animation) {
        AnimStep(dt);
    } else if (Gliding()) {
        GlideStep(dt);
    } else if (camState == CameraState::Attach) {
        FollowMount();
    } else {
        // Counted down in the orbit branch alone, so a change of the field of view pauses during
        // clips, glides and riding and goes on afterwards.
        if (FovChangeTime > 0) {
            const float smoothDt = kiln::Time::smoothDeltaTime();
            SetCurFov(CurFov() + FovSpeed * smoothDt);
            FovChangeTime -= smoothDt;
        }
        if (_NeedUpdateFollow) SmoothStep(dt);
        // Runs even when the easing has settled, because the pivot itself may have moved.
        PlaceCamera();
    }
    if (uiFollow) uiFollow->DoUpdate();
}

// ---- riding a player or a rig ----

void CameraFollow::Mount(kiln::Transform* parent) {
    mount = kiln::Ref<kiln::Transform>(parent);
    if (!parent) return;
    const Quaternion inverse = glm::inverse(parent->rotation());
    mountPos = parent->InverseTransformPoint(transform().position());
    mountRot = inverse * transform().rotation();
}

void CameraFollow::FollowMount() {
    kiln::Transform* parent = mount.Raw();
    if (!parent) return;  // what the camera rode has gone: it stays where it last stood
    transform().SetPositionAndRotation(parent->TransformPoint(mountPos), parent->rotation() * mountRot);
}

// ---- zoom, record and restore ----

void CameraFollow::RecordCamInfo() {
    // An open record is left alone, so a run of zoom steps or a cut-scene after a zoom still
    // restores the view from before the first of them. Clearing isRecord opens the way for a new
    // one.
    if (isRecord) return;
    isRecord = true;
    beforeRot = transform().rotation();
    beforePos = transform().position();
    if (cameraCmp) {
        beforeFov = cameraCmp->fieldOfView;
        beforeFarPlane = cameraCmp->farClipPlane;
        beforeNearPlane = cameraCmp->nearClipPlane;
    }
    recordDistance = desiredDistance;
    recordSlantAngle = desiredSlantAngle;
    recordRotAngle = desiredRotAngle;
}

void CameraFollow::RestoreCamInfo(bool noUpdateNow) {
    isRecord = false;
    SetCurFov(beforeFov);
    SetFarClip(beforeFarPlane);
    SetNearClip(beforeNearPlane);
    // With noUpdateNow the position and rotation stay as they are, which lets ResumeCameraInfo
    // ease back instead of jumping.
    if (!noUpdateNow) {
        Unmount();
        // Detached before the pose is set, so that no parent shifts the camera afterwards.
        transform().SetParent(nullptr, true);
        transform().SetPositionAndRotation(beforePos, beforeRot);
    }
}

void CameraFollow::ResumeCameraInfo() {
    RestoreCamInfo(true);
    desiredDistance = recordDistance;
    desiredSlantAngle = recordSlantAngle;
    desiredRotAngle = recordRotAngle;
    SetUpdateFollow(true, true);
}

// Adds `delta` to a zoom fraction held in 0..1 and derives distance, slant and far plane from the
// sum, not from their current values, so repeated steps do not drift.
void CameraFollow::PushCamera(float delta) {
    if (!Finite(delta)) return;
    const float t = kiln::math::Clamp01(tmpSmoothScale + delta);
    // Stored before the threshold test, so small steps collect: three pushes of 0.002 reach 0.006
    // and then take effect.
    tmpSmoothScale = t;
    if (!(std::abs(t - curSmoothScale) > 0.005f)) return;
    RecordCamInfo();
    curSmoothScale = t;
    desiredDistance = DefaultDistanceMax + t * DistanceDelta;
    desiredSlantAngle = DefaultSlantAngleMax + SlantAngleDelta * t;
    SetUpdateFollow(true, true);
    SetFarClip(static_cast<float>(DefaultFarClip) + static_cast<float>(FarClipDistDelta) * t);
}

// Unlike PushCamera, `delta` here is the zoom fraction itself, not a step. The distance is based
// on recordDistance, so a record should have been taken first, for instance through
// GetDistanceRange.
void CameraFollow::SetCameraInfo(float rot, float slant, float delta) {
    if (!Finite(rot) || !Finite(slant) || !Finite(delta)) return;
    desiredRotAngle = rot;
    desiredSlantAngle = std::clamp(slant, minSlantAngle, maxSlantAngle);
    const float t = kiln::math::Clamp01(delta);
    tmpSmoothScale = t;
    if (std::abs(t - curSmoothScale) > 0.005f) {
        curSmoothScale = t;
        desiredDistance = recordDistance + t * DistanceDelta;
    }
    SetUpdateFollow(true, false);
    SetFarClip(static_cast<float>(DefaultFarClip) + static_cast<float>(FarClipDistDelta) * curSmoothScale);
}

void CameraFollow::ChangeFollowParams(float dist, float fov, float slant) {
    if (!Finite(dist) || !Finite(fov) || !Finite(slant)) return;
    desiredDistance = dist;
    BeginFovChange(fov, 0.3f);
    desiredSlantAngle = slant;
    curSmoothScale = dist / DefaultDistanceMax;
    SetUpdateFollow(true, true);
}

Vector3 CameraFollow::GetCameraInfo() {
    // Packs rotation, slant and placed distance into x, y and z. GetDistanceRange writes the same
    // static vector, so a result has to be copied before the other is called.
    camInfo = Vector3(curRotAngle, curSlantAngle, lastDistance);
    return camInfo;
}

Vector3 CameraFollow::GetDistanceRange() {
    // Asking for the range opens a record when there is none, which fixes the base distance for
    // later SetCameraInfo calls.
    RecordCamInfo();
    camInfo = Vector3(recordDistance, recordDistance + DistanceDelta, lastDistance);
    return camInfo;
}

// ---- targets, resets and map changes ----

void CameraFollow::ResetCamInfo() {
    // While a trigger zone is in control its field of view and clip planes stay in force.
    if (!cameraCmp || CameInfoCtrlByTrigger) return;
    SetCurFov(DefaultFov);
    SetNearClip(static_cast<float>(DefaultNearClip));
    SetFarClip(static_cast<float>(DefaultFarClip));
}

// Jumps to the defaults without easing, writing current and desired values together; whatever a
// trigger zone controls is skipped.
void CameraFollow::Reset() {
    if (!isSlantCtrlByTrigger) desiredSlantAngle = curSlantAngle = DefaultSlantAngleMax;
    if (!isDistCtrlByTrigger) {
        distance = desiredDistance = lastDistance = DefaultDistanceMax;
        // The distance jumped without passing through SmoothStep, so the near effects have to be
        // checked here.
        FarTest();
    }
    if (!isRotCtrlByTrigger) desiredRotAngle = curRotAngle = static_cast<float>(DefaultRotationAngle);
    if (!isClipCtrlByTrigger) SetFarClip(static_cast<float>(DefaultFarClip));
    PlaceCamera();
    ResetCamInfo();
}

void CameraFollow::InitWithPlayer(kiln::Transform* player, bool isMount) {
    cameraPivot = kiln::Ref<kiln::Transform>(player);
    SetEnabled(true);
    // During a clip or a glide just the pivot changes; the cut-scene keeps the camera, and the
    // orbit uses the new pivot when it ends.
    if (camState != CameraState::Animation && !Gliding()) {
        camState = CameraState::Normal;
        Reset();
        Unmount();
        transform().SetParent(nullptr, true);
        // Kept across scene loads as one of the game's long-lived objects, so that the clearing before a
        // restart takes it: the game scene brings its camera again, and cameras would pile up otherwise.
        if (sceno().sceneHandle() != kiln::Scenes::KeptSceneHandle()) res::ResMgr::DontDestroyOnLoad(sceno());
        PlaceCamera();
    }
    if (!bokehFocus) bokehFocus = cameraPivot;
    // For a mount the existing focus object is kept, otherwise the focus moves to the new pivot.
    if (!isMount) {
        if (_bokeh) _bokeh->focalTransform = cameraPivot;
        bokehFocus = cameraPivot;
    }
}

void CameraFollow::AttachPlayer(kiln::Transform* player) {
    camState = CameraState::Attach;
    if (!player) return;
    // Moved onto the player before mounting, so the recorded offset is zero and the camera rides
    // exactly at the player's pose.
    transform().SetPositionAndRotation(player->position(), player->rotation());
    Mount(player);
}

void CameraFollow::AttachUIFollow(UIFollowMgr* ui) {
    uiFollow = kiln::Ref<UIFollowMgr>(ui);
    if (ui) ui->SetEnabled(false);
}

void CameraFollow::OnSceneReady(bool entering) {
    isRecord = false;
    // enteringScene is set by OnLeaveCave. While `entering` is true it stays set, so the next
    // ready call resets the camera again.
    if (enteringScene > 0) Reset();
    if (!entering) enteringScene = 0;
}

void CameraFollow::OnLeaveCave(bool is_same_cave) {
    addons::CameraShake::CancelShake();
    // A non-zero id marks a play in progress. It is wound up much as in EndAnim, but without the
    // end event.
    if (camObjInstID != 0) {
        if (camAnimator) camAnimator->Stop();
        RestoreCamInfo(false);
        PutActorBack();
        lookTarget = nullptr;
        camObjInstID = 0;
        camAnimState = nullptr;
        camState = CameraState::Normal;
        ForgetPlay();
    }
    isRecord = false;
    enteringScene = 1;
    // Within the same cave the zone flags survive, so the Reset in OnSceneReady leaves the zone's
    // framing in place.
    if (!is_same_cave)
        CameInfoCtrlByTrigger = isDistCtrlByTrigger = isSlantCtrlByTrigger = isRotCtrlByTrigger =
            isClipCtrlByTrigger = false;
    SetEnabled(false);
}

// ---- zones ----

void CameraFollow::OnEnterFollowInfoTrigger(std::int32_t, kiln::Sceno*, const CameraFollowInfo& info) {
    // The first zone snaps the view to its values; a zone entered while another is in control
    // eases toward them. Values outside the ranges tested below leave that setting as it was, so a
    // distance of 0 changes nothing while 30 is taken.
    const bool wasCtrl = CameInfoCtrlByTrigger;
    if (cameraCmp && info.farClipPlane > 50) {
        SetFarClip(static_cast<float>(info.farClipPlane));
        isClipCtrlByTrigger = true;
    }
    if (info.distance >= 16 && info.distance <= 79) {
        desiredDistance = static_cast<float>(info.distance);
        if (!wasCtrl) distance = lastDistance = desiredDistance;
        FarTest();
        isDistCtrlByTrigger = true;
    }
    if (info.fov >= 31 && info.fov <= 74) SetCurFov(static_cast<float>(info.fov));
    if (info.slantAngle >= 1 && info.slantAngle <= 180) {
        if (!wasCtrl) curSlantAngle = static_cast<float>(info.slantAngle);
        desiredSlantAngle = static_cast<float>(info.slantAngle);
        isSlantCtrlByTrigger = true;
    }
    // 0 counts as unset and becomes 180; a zone that wants a rotation of zero can use 360.
    const float rot = info.rotAngle == 0 ? 180.0f : static_cast<float>(info.rotAngle);
    if (!wasCtrl) {
        curRotAngle = rot;
    } else {
        // Brings the angle back into 0..360 after turns past either end: -30.7 becomes -30, then
        // 330.
        curRotAngle = std::trunc(curRotAngle);
        while (curRotAngle < 0) curRotAngle += 360;
        while (curRotAngle > 360) curRotAngle -= 360;
    }
    desiredRotAngle = rot;
    isRotCtrlByTrigger = true;
    SetUpdateFollow(wasCtrl, true);
    CameInfoCtrlByTrigger = true;
    _UpdateSpeedLimit = true;
}

// ---- cut-scenes ----

void CameraFollow::LookTarget(kiln::Transform*, float) {
    // Refreshes the pose that RestoreCamInfo returns to; the target and time are not used here, as
    // GlideStep does the moving.
    beforeRot = transform().rotation();
    beforePos = transform().position();
    camState = CameraState::LookAt;
}

// Looks up the rig's parts by name. Missing ones leave empty references here, and BeginClip
// reports a missing root or player.
void CameraFollow::BeginPlace(kiln::Sceno& animTamplet) {
    camObjInstID = animTamplet.GetInstanceID();
    kiln::Transform* root = animTamplet.transform().Find("CamRoot");
    camRoot = kiln::Ref<kiln::Transform>(root);
    camAnimator = kiln::Ref<kiln::Animation>(root ? root->Owner()->GetComponent<kiln::Animation>() : nullptr);
    // Holding the last pose keeps the finished clip readable, so AnimStep can see its time pass
    // the end.
    if (camAnimator) camAnimator->wrapMode = kiln::WrapMode::ClampForever;
    actorParent = kiln::Ref<kiln::Transform>(root ? root->Find("CamActor") : nullptr);
}

void CameraFollow::LookFrom(kiln::Sceno* target, float offset) {
    if (!target) return;
    lookTarget = kiln::Ref<kiln::Transform>(&target->transform());
    lookOffset = Vector3(0, Finite(offset) ? offset : 0, 0);
}

// True means a glide has begun and GlideStep will start the clip, so the caller must not. False
// covers both an immediate jump to the start pose and a rig without one; the caller then starts
// the clip itself.
bool CameraFollow::ToStartPose(kiln::Sceno& animTamplet, float smoothTime) {
    kiln::Transform* start = animTamplet.transform().Find("CamIC");
    if (!start) return false;
    if (smoothTime > 0 && Finite(smoothTime)) {
        LookTarget(start, smoothTime);
        glideTo = kiln::Ref<kiln::Transform>(start);
        glideTime = glideLeft = smoothTime;
        glideFromPos = transform().position();
        glideFromRot = transform().rotation();
        return true;
    }
    transform().SetPositionAndRotation(start->position(), start->rotation());
    return false;
}

void CameraFollow::PlayAnim(kiln::Sceno* target, kiln::Sceno* animTamplet, const std::string& clipPath,
                            kiln::Sceno* look, float offset, float smoothTime) {
    // Checked before anything is recorded or moved, so a refused call leaves the camera and the
    // actor untouched.
    if (!target || !animTamplet) throw std::invalid_argument("PlayAnim needs a target and a camera template");
    RecordCamInfo();
    kiln::Transform& who = target->transform();
    actor = kiln::Ref<kiln::Transform>(&who);
    // The parent and local pose are kept for PutActorBack, since the clip may move the actor.
    actorInitParent = kiln::Ref<kiln::Transform>(who.parent());
    actorInitPos = who.localPosition();
    actorInitRot = who.localRotation();
    actorInitScale = who.localScale();
    kiln::Transform& rig = animTamplet->transform();
    // Parenting, zeroing the local pose and detaching with the world pose kept puts the rig
    // exactly on the target without leaving it a child that would move along.
    rig.SetParent(&who, false);
    rig.SetLocalPosition(Vector3(0));
    rig.SetLocalRotation(Quaternion(1, 0, 0, 0));
    rig.SetParent(nullptr, true);
    BeginPlace(*animTamplet);
    animTarget = kiln::Ref<kiln::Sceno>(target);
    LookFrom(look, offset);
    // Stored before the start pose is tried, because with a glide BeginClip runs some frames later
    // and takes the path from here.
    pendingClip = clipPath;
    if (ToStartPose(*animTamplet, smoothTime)) return;
    BeginClip();
}

void CameraFollow::PlayAnimWithPos(float x, float y, float z, float rot, kiln::Sceno* animTamplet,
                                   const std::string& clipPath, kiln::Sceno* look, float offset,
                                   float smoothTime, bool heimu) {
    if (!animTamplet) throw std::invalid_argument("PlayAnimWithPos needs a camera template");
    if (!Finite(x) || !Finite(y) || !Finite(z) || !Finite(rot))
        throw std::invalid_argument("PlayAnimWithPos needs a position and a rotation that are numbers");
    RecordCamInfo();
    kiln::Transform& rig = animTamplet->transform();
    rig.SetLocalPosition(Vector3(x, y, z));
    rig.SetLocalRotation(kiln::math::Euler(Vector3(0, rot, 0)));
    rig.SetParent(nullptr, true);
    BeginPlace(*animTamplet);
    // A curtain loaded for an earlier play is used again; if loading fails, the play goes on
    // without one.
    if (heimu && !heimuObj) {
        if (kiln::Ref<kiln::Sceno> curtain = res::ResMgr::GetSceno("Camera/heimu", true)) {
            curtain->SetName("heimu");
            heimuObj = kiln::Ref<kiln::Transform>(&curtain->transform());
        }
    }
    hasHeimu = heimu;
    LookFrom(look, offset);
    pendingClip = clipPath;
    if (ToStartPose(*animTamplet, smoothTime)) return;
    BeginClip();
}

// Mounts the camera on the rig's root and starts the clip. Failures are thrown: GlideStep catches
// them, while a direct start passes them to the caller of PlayAnim or PlayAnimWithPos. The state
// becomes Animation last, so a failed start does not enter it.
void CameraFollow::BeginClip() {
    glideTo = nullptr;
    const std::string clipPath = std::move(pendingClip);
    pendingClip.clear();
    kiln::Transform* root = camRoot.Raw();
    if (!root) throw std::runtime_error("the camera template has no \"CamRoot\"");
    // Taken at the camera's present pose, normally the start pose, so that offset from the root
    // holds throughout the clip.
    Mount(root);
    if (hasHeimu && heimuObj) {
        heimuObj->SetParent(&transform(), false);
        heimuObj->SetLocalPosition(Vector3(0));
        heimuObj->SetLocalRotation(Quaternion(1, 0, 0, 0));
        hasHeimu = false;
    }
    if (!camAnimator) throw std::runtime_error("the camera template's \"CamRoot\" has no animation player");
    camAnimator->Stop();
    kiln::Ref<kiln::AnimationClip> clip = res::ResMgr::GetAnimClip(clipPath);
    if (!clip) throw std::runtime_error("no animation clip at \"" + clipPath + "\"");
    const std::string& name = clip->Name();
    if (!camAnimator->State(name)) camAnimator->AddClip(*clip, name);
    camAnimator->Play(name, kiln::PlayMode::StopAll);
    camAnimState = kiln::Ref<kiln::AnimationState>(camAnimator->State(name));
    curCamAnimTime = 0;
    camState = CameraState::Animation;
}

void CameraFollow::GlideStep(float dt) {
    kiln::Transform* start = glideTo.Raw();
    if (!start) {  // the rig went before its clip could start
        EndAnim(true);
        return;
    }
    glideLeft -= dt;
    // With glideTime 2 and 0.5 s left, t is 0.75 and the eased value about 0.84. The small
    // threshold forces t to 1 in the last frame, so the glide ends exactly on the start pose.
    const float t = glideLeft > 1e-4f ? kiln::math::Clamp01(1 - glideLeft / glideTime) : 1;
    const float eased = t * t * (3 - 2 * t);
    // The start pose is read afresh each frame, so a rig that moves during the glide is still met.
    transform().SetPositionAndRotation(glm::mix(glideFromPos, start->position(), eased),
                                       glm::slerp(glideFromRot, start->rotation(), eased));
    if (glideLeft > 1e-4f) return;
    try {
        BeginClip();
    } catch (const std::exception& error) {
        Log::LineError(std::string("[CameraFollow.PlayAnim]:") + error.what());
        // The end event still goes out, so a listener waiting for the cut-scene is not left
        // hanging by a clip that could not start.
        EndAnim(true);
    }
}

void CameraFollow::AnimStep(float dt) {
    curCamAnimTime += dt;
    FollowMount();
    // A state outlives its player while held: a rig destroyed under the camera ends the play here.
    kiln::AnimationState* state = camAnimator ? camAnimState.Raw() : nullptr;
    bool ended = false;
    if (!state) {
        Log::KilnLine("[CameraFollow.PlayAnim]:curAnimState is null");
        // Either clock can end the play: the clip's own progress past 99%, or the time counted
        // here within 0.01 s of its length.
        ended = true;
    } else if (state->normalizedTime() > 0.99f || state->length() - curCamAnimTime < 0.01f) {
        ended = true;
    }
    if (ended) {
        EndAnim(true);
        return;
    }
    // The actor takes over the marker's position but keeps its own rotation.
    if (kiln::Transform* marker = actorParent.Raw())
        if (kiln::Transform* who = actor.Raw()) who->SetPosition(marker->position());
    // Comes after FollowMount and replaces the rotation the rig gave, while keeping its position.
    if (kiln::Transform* look = lookTarget.Raw()) transform().LookAt(look->position() + lookOffset);
}

void CameraFollow::PutActorBack() {
    kiln::Sceno* target = animTarget.Raw();
    if (!target) return;
    kiln::Transform& who = target->transform();
    // The parent goes back first, because the saved position, rotation and scale are relative to
    // it.
    who.SetParent(actorInitParent.Raw(), false);
    who.SetLocalPosition(actorInitPos);
    who.SetLocalRotation(actorInitRot);
    who.SetLocalScale(actorInitScale);
}

void CameraFollow::ForgetPlay() {
    // An ended play forgets its rig and actor, so that a later play cannot move or restore them.
    actor = nullptr;
    animTarget = nullptr;
    actorParent = nullptr;
    camRoot = nullptr;
    glideTo = nullptr;
    pendingClip.clear();
}

void CameraFollow::EndAnim(bool withEvent) {
    // A cleared id makes a second call skip this part, so the view is not restored twice and the
    // event is not repeated.
    if (camObjInstID != 0) {
        RestoreCamInfo(false);
        PutActorBack();
        lookTarget = nullptr;
        // Must come before the id is cleared, as listeners get the id of the play that ended.
        if (withEvent) EventCenter::AddAnimEndEvent(camObjInstID);
        if (camAnimator) camAnimator->Stop();
        camObjInstID = 0;
        camAnimState = nullptr;
        camState = CameraState::Normal;
        curCamAnimTime = 0;
        SetUpdateFollow(true, true);
        ForgetPlay();
    }
    // Outside the check above, so the curtain is taken off the camera even when no play was
    // active. Once detached, its local zero pose is the world origin.
    if (kiln::Transform* curtain = heimuObj.Raw()) {
        curtain->SetParent(nullptr, true);
        curtain->SetLocalPosition(Vector3(0));
        curtain->SetLocalRotation(Quaternion(1, 0, 0, 0));
    }
    Log::KilnLine(EndLine);
}

// Registers each component with its base class; the sensor base is listed ahead of
// CameraFollowTrigger, which derives from it.
void RegisterCameraTypes() {
    using kiln::ScriptComponent;
    using kiln::Types;
    Types::Register<CameraFollow, ScriptComponent>();
    Types::Register<CharacterControllerSensor, ScriptComponent>();
    Types::Register<CharacterControllerSensorProxy, ScriptComponent>();
    Types::Register<CameraFollowTrigger, CharacterControllerSensor>();
    Types::Register<CameraCaptureCtrl, kiln::ImageEffect>();
    Types::Register<CameraShakePlugin, ScriptComponent>();
    Types::Register<CameraAccelerate, ScriptComponent>();
    Types::Register<SceneCamRenderScaler, ScriptComponent>();
    Types::Register<SceneCameraBliter, kiln::ImageEffect>();
    Types::Register<SceneCameraBlockRect, ScriptComponent>();
    Types::Register<PVECameraFollow, ScriptComponent>();
}

}  // namespace hbr
