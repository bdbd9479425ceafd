// The follow camera over real frames of 0.1 s: placement, orbit and zoom smoothing against values worked
// out by hand, the near and far views, field-of-view changes, resets around map changes, camera zones
// entered by a walking character controller, and cut-scenes that play real clips, including rigs, actors
// and pivots destroyed under the camera.

#include "scene/camera/camera_follow.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "addons/bokeh/bokeh_effect.h"
#include "addons/shake/camera_shake.h"
#include "allocation_counter.h"
#include "kiln/core/scene.h"
#include "kiln/render/camera.h"
#include "kiln/ui/register_types.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "scene/effects/img_effect.h"
#include "scene_fixture.h"
#include "ui/follow/ui_follow_mgr.h"
#include "ui/register_types.h"

namespace hbr::test {
namespace {

using kiln::Vector3;

constexpr float Deg = kiln::math::Deg2Rad;

/// Where the camera stands for slant s, yaw r and distance d around a pivot at the origin.
Vector3 Orbit(float s, float r, float d) {
    // The orbit is centred 1.8 above the pivot. For slant 40, yaw 180 and distance 25 this gives x
    // 0, y 1.8 + 16.07 = 17.87 and z 19.15, so at yaw 180 the camera stands on the +z side and
    // looks toward -z.
    return {-d * std::cos(s * Deg) * std::sin(r * Deg), 1.8f + d * std::sin(s * Deg),
            -d * std::cos(s * Deg) * std::cos(r * Deg)};
}

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Each test starts with a camera that has run its first frame, been given the player as pivot and
// settled in the reset pose: slant 40, yaw 180, distance 25. The player stands at the origin, so
// Orbit gives world positions directly.
class CameraFollowTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        addons::RegisterBokehTypes();
        addons::RegisterShakeTypes();
        RegisterResTypes();
        res::ResMgr::Init();
        player = new kiln::Sceno("player");
        auto* object = new kiln::Sceno("Main Camera");
        camera = object->AddComponent<kiln::Camera>();
        bokeh = object->AddComponent<addons::BokehEffect>();
        follow = object->AddComponent<CameraFollow>();
        // The pivot is set before the first frame, because a follow camera that starts without one
        // disables itself.
        follow->cameraPivot = kiln::Ref<kiln::Transform>(&player->transform());
        Frames(1);  // the camera starts
        // The player is handed over after the start, and the next frame carries out the placement
        // the tests compare with.
        follow->InitWithPlayer(&player->transform(), false);
        Frames(1);
    }

    kiln::Transform& Cam() const { return follow->transform(); }
    // Counts the camera events queued so far. Nothing here empties the queue, so tests compare
    // running totals.
    int CameraEvents() const { return static_cast<int>(Events().cameraEvents.size()); }
    // Sixty frames are six seconds, many times the 0.08 s smoothing time, so what remains of a
    // glide is within the tolerances used.
    void Settle(int frames = 60) { Frames(frames); }

    kiln::Sceno* player = nullptr;
    kiln::Camera* camera = nullptr;
    addons::BokehEffect* bokeh = nullptr;
    CameraFollow* follow = nullptr;
};

// The fixture has already initialised the camera with this player, so a second call must not list
// it again. A duplicate would make the restart clear the same object twice.
TEST_F(CameraFollowTest, TheFollowCameraOutlivesSceneLoadsAsOneOfTheObjectsClearedBeforeARestart) {
    follow->InitWithPlayer(&player->transform(), false);  // a second player: the camera is kept once
    EXPECT_EQ(follow->sceno().sceneHandle(), kiln::Scenes::KeptSceneHandle());
    const auto& immortal = res::ResMgr::Get().immortalObjects;
    EXPECT_EQ(std::count(immortal.begin(), immortal.end(), kiln::Ref<kiln::Sceno>(&follow->sceno())), 1);
}

