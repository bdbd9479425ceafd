#pragma once
// The game's third-person camera: one component on the main camera object. It orbits the followed object
// (the pivot) at a slant (pitch), a rotation (yaw) and a distance, smooths every change with a critically
// damped spring, zooms along a fixed mapping, switches between a near view (depth of field on) and a far
// view (depth of field off, x-ray on the pivot character), animates the field of view, and once it has
// placed the camera runs the frame of the UI followers.
//
// Camera zones override its values while the player stands in them; for a cut-scene it hands itself to
// an animated rig and puts everything back when the clip has run out, telling the scripts through the
// animation-end queue.
//
// The camera never becomes the child of an object it does not own: while it rides a player or a rig it
// copies their pose after the frame's updates, so that a player or rig destroyed under it leaves the
// camera alive and where it last stood. Main thread only; a frame allocates nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "addons/bokeh/bokeh_effect.h"
#include "kiln/anim/animation.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/texture.h"
#include "scene/camera/camera_follow_trigger.h"
#include "ui/follow/ui_follow_mgr.h"

namespace hbr {

class CameraFollow : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<CameraFollow>& type);

    enum class CameraState : std::int32_t { Normal = 0, LookAt = 1, Animation = 2, Restore = 3, Attach = 4 };

    static constexpr float DefaultSlantAngleMax = 40.0f;
    static constexpr float DefaultDistanceMax = 25.0f;
    static constexpr float AboutHalfMaxDistance = 17.5f;
    static constexpr float SlantAngleDelta = -22.0f;
    static constexpr std::int32_t DefaultRotationAngle = 180;
    static constexpr std::int32_t DefaultNearClip = 1;
    static constexpr std::int32_t DefaultFarClip = 500;
    static constexpr std::int32_t FarClipDistDelta = 400;
    static constexpr float DefaultFov = 45.0f;

    /// The live component: set when it wakes, cleared when it is destroyed.
    static CameraFollow* Instance;
    /// The last vector returned by GetCameraInfo or GetDistanceRange.
    static kiln::Vector3 camInfo;

    // ---- target and orbit ----
    kiln::Ref<kiln::Transform> cameraPivot;
    kiln::Ref<kiln::Transform> bokehFocus;
    float distance = 0;
    kiln::Vector3 desiredPosition{0};
    float desiredDistance = 0;
    float lastDistance = 0;
    float desiredRotAngle = 0;
    float curRotAngle = 0;
    float mouseXVel = 0;
    float desiredSlantAngle = 0;
    float curSlantAngle = 40;
    float mouseYVel = 0;
    float distanceVel = 0;

    // ---- tuning ----
    float maxSlantAngle = 80;
    float minSlantAngle = 15;
    float angleSmoothScale = 0.08f;  ///< Smooth time of both angles, seconds.
    float camDistanceSpeed = 0.7f;   ///< Times 0.7: the distance's smooth time.
    float maxRotSpeed = 40;
    float smoothSpdScale = 1;
    float followRotSpeed = 40;

    // ---- zoom: scale 0 is far, 1 near ----
    float DistanceDelta = -18;
    float curSmoothScale = 0.875f;
    float tmpSmoothScale = 0.875f;
    kiln::Vector3 DefaultPovOffset{0, 1.8f, 0};  ///< The look-at point above the pivot.

    // ---- the pose before a cut-scene or zoom ----
    bool isRecord = false;
    float recordDistance = 0;
    float recordSlantAngle = 0;
    float recordRotAngle = 0;
    kiln::Quaternion beforeRot{1, 0, 0, 0};
    kiln::Vector3 beforePos{0};
    float beforeFov = 0;
    float beforeFarPlane = 150;
    float beforeNearPlane = 1;

    // ---- switches ----
    bool switchBokeh = true;  ///< The near view may turn the depth of field on.
    bool CameInfoCtrlByTrigger = false;
    bool isDistCtrlByTrigger = false;
    bool isSlantCtrlByTrigger = false;
    bool isRotCtrlByTrigger = false;
    bool isClipCtrlByTrigger = false;
    bool _NeedUpdateFollow = false;
    bool _UpdateSpeedLimit = false;

    // ---- components ----
    kiln::Ref<kiln::Camera> cameraCmp;
    kiln::Ref<kiln::Camera> bltCameraCmp;
    kiln::Ref<addons::BokehEffect> _bokeh;
    kiln::Ref<UIFollowMgr> uiFollow;

    // ---- field of view ----
    float FovChangeTime = 0;
    float FovSpeed = 0;
    float TargetFov = 30;
    bool isChangingFov = false;

    CameraState camState = CameraState::Normal;
    std::int32_t enteringScene = 1;

    // ---- cut-scene ----
    kiln::Ref<kiln::Animation> camAnimator;
    kiln::Ref<kiln::AnimationState> camAnimState;
    float curCamAnimTime = 0;
    bool hasHeimu = false;
    kiln::Ref<kiln::Transform> heimuObj;
    kiln::Ref<kiln::Sceno> animTarget;
    kiln::Vector3 actorInitPos{0};
    kiln::Quaternion actorInitRot{1, 0, 0, 0};
    kiln::Vector3 actorInitScale{1};
    kiln::Ref<kiln::Transform> actorInitParent;
    kiln::Ref<kiln::Transform> lookTarget;
    kiln::Vector3 lookOffset{0};
    std::int32_t camObjInstID = 0;
    kiln::Ref<kiln::Transform> actor;
    kiln::Ref<kiln::Transform> actorParent;

    float CurFov() const;
    void SetCurFov(float fov);

    // ---- script operations ----
    void InitWithPlayer(kiln::Transform* player, bool isMount);
    void AttachPlayer(kiln::Transform* player);
    void AttachUIFollow(UIFollowMgr* ui);
    void PushCamera(float delta);
    void SetCameraInfo(float rot, float slant, float delta);
    void ChangeFollowParams(float dist, float fov, float slant);
    /// (curRotAngle, curSlantAngle, lastDistance).
    kiln::Vector3 GetCameraInfo();
    /// (recordDistance, recordDistance + DistanceDelta, lastDistance), the pose recorded first.
    kiln::Vector3 GetDistanceRange();
    void BeingFovAdd(std::int32_t AddFov, float changeTime);
    void BeginFovChange(float targetFov, float changeTime);
    void ResumeSceneFov() {}
    /// Whether the depth of field is on (the near view).
    bool IsNeedHMod() const;
    void ResumeCameraInfo();
    void RestoreCamInfo(bool noUpdateNow);
    void OnSceneReady(bool entering);
    void OnLeaveCave(bool is_same_cave);

    // ---- zones ----
    void OnEnterFollowInfoTrigger(std::int32_t triggerID, kiln::Sceno* host, const CameraFollowInfo& info);
    void OnExitFollowInfoTrigger(std::int32_t /*triggerID*/, kiln::Sceno* /*host*/) {}

    // ---- cut-scenes ----
    /// Plays `clipPath` on the rig `animTamplet` placed at `target`, which rides along with the rig's
    /// "CamActor". Throws when the rig has no player or the clip cannot be loaded; the steps before stay
    /// done, so StopAnim puts things back.
    void PlayAnim(kiln::Sceno* target, kiln::Sceno* animTamplet, const std::string& clipPath,
                  kiln::Sceno* lookTarget, float lookOffset, float smoothTime);
    void PlayAnimWithPos(float x, float y, float z, float rot, kiln::Sceno* animTamplet,
                         const std::string& clipPath, kiln::Sceno* lookTarget, float lookOffset,
                         float smoothTime, bool heimu);
    /// Ends the play without the end event.
    void StopAnim() { EndAnim(false); }
    void LookTarget(kiln::Transform* refAnchor, float smoothTime);

    /// Whether the camera rides a player or a rig.
    bool IsMounted() const { return static_cast<bool>(mount); }

    // ---- frame capture ----
    // Two screen-sized textures, made on first use and kept: the scene (`capRt`, 16-bit colour but on
    // "pc") and the UI (`uiRt`), which is what pictures are saved and shared from. Each capture posts
    // "CaptureDone" on the camera queue.
    kiln::Ref<kiln::RenderTexture> capRt;
    kiln::Ref<kiln::RenderTexture> uiRt;
    kiln::Ref<kiln::Sceno> captureCam;  ///< "capture_cam", inactive between captures.
    kiln::Ref<kiln::Sceno> blurCam;     ///< "blur_cam", the blurred capture's camera.

    /// Renders the scene through "capture_cam", posed and set as this camera, into `capRt`.
    void CaptureFrame();
    /// Renders this camera itself into `capRt`.
    void CaptureFrameMain();
    /// Renders the UI camera into `uiRt`.
    void CaptureFrameUI();
    /// Gives `capRt` as "_CamCapture" to the shared material of every active renderer in `go`'s tree.
    void ApplyCapturedFrame(kiln::Sceno* go);
    /// Shows `capRt` on `go`'s raw image, or else through its image's material; false without `capRt`.
    bool ApplyCapturedFrameToUi(kiln::Sceno* go);
    /// The same with `uiRt`.
    bool ApplyCapturedFrameUIToUi(kiln::Sceno* go);
    /// Writes all of `uiRt` as JPEG at GetPath(shortPath) and hands it to the gallery; false without
    /// `uiRt`. Throws when the file cannot be written.
    bool SaveCapturedFrame(const std::string& shortPath);
    /// Writes the rectangle (x, y, w, h) of `uiRt` (pixels from its bottom-left corner; all of it when
    /// w or h is 0) as JPEG at GetPath(shortPath), and with a `thumb` path a copy scaled by
    /// `thumbScale` there too. Returns the path, or "path;thumbnail path"; empty without `uiRt`. A
    /// rectangle outside the capture or a thumbnail of no size throws before anything is written.
    std::string ShareCapturedFrame(const std::string& shortPath, const std::string& thumb, float thumbScale,
                                   float x, float y, std::int32_t w, std::int32_t h);
    /// The persistent data folder joined with `shortPath`.
    static std::string GetPath(const std::string& shortPath);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    kiln::Vector3 LookAtPoint() const;
    kiln::Vector3 PlacePoint(float slant, float rot, float dist) const;
    void PlaceCamera();
    void SmoothStep(float dt);
    void NearFarCheck();
    void FarTest();
    void SetUpdateFollow(bool follow, bool speedLimit);
    void RecordCamInfo();
    void Reset();
    void ResetCamInfo();
    void SetFarClip(float value);
    void SetNearClip(float value);
    kiln::Transform* PivotEffectsOwner() const;

    kiln::Camera& FollowCamera();
    /// "capture_cam", made on first use, with this camera's settings and pose, active.
    kiln::Camera& PoseCaptureCamera();
    /// Makes the texture on first use; a made one is reused (every capture draws all of it).
    static kiln::RenderTexture& ScreenTexture(kiln::Ref<kiln::RenderTexture>& texture,
                                              kiln::RenderTextureFormat format);
    void ReleaseCaptures();

    void Mount(kiln::Transform* parent);
    void Unmount() { mount = nullptr; }
    void FollowMount();

    void BeginPlace(kiln::Sceno& animTamplet);
    void LookFrom(kiln::Sceno* lookTarget, float lookOffset);
    /// Whether the rig's "CamIC" takes the camera; starts the glide there when `smoothTime` > 0.
    bool ToStartPose(kiln::Sceno& animTamplet, float smoothTime);
    void BeginClip();
    void AnimStep(float dt);
    void GlideStep(float dt);
    void EndAnim(bool withEvent);
    void PutActorBack();
    void ForgetPlay();
    /// A play waits for the camera to reach the rig's start pose.
    bool Gliding() const { return camObjInstID != 0 && !pendingClip.empty(); }

    // The pose of the camera relative to what it rides, kept while it does.
    kiln::Ref<kiln::Transform> mount;
    kiln::Vector3 mountPos{0};
    kiln::Quaternion mountRot{1, 0, 0, 0};

    // A pending clip: the camera glides to the rig's "CamIC" first.
    kiln::Ref<kiln::Transform> glideTo;
    std::string pendingClip;
    float glideTime = 0;
    float glideLeft = 0;
    kiln::Vector3 glideFromPos{0};
    kiln::Quaternion glideFromRot{1, 0, 0, 0};
    kiln::Ref<kiln::Transform> camRoot;

    bool zonesSubscribed = false;
};

void RegisterCameraTypes();

}  // namespace hbr
