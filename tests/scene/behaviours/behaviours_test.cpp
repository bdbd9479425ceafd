// The scene behaviours over real frames on a headless device: mechanisms fired by a walking character's
// sensor, blob shadows on real colliders, speed lines, a camera drawn into a UI image, followers,
// rotators, the audio listener, billboards that turn to be seen, the camera output copier, and the
// scripts' helpers.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../effects/effects_fixture.h"
#include "allocation_counter.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/animator.h"
#include "kiln/core/scene.h"
#include "kiln/physics/physics.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "scene/behaviours/audio_listener_ctrl.h"
#include "scene/behaviours/billboard.h"
#include "scene/behaviours/camera_outputs.h"
#include "scene/behaviours/follow_sth.h"
#include "scene/behaviours/rotators.h"
#include "scene/behaviours/scene_mechanism_ctrl.h"
#include "scene/behaviours/script_helpers.h"
#include "scene/behaviours/shadow_ctrl.h"
#include "scene/behaviours/suduxian_effect.h"

namespace test {
namespace {

using kiln::Color;
using kiln::Vector3;

// Puts physics and animation types on top of the effects fixture, so a test can mix colliders,
// sensors and animators with drawn objects. Tests build a small scene with raw new, step it with
// Frames and read the transforms or pixels back. They destroy an object themselves only where its
// loss is what they check.
class BehavioursTest : public EffectsTest {
protected:
    // The base fixture is set up first, then the types the behaviours need are registered, before
    // a test adds its first collider or animator.
    void SetUp() override {
        EffectsTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::RegisterAnimationTypes();
    }