TEST_F(CameraFollowTest, ResetPlacesTheCameraBehindThePivotLookingAtIt) {
    EXPECT_EQ(CameraFollow::Instance, follow);
    ExpectNear(Cam().position(), Orbit(40, 180, 25));
    EXPECT_NEAR(Cam().position().y - 1.8f, 16.07f, 0.01f);
    // The direction from the camera to the point 1.8 above the pivot. That point is 25 away, so
    // dividing by 25 gives a unit vector.
    ExpectNear(Cam().forward(), -Orbit(40, 180, 25) / 25.0f + Vector3(0, 1.8f / 25, 0));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 1);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 500);
    EXPECT_FALSE(follow->IsNeedHMod());

    // The camera follows a moving pivot every frame, even without smoothing.
    player->transform().SetPosition({3, 0, 4});
    Frames(1);
    ExpectNear(Cam().position(), Orbit(40, 180, 25) + Vector3(3, 0, 4));
}

// The expected angles come from the damped spring's formula, worked out here apart from the code
// under test. The unlimited yaw and the limited slant of the zoom test cover its two branches.
TEST_F(CameraFollowTest, OrbitSmoothsWithTheSpringAndItsSpeedLimits) {
    // No speed limit: one spring step of 0.1 s with T = 0.08 from 180 toward 90 (omega 25, x 2.5).
    follow->SetCameraInfo(90, 30, follow->curSmoothScale);
    Frames(1);
    // e is about 0.098, the share of the offset that is left after one step.
    const float e = 1 / (1 + 2.5f + 0.48f * 6.25f + 0.235f * 15.625f);
    // The offset is 90 and the spring term 25 * 90 * 0.1 = 225, so the yaw after one frame is
    // about 121.
    EXPECT_NEAR(follow->curRotAngle, 90 + (90 + 225) * e, 1e-3);
    Settle();
    EXPECT_NEAR(follow->curRotAngle, 90, 0.1);
    EXPECT_NEAR(follow->curSlantAngle, 30, 0.1);
    ExpectNear(Cam().position(), Orbit(follow->curSlantAngle, follow->curRotAngle, 25));

    // The shortest way round: 90 to 350 turns down through 0 and may leave 0..360.
    follow->SetCameraInfo(350, 30, follow->curSmoothScale);
    Settle();
    // From 90 to 350 is 260 up or 100 down. Going down ends at -10, the same direction as 350, and
    // the angle is not folded back.
    EXPECT_NEAR(follow->curRotAngle, -10, 0.1);

    // Slant clamps; the scale clamps to 0..1.
    for (auto [slant, expected] : {std::pair{5.0f, 15.0f}, {85.0f, 80.0f}, {30.0f, 30.0f}}) {
        // Slant is held to 15..80, so 5 becomes 15 and 85 becomes 80, while 30 passes unchanged.
        // The scale of 1.5 becomes 1.
        follow->SetCameraInfo(0, slant, 1.5f);
        EXPECT_FLOAT_EQ(follow->desiredSlantAngle, expected);
        EXPECT_FLOAT_EQ(follow->curSmoothScale, 1);
    }
}

