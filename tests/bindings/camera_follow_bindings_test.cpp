// The follow camera's script table over a real VM: zoom and orbit driven by a script, the three plain
// numbers of GetCameraInfo, a cut-scene whose end a script drains from the animation-end queue, and the
// cameras reached through KilnEngine.Camera.

#include <memory>

#include <gtest/gtest.h>

#include "addons/register_types.h"
#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "scene/camera/camera_follow.h"
#include "scene/register_types.h"
#include "script_fixture.h"
#include "services/events/event_center.h"

namespace hbr::test {
namespace {

class CameraFollowBindings : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterAnimationTypes();
        kiln::RegisterPhysicsTypes();
        addons::RegisterTypes();
        RegisterResTypes();
        RegisterSceneTypes();
        res::ResMgr::Init();
        bindings::BindKiln(L);
        bindings::Lua_hbr_CameraFollow::reg(L);
        bindings::Lua_hbr_CameraCaptureCtrl::reg(L);
        kiln::Time::SetFixedFrameTime(0.1f);
        EventCenter::Clear();
    }
};

TEST_F(CameraFollowBindings, AScriptZoomsReadsThreeNumbersAndHearsTheEndOfACutScene) {
    EXPECT_EQ(Run("return hbr.CameraFollow.Instance, KilnEngine.Camera.capture"), "nil nil");
    auto* player = new kiln::Sceno("player");
    auto* object = new kiln::Sceno("Main Camera");
    auto* camera = object->AddComponent<kiln::Camera>();
    auto* follow = object->AddComponent<CameraFollow>();
    follow->cameraPivot = kiln::Ref<kiln::Transform>(&player->transform());
    Global("player", player);
    Frames(1);
    EXPECT_EQ(Run("local cf = hbr.CameraFollow.Instance cf:InitWithPlayer(player, false) "
                  "return cf.cameraPivot == player, KilnEngine.Camera.capture.fieldOfView"),
              "true 45.0");
    (void)camera;

    // Zoom to the near end: the pose is recorded, and the range is the recorded distance less 18.
    EXPECT_EQ(Run("local cf = hbr.CameraFollow.Instance cf:PushCamera(0.125) "
                  "local near, far, last = cf:GetDistanceRange() return cf.isRecord, near, far, last"),
              "true 25.0 7.0 25.0");
    Frames(60);
    EXPECT_EQ(
        Run("local r, s, d = hbr.CameraFollow.Instance:GetCameraInfo() "
            "return r, math.floor(s + 0.5), math.floor(d + 0.5), hbr.CameraFollow.Instance:IsNeedHMod()"),
        "180.0 18 7 false")
        << "no depth of field on this camera";

    // A cut-scene: the script finds the rig's id in the animation-end queue once.
    auto clip = kiln::AnimationClip::FromJson(
        R"({"name": "pan", "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 5]]}]})",
        "pan.anim.json");
    res::ResMgr::GetLoader()->AddAssetRef("camera/pan");
    res::ResMgr::GetLoader()->OnAssetLoaded("camera/pan", clip);
    auto* rig = new kiln::Sceno("cutscene");
    auto* camRoot = new kiln::Sceno("CamRoot");
    camRoot->transform().SetParent(&rig->transform(), false);
    camRoot->AddComponent<kiln::Animation>()->playAutomatically = false;
    Global("rig", rig);
    EXPECT_EQ(Run("hbr.CameraFollow.Instance:PlayAnim(player, rig, 'camera/pan', nil, 0, 0)"), "nil");
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::Animation);
    Frames(12);
    Run("t = {}");
    EXPECT_EQ(Run("local n = hbr.EventCenter.GetAnimEnd(t) return n, t[1] == rig:GetInstanceID()"), "1 true");
    EXPECT_EQ(Run("return hbr.EventCenter.GetAnimEnd(t)"), "nil");

    // A clip that cannot be loaded is reported and leaves the play to be stopped.
    EXPECT_EQ(Run("hbr.CameraFollow.Instance:PlayAnim(player, rig, 'camera/none', nil, 0, 0)"), "nil");
    EXPECT_EQ(follow->camObjInstID, rig->GetInstanceID());
    EXPECT_EQ(Run("hbr.CameraFollow.Instance:StopAnim() return hbr.CameraFollow.Instance.isRecord"), "false");
    EXPECT_EQ(Run("return hbr.CameraFollow()"), "nil");
    EXPECT_GE(Logged("Can't new this object"), 1);
}