    /// A flat box of ground whose top is at `top`, on `layer`.
    static kiln::Sceno* Ground(float top, int layer = 8) {
        // The box is one unit thick and its position is its centre, hence half a unit off the
        // wanted top: Ground(1) sits at y 0.5 and spans 0 to 1.
        auto* ground = new kiln::Sceno("ground");
        ground->SetLayer(layer);
        ground->transform().SetPosition({0, top - 0.5f, 0});
        ground->AddComponent<kiln::BoxCollider>()->SetSize({100, 1, 100});
        return ground;
    }
};

// The character's entry is raised by calling OnTriggerControllerEnter directly, so no collider or
// walking is needed. The mechanism without an animator switches its own object off in its first
// frame. The other one holds its animator disabled until the first entry, then disables itself.
TEST_F(BehavioursTest, AMechanismWithoutAnimatorLeavesTheSceneAndOneWithFiresForTheFirstCharacterOnly) {
    auto* bare = new kiln::Sceno("bare");
    bare->AddComponent<hbr::SceneMechanismCtrl>();
    auto* trap = new kiln::Sceno("trap");
    auto* animator = trap->AddComponent<kiln::Animator>();
    auto* mechanism = trap->AddComponent<hbr::SceneMechanismCtrl>();
    // The animator is assigned before the first frame, in which the mechanism puts it on hold.
    mechanism->animHost = kiln::Ref<kiln::Animator>(animator);
    Frames(1);
    EXPECT_FALSE(bare->activeSelf());
    EXPECT_FALSE(animator->enabled()) << "the animator waits";

    auto* hero = new kiln::Sceno("hero");
    mechanism->OnTriggerControllerEnter(hero);
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(mechanism->enabled());
    // Switching the animator off by hand makes a second firing visible, since firing would enable
    // it again.
    animator->SetEnabled(false);
    mechanism->OnTriggerControllerEnter(new kiln::Sceno("second"));
    EXPECT_FALSE(animator->enabled()) << "it fired once";
}

// The shadow's height is the ground's top plus 0.1, found by a ray that is cast again only after
// the host has left the last followed place by more than a small distance. The steps of 0.15 and
// 0.25 lie on either side of that distance.
TEST_F(BehavioursTest, TheShadowLiesOnTheGroundAndOnlyLooksAgainOnceTheHostHasMovedFarEnough) {
    kiln::Sceno* ground = Ground(1);
    Ground(3, 0);  // a roof on another layer, which the shadow does not see
    auto* host = new kiln::Sceno("host");
    host->transform().SetPosition({2, 5, 2});
    auto* shadow = (new kiln::Sceno("shadow"))->AddComponent<hbr::ShadowCtrl>();
    shadow->host = kiln::Ref<kiln::Transform>(&host->transform());
    Frames(1);
    // Ground top 1 plus 0.1. The roof at 3 lies between the host at 5 and the ground, so a ray
    // that hit it would have given 3.1.
    ExpectNear(shadow->transform().position(), {2, 1.1f, 2});

    // A host standing still casts no ray: ground moved under it is not seen.
    ground->transform().SetPosition({0, -1.5f, 0});
    // The ground's top is now at -1, yet the shadow keeps the height it found earlier.
    Frames(2);
    ExpectNear(shadow->transform().position(), {2, 1.1f, 2});
    host->transform().SetPosition({2.15f, 5, 2});  // 0.15: not far enough
    Frames(1);
    ExpectNear(shadow->transform().position(), {2, 1.1f, 2});
    // The host is only 0.1 from its previous place but 0.25 from x 2, where the shadow last
    // followed it. Distance is measured from there, so a slow walk adds up and is not missed.
    host->transform().SetPosition({2.25f, 5, 2});  // 0.25 from the last follow
    Frames(1);
    // The new ray finds the lowered ground at last: -1 plus 0.1.
    ExpectNear(shadow->transform().position(), {2.25f, -0.9f, 2});

    // No ground within 150 units below a point 100 above the host: the host's own height.
    kiln::DestroyImmediate(ground);
    // The move is far beyond the threshold, so a ray is cast and hits nothing. The same 0.1 is
    // then added to the host's height: 7 becomes 7.1.
    host->transform().SetPosition({9, 7, 9});
    Frames(1);
    ExpectNear(shadow->transform().position(), {9, 7.1f, 9});
}

// SetShow and SetDirection are static and act on the one live instance, so callers need no pointer
// to it. The two nodes are separate objects rather than children of the overlay, which lets the
// test still read them after the overlay is destroyed.
TEST_F(BehavioursTest, SpeedLinesHideAtStartAndShowAndTurnOnRequest) {
    auto* overlay = new kiln::Sceno("speed");
    auto* up = new kiln::Sceno("up");
    auto* down = new kiln::Sceno("down");
    auto* lines = overlay->AddComponent<hbr::SuduxianEffect>();
    lines->UpNode = kiln::Ref<kiln::Sceno>(up);
    lines->DownNode = kiln::Ref<kiln::Sceno>(down);
    lines->DirectionNode = kiln::Ref<kiln::Transform>(&overlay->transform());
    Frames(1);
    EXPECT_FALSE(up->activeSelf());
    EXPECT_FALSE(down->activeSelf());
    hbr::SuduxianEffect::SetShow(true);
    EXPECT_TRUE(up->activeSelf() && down->activeSelf());
    hbr::SuduxianEffect::SetDirection(30);
    // Direction 30 is applied as a turn of -30 about z. DeltaAngle folds the angle into the signed
    // range, so a reading of 330 also counts as -30.
    EXPECT_NEAR(kiln::math::DeltaAngle(0, overlay->transform().localEulerAngles().z), -30, 1e-3f);
    // With the instance gone, SetShow(false) must neither crash nor reach the nodes: up stays
    // active from the earlier SetShow(true).
    kiln::DestroyImmediate(overlay);
    hbr::SuduxianEffect::SetShow(false);  // no instance: nothing
    EXPECT_TRUE(up->activeSelf());
}

// The image passes through three steps: the first frame creates the target and hands it to the
// camera, ApplyImg puts it on a UI image, and destroying the component detaches the target and
// returns it to the pool.
TEST_F(BehavioursTest, ASceneImageShowsItsCameraInAUiImageAndGivesItsTextureBack) {
    kiln::ui::RegisterUiTypes();
    // The scene camera sees a red cube against black into its own texture.
    auto* eye = new kiln::Sceno("eye");
    eye->transform().SetPosition({0, 0, -5});
    eye->SetLayer(3);
    auto* eyeCamera = eye->AddComponent<kiln::Camera>();
    eyeCamera->clearFlags = kiln::CameraClearFlags::SolidColor;
    eyeCamera->backgroundColor = {0, 0, 0, 1};
    auto* sceneImage = eye->AddComponent<hbr::Misc::SceneImage>();
    // The size is set before the first frame because the target is created there from these two
    // fields.
    sceneImage->width = 32;
    sceneImage->height = 24;
    MakeCube({0, 0, 0}, {1, 0, 0, 1}, "Kiln/Unlit");
    // The UI: an overlay canvas with a plain image on the right half, and another image on the left.
    auto* canvasObject = new kiln::Sceno("Canvas", true);
    canvasObject->AddComponent<kiln::ui::Canvas>();
    // Builds an image of 32 by 48 whose centre is x away from the canvas centre, so 16 and -16
    // give two halves that touch without overlapping.
    const auto image = [&](float x, const char* name) {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&canvasObject->transform(), false);
        object->rectTransform()->SetSizeDelta({32, 48});
        object->rectTransform()->SetAnchoredPosition({x, 0});
        return object->AddComponent<kiln::ui::Image>();
    };
    kiln::ui::Image* shown = image(16, "shown");
    kiln::ui::Image* plain = image(-16, "plain");
    // The main camera would otherwise see the cube itself. With nothing in its mask, red can reach
    // the screen only through the UI image.
    camera->cullingMask = 0;  // the blue background alone under the canvas
    Frames(1);
    ASSERT_TRUE(sceneImage->target);
    EXPECT_EQ(eyeCamera->targetTexture, sceneImage->target);
    EXPECT_EQ(sceneImage->target->width(), 32);