// The first push records the pose so that ResumeCameraInfo can return to it. Crossing between the
// far and near views switches the depth of field and raises one event, however many frames are
// then spent on that side.
TEST_F(CameraFollowTest, ZoomSwitchesNearAndFarViewsOncePerCrossing) {
    // 0.875 + 0.125: scale 1, distance 7, slant 18, far clip 900; the slant moves at most 40 degrees a
    // second, 16 * (1 - e) in the first frame of the limited spring.
    follow->PushCamera(0.125f);
    EXPECT_TRUE(follow->isRecord);
    EXPECT_FLOAT_EQ(follow->desiredDistance, 7);
    EXPECT_FLOAT_EQ(follow->desiredSlantAngle, 18);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 900);
    Frames(1);
    const float e = 1 / (1 + 2.5f + 0.48f * 6.25f + 0.235f * 15.625f);
    // The speed limit caps the offset the spring works with at 0.08 * 40 = 3.2 degrees, although
    // 22 are left to go.
    const float offset = 0.08f * 40;
    // The spring aims at 36.8 for this frame and reaches 36.8 + (3.2 + 8) * 0.098, about 37.9.
    EXPECT_NEAR(follow->curSlantAngle, 40 - offset + (offset + (25 * offset) * 0.1f) * e, 1e-3);
    Settle();
    EXPECT_NEAR(follow->distance, 7, 0.11);
    ExpectNear(Cam().position(), Orbit(follow->curSlantAngle, follow->curRotAngle, follow->distance));
    EXPECT_TRUE(follow->IsNeedHMod());
    EXPECT_TRUE(bokeh->enabled());
    EXPECT_EQ(bokeh->focalTransform.Raw(), &player->transform());
    EXPECT_FLOAT_EQ(bokeh->fNumber, 0.23f + 0.15f);
    // Sixty-one frames have passed since the push, yet there is one event.
    EXPECT_EQ(CameraEvents(), 1);
    EXPECT_EQ(Events().cameraEvents[0], "Camera_HMod");

    // A step of 0.005 or less moves nothing, yet accumulates.
    follow->PushCamera(-0.004f);
    EXPECT_FLOAT_EQ(follow->desiredDistance, 7);
    // The pending scale keeps the small step, 1 - 0.004, so a slow pinch of many tiny steps still
    // moves the camera in the end.
    EXPECT_FLOAT_EQ(follow->tmpSmoothScale, 0.996f);

    // 0.996 - 1 falls below the range, and the camera goes to its farthest distance of 25.
    follow->PushCamera(-1);
    Settle();
    EXPECT_NEAR(follow->distance, 25, 0.11);
    EXPECT_FALSE(bokeh->enabled());
    // The focus is released together with the effect, so it holds no reference to the player while
    // it is off.
    EXPECT_EQ(bokeh->focalTransform.Raw(), nullptr);
    EXPECT_EQ(CameraEvents(), 2);

    // Back to the recorded pose.
    follow->ResumeCameraInfo();
    // Resuming uses the record up, so the next push can record a new pose.
    EXPECT_FALSE(follow->isRecord);
    EXPECT_FLOAT_EQ(follow->desiredDistance, 25);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 500);
}

TEST_F(CameraFollowTest, FieldOfViewChangesRunForTheirTimeAndAdditionsStackOnTheTarget) {
    // A duration of zero applies the value inside the call, with no frame in between.
    follow->BeginFovChange(60, 0);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    // The difference of 0.05 is too small to start a change, so no timer is left running.
    follow->BeginFovChange(60.05f, 1);
    EXPECT_FALSE(follow->isChangingFov);
    follow->BeginFovChange(50, 1);  // -10 a second for one second
    Frames(5);
    // Half a second at -10 a second takes 60 to 55.
    EXPECT_NEAR(camera->fieldOfView, 55, 1e-3);
    follow->BeingFovAdd(5, 0);  // from the pending target, 50
    // The sum is 50 + 5 and not the current 55 + 5, which would give 60. Adding to the target
    // keeps an interrupted change from being lost.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 55);
    follow->ChangeFollowParams(12.5f, 30, 20);
    // The distance of 12.5 is half of the full 25, so the scale becomes 0.5.
    EXPECT_FLOAT_EQ(follow->curSmoothScale, 0.5f);
    Frames(3);
    EXPECT_NEAR(camera->fieldOfView, 30, 1e-3);
}

// Comparisons with NaN are false, so it can slip through a range check and then stay in the
// smoothed values for good. Each entry point is given one NaN, and the whole call must be dropped,
// its good arguments included.
TEST_F(CameraFollowTest, InputsThatAreNotNumbersAreIgnored) {
    const float nan = std::nanf("");
    follow->PushCamera(nan);
    follow->SetCameraInfo(nan, 30, 0.5f);
    follow->ChangeFollowParams(nan, 40, 20);
    follow->BeginFovChange(nan, 1);
    follow->BeingFovAdd(5, nan);
    Frames(5);
    const Vector3 at = Cam().position();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
    ExpectNear(at, Orbit(40, 180, 25));
    // Still 45: the valid 40 passed along with the bad distance was not applied, nor was the
    // addition with a bad duration.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
    EXPECT_FLOAT_EQ(follow->tmpSmoothScale, 0.875f);
}