TEST_F(CameraFollowBindings, CaptureMembersReachTheFollowCameraAndTheBlurCamera) {
    EXPECT_EQ(Run("return hbr.CameraCaptureCtrl.Instance, KilnEngine.Camera.scene_capture"), "nil nil");
    auto* object = new kiln::Sceno("Main Camera");
    object->AddComponent<kiln::Camera>();
    object->AddComponent<CameraFollow>();
    kiln::Application::SetPersistentDataPath("/data/game");
    Frames(1);
    // The follow camera made the blur camera when it started.
    EXPECT_EQ(Run("local c = hbr.CameraCaptureCtrl.Instance "
                  "return c == KilnEngine.Camera.scene_capture, c.DownSampleNum, c.BlurSpreadSize, "
                  "c.BlurIterations, c.doBlur, c.blurNotSupport, c.captureTarget"),
              "true 1 1.5 1 0 false nil");
    EXPECT_EQ(Run("local c = hbr.CameraCaptureCtrl.Instance c.DownSampleNum = 2 c.BlurIterations = 0 "
                  "return c.DownSampleNum, c.BlurIterations"),
              "2 0");
    // Nothing captured yet: no textures, nothing saved or shared.
    EXPECT_EQ(
        Run("local cf = hbr.CameraFollow.Instance "
            "return cf.capRt, cf.uiRt, cf.captureCam, cf:GetPath('shots/a.jpg'), "
            "cf:SaveCapturedFrame('a.jpg'), cf:ShareCapturedFrame('a.jpg', 't.jpg', 0.5, 0, 0, 0, 0) == ''"),
        "nil nil nil /data/game/shots/a.jpg false true");
    // Without the blur material the blur says no.
    EXPECT_EQ(Run("return hbr.CameraCaptureCtrl.Instance:TriggerLoadMtl()"), "false");
}

TEST_F(CameraFollowBindings, AZoneEnteredFromAScriptFramesThePlayerAndANilZoneIsRefused) {
    auto* player = new kiln::Sceno("player");
    auto* object = new kiln::Sceno("Main Camera");
    object->AddComponent<kiln::Camera>();
    auto* follow = object->AddComponent<CameraFollow>();
    follow->cameraPivot = kiln::Ref<kiln::Transform>(&player->transform());
    Global("player", player);
    Frames(1);
    // No script table makes zone records; the zones hand theirs over. This one stands for such a hand-over.
    bindings::Type<CameraFollowInfo>(L, "test.CameraFollowInfo").Finish();
    auto zone = std::make_shared<CameraFollowInfo>();
    zone->distance = 30;
    zone->slantAngle = 60;
    bindings::Value<std::shared_ptr<CameraFollowInfo>>::Push(L, zone);
    lua_setglobal(L, "zone");

    EXPECT_EQ(Run("local cf = hbr.CameraFollow.Instance cf:OnEnterFollowInfoTrigger(7, player, zone) "
                  "return cf.desiredDistance, cf.desiredSlantAngle"),
              "30.0 60.0");
    EXPECT_TRUE(follow->isDistCtrlByTrigger);
    EXPECT_TRUE(follow->isSlantCtrlByTrigger);

    follow->desiredDistance = 20;
    EXPECT_EQ(Run("local cf = hbr.CameraFollow.Instance cf:OnEnterFollowInfoTrigger(7, player, nil) "
                  "return cf.desiredDistance"),
              "20.0");
    EXPECT_EQ(Logged("OnEnterFollowInfoTrigger needs the zone's CameraFollowInfo at 4"), 1);
}

}  // namespace
}  // namespace hbr::test