    sceneImage->ApplyImg(shown->sceno());
    Frames(1);
    // The right half starts at pixel 32, so 48 is its middle, where the scene camera sees the
    // cube.
    ExpectColor(Pixel(48, 24), {1, 0, 0, 1});  // the middle of the scene image: the cube
    ExpectColor(Pixel(34, 2), {0, 0, 0, 1});   // its corner: the scene's background
    ExpectColor(Pixel(16, 24), {1, 1, 1, 1});  // the other image stays white
    // The scene image needs a material of its own: changing one shared with the plain image would
    // have put the picture there too.
    EXPECT_NE(shown->material(), plain->material());

    // The raw pointer is kept only to compare addresses later, and it does not keep the texture in
    // use as a Ref would.
    kiln::RenderTexture* held = sceneImage->target.Raw();
    // Only the component is destroyed. Its camera lives on, so the camera must be cleared of a
    // target that someone else may soon be drawing into.
    kiln::DestroyImmediate(sceneImage);
    EXPECT_EQ(eyeCamera->targetTexture, nullptr);
    // A request of the same size gets the very same texture, which shows that it was released to
    // the pool and not lost.
    EXPECT_EQ(kiln::RenderTexture::GetTemporary(32, 24, 24), held) << "back in the pool";
}

// Init looks the owner up by a path below the given root. The owner may be empty without the
// follower being disabled, whereas Uninit disables the component itself.
TEST_F(BehavioursTest, AFollowerTakesItsOwnersPlacementFromInitUntilUninit) {
    auto* host = new kiln::Sceno("host");
    auto* hand = new kiln::Sceno("hand");
    hand->transform().SetParent(&host->transform(), false);
    auto* finger = new kiln::Sceno("finger");
    finger->transform().SetParent(&hand->transform(), false);
    finger->transform().SetLocalPosition({0, 1, 0});
    auto* follower = (new kiln::Sceno("ring"))->AddComponent<hbr::Misc::FollowSth>();
    // A null root is accepted and leaves the follower without an owner.
    follower->Init(nullptr, "hand");
    EXPECT_FALSE(follower->owner);
    follower->Init(&host->transform(), "hand/finger");
    host->transform().SetPositionAndRotation({1, 2, 3}, kiln::math::Euler({0, 90, 0}));
    Frames(1);
    // The finger sits 1 above the host on the axis the host turns about, so the yaw of 90 does not
    // shift it: (1, 2, 3) becomes (1, 3, 3).
    ExpectNear(follower->transform().position(), {1, 3, 3});
    EXPECT_NEAR(follower->transform().eulerAngles().y, 90, 1e-3f);

    // A path that is not found drops the previous owner as well, so the follower does not go on
    // following the finger.
    follower->Init(&host->transform(), "no such child");
    EXPECT_TRUE(follower->enabled());
    EXPECT_FALSE(follower->owner);
    host->transform().SetPosition({7, 7, 7});
    Frames(1);
    ExpectNear(follower->transform().position(), {1, 3, 3});  // enabled but still
    follower->Init(&host->transform(), "");
    follower->Uninit();
    EXPECT_FALSE(follower->enabled());
    Frames(1);
    ExpectNear(follower->transform().position(), {1, 3, 3});
}

// RandomRotation picks an angle about y only, while RotateThis reads its speeds once at the start
// and ignores later changes.
TEST_F(BehavioursTest, PropsTurnByARandomAngleWithinRangeOrSpinAtTheSpeedTheyStartedWith) {
    // The angle is random, so twenty props are tried and just the bounds are checked, which holds
    // for whatever numbers are drawn.
    for (int i = 0; i < 20; ++i) {
        auto* random = (new kiln::Sceno("tree"))->AddComponent<hbr::RandomRotation>();
        random->rotationMaxY = 30;
        Frames(1);
        const Vector3 angles = random->transform().eulerAngles();
        // Euler angles may come back as 0 to 360, where a turn of -20 reads 340. DeltaAngle brings
        // it back to -20 before the size is compared.
        EXPECT_LE(std::abs(kiln::math::DeltaAngle(0, angles.y)), 30.001f);
        EXPECT_NEAR(kiln::math::DeltaAngle(0, angles.x), 0, 1e-3f);
        EXPECT_NEAR(kiln::math::DeltaAngle(0, angles.z), 0, 1e-3f);
    }
    auto* spin = (new kiln::Sceno("fan"))->AddComponent<hbr::RotateThis>();
    spin->rotationSpeedX = 0;
    spin->rotationSpeedY = 32;
    Frames(1);                    // started (and turned by one frame)
    spin->rotationSpeedY = 1000;  // too late to count
    Frames(4);
    // Five frames at 32 degrees a second, the starting frame included. Had the new speed been
    // read, the last four frames would have turned at 1000.
    EXPECT_NEAR(spin->transform().eulerAngles().y, 32 * 5 * frame, 1e-3f);
}

// The listener takes its position from one transform and its rotation from another: it hangs on
// the hero but faces the way the view does. It is disabled until SetRefHost gives it both.
TEST_F(BehavioursTest, TheAudioListenerWaitsOutsideTheScenesAndRidesAboveItsHost) {
    auto* ear = (new kiln::Sceno("listener"))->AddComponent<hbr::AudioListenerCtrl>();
    // The instance is set as soon as the component is added, before a frame has run.
    EXPECT_EQ(hbr::AudioListenerCtrl::Inst(), ear);
    EXPECT_FALSE(ear->enabled());
    auto* hero = new kiln::Sceno("hero");
    hero->transform().SetPosition({4, 0, 4});
    auto* view = new kiln::Sceno("view");
    view->transform().SetRotation(kiln::math::Euler({30, 60, 0}));
    ear->SetRefHost(&hero->transform(), &view->transform());
    EXPECT_TRUE(ear->enabled());
    Frames(1);
    EXPECT_EQ(ear->transform().parent(), &hero->transform());
    // The host's position plus 2 upwards.
    ExpectNear(ear->transform().position(), {4, 2, 4});
    ExpectNear(ear->transform().forward(), view->transform().forward());
    kiln::DestroyImmediate(&ear->sceno());
    // Destroying the listener clears the instance, so later callers find null instead of a
    // dangling pointer.
    EXPECT_EQ(hbr::AudioListenerCtrl::Inst(), nullptr);
}

// The billboard is checked in two ways: turned for the camera that is drawing it, and turned each
// frame for a camera assigned to it. The default axis keeps the sign upright, the other faces the
// camera fully.
TEST_F(BehavioursTest, ABillboardTurnsToBeSeenByTheCameraThatDrawsIt) {
    // A sign whose front faces its object's forward (+z): the quad with its triangles turned over.
    const kiln::Mesh& quad = kiln::Mesh::Builtin(kiln::PrimitiveType::Quad);
    kiln::Ref<kiln::Mesh> signMesh = kiln::New<kiln::Mesh>();
    signMesh->SetVertices(quad.vertices());
    signMesh->SetUV(quad.uv());
    std::vector<int> triangles = quad.triangles();
    // Swapping two corners of each triangle reverses its winding, (0, 1, 2) to (0, 2, 1), and with
    // it the side that is culled.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
    signMesh->SetTriangles(triangles);
    kiln::MeshRenderer* face = MakeCube({0, 0, 0}, {1, 1, 0, 1}, "Kiln/Unlit");
    face->sceno().GetComponent<kiln::MeshFilter>()->SetSharedMesh(signMesh.Get());
    face->transform().SetLocalScale({3, 3, 1});
    Frames(1);
    ExpectColor(Centre(), {0, 0, 1, 1});  // seen from behind: culled
    auto* board = face->sceno().AddComponent<hbr::Billboard>();
    Frames(1);
    ExpectColor(Centre(), {1, 1, 0, 1});
    ExpectNear(face->transform().forward(), {0, 0, -1});

    // Upright under a camera that looks down at 45 degrees: it turns about the vertical only.
    camera->transform().SetPositionAndRotation({0, 5, -5}, kiln::math::Euler({45, 0, 0}));
    Frames(1);
    // The camera's forward is about (0, -0.71, 0.71). Without its vertical part it is (0, 0, 1),
    // and the sign faces the opposite way.
    ExpectNear(face->transform().forward(), {0, 0, -1});
    board->axis = hbr::Billboard::Axis::billboard;
    Frames(1);
    // On this axis the vertical part is kept, so the sign tilts up toward the camera.
    ExpectNear(face->transform().forward(), -camera->transform().forward());
    ExpectColor(Centre(), {1, 1, 0, 1});

    // Straight down: no upright direction, so it keeps its rotation.
    board->axis = hbr::Billboard::Axis::up;
    camera->transform().SetPositionAndRotation({0, 5, 0}, kiln::math::Euler({90, 0, 0}));
    const kiln::Quaternion before = face->transform().rotation();
    // Looking straight down leaves no horizontal part, and a zero vector cannot be normalised.
    // GetAxis returns zero to say so, and the sign leaves its rotation alone.
    EXPECT_EQ(hbr::Billboard::GetAxis(hbr::Billboard::Axis::up, *camera), Vector3(0));
    Frames(1);
    EXPECT_EQ(face->transform().rotation(), before);

    // A camera of its own is faced every frame, drawn or not.
    camera->cullingMask = 0;
    auto* side = (new kiln::Sceno("side"))->AddComponent<kiln::Camera>();
    side->transform().SetRotation(kiln::math::Euler({0, 90, 0}));
    // The side camera is disabled and the main one has an empty mask, so no drawing can cause the
    // turn.
    side->SetEnabled(false);
    board->cam = kiln::Ref<kiln::Camera>(side);
    Frames(1);
    // A yaw of 90 makes the side camera look along +x, and the sign faces back along -x.
    ExpectNear(face->transform().forward(), {-1, 0, 0});
}

TEST_F(BehavioursTest, TheOutputCopierCoversTheScreenWithItsPictureAfterItsCamera) {
    MakeCube({0, 0, 0}, {1, 0, 0, 1}, "Kiln/Unlit");
    // Without a picture the copier leaves the camera's own image as it is.
    auto* output = camera->sceno().AddComponent<hbr::ExploreOutput>();
    Frames(1);
    ExpectColor(Centre(), {1, 0, 0, 1});  // nothing to copy yet
    // The picture is smaller than the screen, so covering the corner pixel as well as the centre
    // means it is stretched.
    kiln::Ref<kiln::RenderTexture> picture = kiln::New<kiln::RenderTexture>(16, 12, 0);
    kiln::Ref<kiln::Texture2D> green = kiln::New<kiln::Texture2D>(1, 1);
    green->SetPixel(0, 0, {0, 1, 0, 1});
    // SetPixel alone changes the pixel data held by the texture object; Apply uploads it, so it
    // must come before the Blit.
    green->Apply();
    kiln::Graphics::Blit(green.Get(), picture.Get());
    output->colorRT = picture;
    Frames(1);
    ExpectColor(Centre(), {0, 1, 0, 1});
    ExpectColor(Pixel(0, 0), {0, 1, 0, 1});
}

TEST_F(BehavioursTest, TheScriptHelpersReadColoursTemplatesAndVectors) {
    kiln::Ref<kiln::Material> material = Paint({1, 1, 1, 1}, "Kiln/Unlit");
    // The number is read as red, green, blue, alpha from the highest byte down: FF, 00, 00 and 80,
    // which is 128 of 255.
    hbr::CommonHelper::SetMaterialColor(*material, "_Color", 0xFF000080u);
    const Color red = material->GetColor("_Color");
    EXPECT_EQ(red, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_FALSE(hbr::CommonHelper::IsSupportedArKit());

    Put("resources/cinema/rig.template", R"({ "name": "rig" })");
    Put("resources/cinema/note.txt", "not a template");
    // The path is given without the resources folder and the .template ending.
    const kiln::Ref<kiln::Sceno> rig = hbr::CinemaPlayTool::LoadResource("cinema/rig");
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->Name(), "rig");
    // The file exists but has another ending, so the result is as empty as for a name that is
    // missing altogether.
    EXPECT_FALSE(hbr::CinemaPlayTool::LoadResource("cinema/note"));
    EXPECT_FALSE(hbr::CinemaPlayTool::LoadResource("cinema/missing"));

    const hbr::JsonNode json = hbr::JsonNode::Parse(R"({"x": 1.5, "y": "high", "w": 4})");
    // Only numbers are taken: the text in y and the absent z both give 0, and w is ignored.
    EXPECT_EQ(hbr::CinemaPlayTool::GetVector3(json), Vector3(1.5f, 0, 0));
}

// The behaviours run together while the host and the camera move, so the updating paths are
// measured and not just idle ones. The copier has no picture and contributes only its idle path.
TEST_F(BehavioursTest, AMovingSceneOfBehavioursDrawsWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    Ground(0);
    auto* host = new kiln::Sceno("host");
    auto* shadow = (new kiln::Sceno("shadow"))->AddComponent<hbr::ShadowCtrl>();
    shadow->host = kiln::Ref<kiln::Transform>(&host->transform());
    (new kiln::Sceno("ring"))->AddComponent<hbr::Misc::FollowSth>()->Init(&host->transform(), "");
    (new kiln::Sceno("fan"))->AddComponent<hbr::RotateThis>();
    (new kiln::Sceno("ear"))
        ->AddComponent<hbr::AudioListenerCtrl>()
        ->SetRefHost(&host->transform(), &camera->transform());
    for (float x : {-1.0f, 1.0f}) {
        kiln::MeshRenderer* sign = MakeCube({x, 0, 0}, {1, 1, 0, 1}, "Kiln/Unlit");
        sign->sceno().AddComponent<hbr::Billboard>()->axis = hbr::Billboard::Axis::billboard;
    }
    camera->sceno().AddComponent<hbr::ExploreOutput>();
    // The first frames may allocate while things start and buffers grow, so they run before the
    // counter exists.
    Frames(3);
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        host->transform().SetPosition({0.5f * static_cast<float>(i), 2, 0});  // a ray cast every frame
        // The camera turns one degree a frame, which gives both signs a new rotation to work out
        // each time.
        camera->transform().SetRotation(kiln::math::Euler({0, static_cast<float>(i), 0}));
        Frames(1);
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace test