// The camera loses first its pivot and then the player it is attached to. Both times it must stay
// alive and in place, and a new InitWithPlayer must bring it back to the reset pose.
TEST_F(CameraFollowTest, ADestroyedPivotLeavesTheCameraUsable) {
    follow->PushCamera(0.125f);
    // Two frames leave the zoom unfinished, so the pivot disappears while the camera is still
    // moving.
    Frames(2);
    const Vector3 before = Cam().position();
    kiln::DestroyImmediate(player);
    Frames(3);
    // The comparison is exact: without a pivot the glide stops where it is instead of running on.
    EXPECT_EQ(Cam().position(), before);
    EXPECT_TRUE(follow->sceno().activeSelf());
    // Attached to a player that then goes: the camera stays where it last stood.
    auto* rider = new kiln::Sceno("rider");
    rider->transform().SetPosition({5, 0, 0});
    follow->AttachPlayer(&rider->transform());
    rider->transform().SetPosition({6, 0, 0});
    Frames(1);
    // An attached camera takes the rider's own position, with no orbit or height added.
    ExpectNear(Cam().position(), {6, 0, 0});
    kiln::DestroyImmediate(rider);
    Frames(1);
    ExpectNear(Cam().position(), {6, 0, 0});
    auto* next = new kiln::Sceno("next");
    follow->InitWithPlayer(&next->transform(), false);
    Frames(1);
    // The distance is 25 again, so the zoom begun before the loss is not carried over to the new
    // pivot.
    ExpectNear(Cam().position(), Orbit(40, 180, 25));
}

TEST_F(CameraFollowTest, MapChangesResetOnceAndForgetZonesOnlyForANewMap) {
    // The fields are far clip, field of view, distance, slant and yaw, in that order.
    follow->OnEnterFollowInfoTrigger(1, player, CameraFollowInfo{600, 60, 30, 50, 90});
    follow->OnLeaveCave(true);
    // Leaving switches the camera off until a player and a ready scene are given again.
    EXPECT_FALSE(follow->enabled());
    follow->InitWithPlayer(&player->transform(), false);
    follow->OnSceneReady(false);
    Frames(1);
    // Zone-owned values survive a return to the same map.
    EXPECT_FLOAT_EQ(camera->farClipPlane, 600);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    ExpectNear(Cam().position(), Orbit(50, 90, 30));
    follow->SetCameraInfo(10, 20, 0.875f);
    follow->OnSceneReady(false);  // the second ready call resets nothing
    // The first ready call has used up the pending reset. A further reset would have put the
    // zone's yaw of 90 back over the 10 just set.
    EXPECT_FLOAT_EQ(follow->desiredRotAngle, 10);

    follow->OnLeaveCave(false);
    follow->InitWithPlayer(&player->transform(), false);
    // Both flags now have the opposite value, and the zone's far clip, field of view and pose give
    // way to the defaults.
    follow->OnSceneReady(true);
    Frames(1);
    ExpectNear(Cam().position(), Orbit(40, 180, 25));
    EXPECT_FLOAT_EQ(camera->farClipPlane, 500);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
}

// Loads the camera object from the shipped stage scene, so a component missing there, or one that
// cannot be built from the file, fails here.
TEST_F(CameraFollowTest, TheStageCameraCarriesTheFollowCameraAndItsHelpers) {
    // The camera object carries a UI component, so the UI types have to be registered before the
    // template is instantiated.
    kiln::ui::RegisterUiTypes();
    RegisterUiTypes();
    std::ifstream file(std::string(HBR_CONTENT_DIR) + "/start/scenes/StageMgr.scene");
    std::stringstream text;
    text << file.rdbuf();
    const nlohmann::json scene = nlohmann::json::parse(text.str());
    std::string cameraText;
    for (const auto& object : scene["objects"])
        if (object["name"] == "Main Camera") cameraText = object.dump();
    // Ends the test if no object has that name. An absent file is caught earlier, as the parser
    // throws on empty text.
    ASSERT_FALSE(cameraText.empty());
    kiln::Sceno* stage = kiln::Scenes::InstantiateTemplate(cameraText, "StageMgr.scene");
    ASSERT_NE(stage, nullptr);
    auto* stageFollow = stage->GetComponent<CameraFollow>();
    ASSERT_NE(stageFollow, nullptr);
    EXPECT_NE(stage->GetComponent<addons::BokehEffect>(), nullptr);
    EXPECT_NE(stage->GetComponent<ImgEffect>(), nullptr);
    auto* ui = stage->GetComponent<UIFollowMgr>();
    ASSERT_NE(ui, nullptr);
    // The fixture's camera still exists, so the instance is the one created last.
    EXPECT_EQ(CameraFollow::Instance, stageFollow);
    Frames(1);
    EXPECT_FALSE(stageFollow->enabled()) << "no pivot yet";
    stageFollow->AttachUIFollow(ui);
    // Giving it a player makes the disabled camera follow again.
    stageFollow->InitWithPlayer(&player->transform(), false);
    EXPECT_FALSE(ui->enabled());
    stageFollow->PushCamera(0.125f);
    Frames(60);
    EXPECT_TRUE(stageFollow->IsNeedHMod());
    ExpectNear(stageFollow->transform().position(),
               Orbit(stageFollow->curSlantAngle, stageFollow->curRotAngle, stageFollow->distance));
}

// ---- zones ----

TEST_F(CameraFollowTest, ZonesTakeInRangeValuesJumpingFirstAndGlidingLater) {
    struct Case {
        CameraFollowInfo info;
        float far, fov, distance, slant, rot;
    };
    // Out of range field by field: only the yaw (0 meaning 180) applies.
    follow->OnEnterFollowInfoTrigger(1, nullptr, CameraFollowInfo{50, 30, 15, 0, 0});
    EXPECT_TRUE(follow->CameInfoCtrlByTrigger);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 500);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
    EXPECT_FLOAT_EQ(follow->desiredDistance, 25);
    EXPECT_FLOAT_EQ(follow->desiredSlantAngle, 40);
    EXPECT_FLOAT_EQ(follow->desiredRotAngle, 180);
    for (const Case& c : {Case{{51, 74, 79, 180, 90}, 51, 74, 79, 180, 90},
                          Case{{900, 75, 80, 181, -90}, 900, 74, 79, 180, -90}}) {
        follow->OnEnterFollowInfoTrigger(1, nullptr, c.info);
        EXPECT_FLOAT_EQ(camera->farClipPlane, c.far);
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov);
        EXPECT_FLOAT_EQ(follow->desiredDistance, c.distance);
        // A zone's slant is not held to the 15..80 that SetCameraInfo applies, so 180 is accepted.
        EXPECT_FLOAT_EQ(follow->desiredSlantAngle, c.slant);
        EXPECT_FLOAT_EQ(follow->desiredRotAngle, c.rot);
    }
}

// Zone A spans x -2 to 2 and zone B 8 to 12, with a gap between them, so the character leaves A
// before it enters B. The first zone is applied at once, the second by smoothing.
TEST_F(CameraFollowTest, ACharacterWalkingIntoZonesChangesTheCamera) {
    auto* zoneA = new kiln::Sceno("zoneA");
    auto* boxA = zoneA->AddComponent<kiln::BoxCollider>();
    boxA->SetSize({4, 4, 4});
    boxA->SetIsTrigger(true);
    zoneA->AddComponent<CameraFollowTrigger>()->info = {700, 50, 30, 60, 90};
    auto* zoneB = new kiln::Sceno("zoneB");
    zoneB->transform().SetPosition({10, 0, 0});
    auto* boxB = zoneB->AddComponent<kiln::BoxCollider>();
    boxB->SetSize({4, 4, 4});
    boxB->SetIsTrigger(true);
    auto* triggerB = zoneB->AddComponent<CameraFollowTrigger>();
    // The field of view of 0 is out of range, so this zone does not set one.
    triggerB->info = {800, 0, 20, 30, -30};

    player->transform().SetPosition({-6, 0, 0});
    auto* controller = player->AddComponent<kiln::CharacterController>();
    player->AddComponent<CharacterControllerSensorProxy>();
    int exits = 0;
    // Starts as the player so that the null checked later can only have come from an exit event.
    kiln::Sceno* lastExit = player;
    // The handler writes to local variables, so it must be unsubscribed, under the same key,
    // before they go out of scope.
    CameraFollowTrigger::ExitEvent.Subscribe(this, [&](std::int32_t, kiln::Sceno* host) {
        ++exits;
        lastExit = host;
    });

    // Into A: the camera jumps to A's values.
    for (int i = 0; i < 12 && !follow->CameInfoCtrlByTrigger; ++i) {
        controller->Move({0.5f, 0, 0});
        Frames(1);
    }
    ASSERT_TRUE(follow->CameInfoCtrlByTrigger);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 700);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    // The current values, not just the desired ones, already equal the zone's.
    EXPECT_FLOAT_EQ(follow->curSlantAngle, 60);
    EXPECT_FLOAT_EQ(follow->curRotAngle, 90);
    EXPECT_FLOAT_EQ(follow->distance, 30);

    // On into B: glides from A's pose, the yaw taken the short way round.
    for (int i = 0; i < 24 && camera->farClipPlane != 800; ++i) {
        controller->Move({0.5f, 0, 0});
        Frames(1);
    }
    ASSERT_FLOAT_EQ(camera->farClipPlane, 800);
    EXPECT_GE(exits, 1);
    // The yaw is still on its way from 90, which tells a glide from a jump.
    EXPECT_NE(follow->curRotAngle, -30);
    Settle();
    EXPECT_NEAR(follow->curRotAngle, -30, 0.1);
    EXPECT_NEAR(follow->distance, 20, 0.11);
    // The zone works around the moving player, so its position is added to the orbit.
    ExpectNear(
        Cam().position(),
        Orbit(follow->curSlantAngle, follow->curRotAngle, follow->distance) + player->transform().position(),
        1e-2f);

    // Switching the zone off raises the exit with no object; the camera keeps the zone's values.
    triggerB->SetEnabled(false);
    EXPECT_EQ(lastExit, nullptr);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 800);
    CameraFollowTrigger::ExitEvent.Unsubscribe(this);

    // A later zone wraps the current yaw first: -30 becomes 330.
    follow->curRotAngle = -30.4f;
    follow->OnEnterFollowInfoTrigger(1, nullptr, CameraFollowInfo{0, 0, 0, 0, 10});
    // -30.4 would wrap to 329.6, so the yaw is also rounded to a whole degree.
    EXPECT_FLOAT_EQ(follow->curRotAngle, 330);
}

// Raising while the list of handlers changes must not crash or skip a finished subscription. The
// calls made during the race cannot be predicted, so exact counts are checked only after the
// threads are joined.
TEST_F(CameraFollowTest, ZoneEventsTakeSubscriptionsFromOtherThreads) {
    // Four threads subscribe and unsubscribe while the main thread raises: every raise sees a whole list.
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    // Only the addresses matter: each thread uses its own element as its subscription key.
    int owners[4];
    for (int& owner : owners)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                CameraFollowTrigger::ExitEvent.Subscribe(&owner,
                                                         [&](std::int32_t, kiln::Sceno*) { ++calls; });
                CameraFollowTrigger::ExitEvent.Unsubscribe(&owner);
            }
            // One subscription per thread is left in place, four in all.
            CameraFollowTrigger::ExitEvent.Subscribe(&owner, [&](std::int32_t, kiln::Sceno*) { ++calls; });
        });
    for (int i = 0; i < 200; ++i) CameraFollowTrigger::ExitEvent.Raise(1, nullptr);
    for (std::thread& thread : threads) thread.join();
    // Clears whatever was counted during the race, so that the next raise is counted alone.
    calls = 0;
    CameraFollowTrigger::ExitEvent.Raise(1, nullptr);
    EXPECT_EQ(calls, 4);
    // The handlers refer to the local counter and must be gone before it is.
    for (int& owner : owners) CameraFollowTrigger::ExitEvent.Unsubscribe(&owner);
    calls = 0;
    CameraFollowTrigger::ExitEvent.Raise(1, nullptr);
    EXPECT_EQ(calls, 0);
}

// ---- cut-scenes ----

class CutSceneTest : public CameraFollowTest {
protected:
    // The clip is handed to the resource loader before a test plays it, so PlayAnim finds it by
    // key without a file.
    void SetUp() override {
        CameraFollowTest::SetUp();
        // Two seconds: CamRoot moves 10 along x, CamActor rises 2.
        AddClip("camera/pan", R"({"name": "pan", "curves": [
            {"path": "", "property": "localPosition.x", "keys": [[0, 0], [2, 10]]},
            {"path": "CamActor", "property": "localPosition.y", "keys": [[0, 0], [2, 2]]}]})");
        rig = Rig(true);
    }

    static void AddClip(const std::string& key, const std::string& json) {
        // The reference is added first and the finished clip is delivered second, in the order of
        // a real load.
        res::ResMgr::GetLoader()->AddAssetRef(key);
        res::ResMgr::GetLoader()->OnAssetLoaded(key, Clip(json));
    }

    /// A template: root, CamRoot with a player, CamActor under it, and CamIC 5 behind the root.
    static kiln::Sceno* Rig(bool withStart) {
        auto* root = new kiln::Sceno("cutscene");
        auto* camRoot = new kiln::Sceno("CamRoot");
        camRoot->transform().SetParent(&root->transform(), false);
        auto* player = camRoot->AddComponent<kiln::Animation>();
        // The clip must wait for the camera to start it, or the rig would move as soon as it
        // exists.
        player->playAutomatically = false;
        auto* marker = new kiln::Sceno("CamActor");
        marker->transform().SetParent(&camRoot->transform(), false);
        if (withStart) {
            // CamIC hangs on the root and not on CamRoot, so the clip leaves the start pose where
            // it is.
            auto* start = new kiln::Sceno("CamIC");
            start->transform().SetParent(&root->transform(), false);
            start->transform().SetLocalPosition({0, 1, -5});
        }
        return root;
    }

    kiln::Sceno* rig = nullptr;
};

// For the length of the clip the camera rides the rig and the actor rides its marker. At the end
// both are released, the actor gets its old parent and local position back, and the rig's id is
// posted once.
TEST_F(CutSceneTest, AClipPlaysOnTheRigAndItsEndReachesTheQueueOnce) {
    auto* parent = new kiln::Sceno("holder");
    auto* target = new kiln::Sceno("hero");
    target->transform().SetParent(&parent->transform(), false);
    // The offset under a parent lets the test see that the actor's local placement is restored.
    target->transform().SetLocalPosition({2, 0, 3});
    const Vector3 poseBefore = Cam().position();

    follow->PlayAnim(target, rig, "camera/pan", nullptr, 0, 0);
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::Animation);
    EXPECT_EQ(follow->camObjInstID, rig->GetInstanceID());
    // The rig is brought to the actor's world position before the clip starts.
    ExpectNear(rig->transform().position(), {2, 0, 3});
    ExpectNear(Cam().position(), {2, 1, -2});  // at CamIC
    Frames(10);                                // one second: half way
    // Half of the 10 units along x, added to the start pose: 2 + 5 = 7.
    ExpectNear(Cam().position(), {7, 1, -2}, 1e-2f);
    // The marker has risen by 1 and moved with CamRoot, from (2, 0, 3) to (7, 1, 3).
    ExpectNear(target->transform().position(), {7, 1, 3}, 1e-2f);
    EXPECT_TRUE(Events().animEndEvents.empty());

    // Together 2.1 seconds, just past the end of the two-second clip.
    Frames(11);
    ASSERT_EQ(Events().animEndEvents.size(), 1u);
    EXPECT_EQ(Events().animEndEvents[0], rig->GetInstanceID());
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::Normal);
    EXPECT_EQ(follow->camObjInstID, 0);
    EXPECT_FALSE(follow->IsMounted());
    EXPECT_EQ(target->transform().parent(), &parent->transform());
    ExpectNear(target->transform().localPosition(), {2, 0, 3});
    Frames(30);
    EXPECT_EQ(Events().animEndEvents.size(), 1u);
    // The follow camera takes over again and is back in its pose from before the cut-scene.
    ExpectNear(Cam().position(), poseBefore, 1e-2f);
    // The ended play forgot its actor: a play placed by position moves it no more.
    follow->PlayAnimWithPos(0, 0, 0, 0, rig, "camera/pan", nullptr, 0, 0, false);
    Frames(10);
    ExpectNear(target->transform().localPosition(), {2, 0, 3});
    // Stopped at one second, half way through, so the clip has no end to report.
    follow->StopAnim();
    EXPECT_EQ(Events().animEndEvents.size(), 1u) << "a stopped play posts nothing";
}

// The glide and the clip are measured apart, each after the frames in which its one-time setup is
// done.
TEST_F(CutSceneTest, TheGlideAndTheClipStepWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    auto* target = new kiln::Sceno("hero");
    follow->PlayAnim(target, rig, "camera/pan", player, 1.5f, 0.5f);
    Frames(1);
    {
        // The inner scope ends this counter before the next phase, whose start does allocate.
        AllocationCounter counter;
        Frames(2);  // gliding to CamIC, looking nowhere yet
        EXPECT_EQ(counter.Count(), 0);
    }
    Frames(3);  // the clip starts: its state is made once
    ASSERT_EQ(follow->camState, CameraFollow::CameraState::Animation);
    {
        AllocationCounter counter;
        // Ten frames stay well within the two-second clip.
        Frames(10);  // riding the rig, the actor on its marker, aimed at the look target
        EXPECT_EQ(counter.Count(), 0);
    }
    // Shows that the counted frames were spent in the clip and not after its end.
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::Animation);
}

// With a glide time the play starts in the LookAt state and moves on to the clip by itself. This
// play has no actor and places the rig by coordinates.
TEST_F(CutSceneTest, ASmoothStartGlidesToTheStartPoseThenPlaysToItsEnd) {
    follow->PlayAnimWithPos(0, 0, 10, 90, rig, "camera/pan", player, 1.5f, 0.5f, false);
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::LookAt);
    Frames(2);
    // Still gliding after 0.2 s; four frames later, at 0.6 s, the clip is running.
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::LookAt);
    Frames(4);
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::Animation);
    // Looking at the player's head while the rig pans.
    Frames(3);
    // The player stands at the origin and the camera aims 1.5 above its feet, whatever the rig's
    // own rotation is.
    const Vector3 look = glm::normalize(Vector3(0, 1.5f, 0) - Cam().position());
    ExpectNear(Cam().forward(), look);
    Frames(20);
    ASSERT_EQ(Events().animEndEvents.size(), 1u);
    EXPECT_EQ(Events().animEndEvents[0], rig->GetInstanceID());
}

// The objects a cut-scene uses may be destroyed by other code at any time. Losing the actor lets
// the clip go on, while losing the rig ends the play.
TEST_F(CutSceneTest, ARigOrActorDestroyedMidwayLeavesTheCameraUsable) {
    auto* target = new kiln::Sceno("hero");
    follow->PlayAnim(target, rig, "camera/pan", nullptr, 0, 0);
    Frames(3);
    kiln::DestroyImmediate(target);
    Frames(2);
    kiln::DestroyImmediate(rig);
    Frames(1);
    // The camera was riding the rig and must not be destroyed with it.
    EXPECT_EQ(CameraFollow::Instance, follow);
    EXPECT_EQ(follow->camState, CameraFollow::CameraState::Normal);
    // A play cut short by the loss of its rig still posts its end, so whoever waits for it is not
    // left hanging.
    ASSERT_EQ(Events().animEndEvents.size(), 1u);
    Frames(30);
    ExpectNear(Cam().position(), Orbit(40, 180, 25), 1e-2f);

    // A clip that cannot be loaded fails; StopAnim puts things back.
    kiln::Sceno* other = Rig(false);
    // The exception can leave the play half set up, so the caller has to call StopAnim before
    // going on.
    EXPECT_THROW(follow->PlayAnim(player, other, "camera/missing", nullptr, 0, 0), std::exception);
    follow->StopAnim();
    EXPECT_EQ(follow->camObjInstID, 0);
    EXPECT_FALSE(follow->IsMounted());
    Frames(30);
    // The player was the actor of the failed play as well as the pivot. The usual orbit around the
    // origin shows that it has not been moved.
    ExpectNear(Cam().position(), Orbit(40, 180, 25), 1e-2f);
}

}  // namespace
}  // namespace hbr::test
