// UI followers over real cameras and canvases: placing, hiding, area-of-interest reports, glides, pins,
// trailing fills, and what happens when their objects go away or their input is no number.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "follow_fixture.h"
#include "kiln/core/application.h"

namespace test {
namespace {

using hbr::UIFollowMgr;
using kiln::Vector2;
using kiln::Vector3;

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(FollowTest, AnElementStaysOverItsTargetAsTheTargetAndTheCameraMove) {
    kiln::RectTransform& plate = Element(6);
    kiln::Transform& target = Target({1, 0.5f, 2});
    manager->SetFollowLink(plate, &target, 0.25f);
    const struct {
        Vector3 target, camera;
    } steps[] = {{{1, 0.5f, 2}, {0, 0, -5}}, {{-1.5f, -1, 0}, {0, 0, -5}}, {{-1.5f, -1, 0}, {0.5f, 1, -6}}};
    for (const auto& step : steps) {
        target.SetPosition(step.target);
        camera->transform().SetPosition(step.camera);
        Frames(1);
        const Vector2 seen = Seen(step.target + Vector3(0, 0.25f, 0));
        ExpectNear(OnScreen(plate), seen);
        // Drawn there: the red plate over the blue background.
        ExpectColor(Pixel(static_cast<int>(seen.x), static_cast<int>(seen.y)), {1, 0, 0, 1});
        ExpectColor(Pixel(static_cast<int>(seen.x) + 6, static_cast<int>(seen.y)), {0, 0, 1, 1});
    }
    // Its depth is the target's distance in front of the camera.
    EXPECT_NEAR(plate.anchoredPosition3D().z,
                camera->WorldToScreenPoint(target.position() + Vector3(0, 0.25f, 0)).z, 1e-4f);
}

TEST_F(FollowTest, VisibilityReachesFromTheLeftAndBottomEdgesToATenthBeyondTheRightAndTopOnes) {
    kiln::Vector3 point;
    manager->DoUpdate();  // Takes the screen's ranges.
    const struct {
        Vector2 screen;
        bool visible;
    } cases[] = {{{0.5f, 24}, true},           {{-0.5f, 24}, false}, {{width * 1.09f, 24}, true},
                 {{width * 1.11f, 24}, false}, {{32, -0.5f}, false}, {{32, height * 1.09f}, true},
                 {{32, height * 1.11f}, false}};
    for (const auto& c : cases) {
        const Vector3 world = camera->ScreenToWorldPoint({c.screen.x, c.screen.y, 5});
        EXPECT_EQ(manager->CalcScrenPos(*camera, 2, world, point), c.visible)
            << c.screen.x << ", " << c.screen.y;
        ExpectNear(Vector2(point), (c.screen - Vector2(width / 2, height / 2)) * 2.0f, 1e-3f);
    }
    // Behind the camera.
    EXPECT_FALSE(manager->CalcScrenPos(*camera, 2, {0, 0, -6}, point));
    EXPECT_EQ(point, UIFollowMgr::Hidden);
}

TEST_F(FollowTest, ViewReportsComeEveryFifthOfASecondAndOnlyWhenTheVisibilityChanges) {
    kiln::RectTransform& plate = Element();
    kiln::Transform& target = Target({0, 0, 0});
    manager->SetFollowLink(plate, &target, 0);
    manager->AddAOIEvent(plate, 7);
    // The first report comes after a second: the ninth frame of 1/8 s.
    Frames(8);
    EXPECT_TRUE(TakeEntered().empty());
    Frames(1);
    EXPECT_EQ(TakeEntered(), std::vector<std::int32_t>{7});
    Frames(8);
    EXPECT_TRUE(TakeEntered().empty());
    EXPECT_TRUE(TakeLeft().empty());

    // Behind the camera: put away at once, and reported by the first report after its cooling time.
    target.SetPosition({0, 0, -8});
    Frames(1);
    EXPECT_EQ(plate.anchoredPosition3D(), UIFollowMgr::Hidden);
    Frames(2);
    EXPECT_TRUE(TakeLeft().empty());
    Frames(1);
    EXPECT_EQ(TakeLeft(), std::vector<std::int32_t>{7});

    // Back in view, it is seen again once its cooling time has run out.
    target.SetPosition({0, 0, 0});
    Frames(3);
    ExpectNear(OnScreen(plate), Seen({0, 0, 0}));
    Frames(2);
    EXPECT_EQ(TakeEntered(), std::vector<std::int32_t>{7});

    // A new id counts as out of view: reported once more. Id 0 takes the id away.
    manager->AddAOIEvent(plate, 8);
    Frames(2);
    EXPECT_EQ(TakeEntered(), std::vector<std::int32_t>{8});
    manager->AddAOIEvent(plate, 0);
    target.SetPosition({0, 0, -8});
    Frames(6);
    EXPECT_TRUE(TakeLeft().empty());
}

TEST_F(FollowTest, AnOffScreenElementIsProjectedAgainOnlyEveryThreeTenthsOfASecond) {
    kiln::RectTransform& plate = Element();
    kiln::Transform& target = Target({0, 0, -8});
    manager->SetFollowLink(plate, &target, 0);
    Frames(1);
    EXPECT_EQ(plate.anchoredPosition3D(), UIFollowMgr::Hidden);
    target.SetPosition({0, 0, 0});
    // 0.3 s of cooling: the two frames after are skipped, the third projects.
    Frames(2);
    EXPECT_EQ(plate.anchoredPosition3D(), UIFollowMgr::Hidden);
    Frames(1);
    ExpectNear(OnScreen(plate), Seen({0, 0, 0}));
}

TEST_F(FollowTest, AGlideReachesItsPointAtItsTimeAndAShortOneJumps) {
    kiln::RectTransform& marker = Element();
    const Vector3 start{-1, 0, 0}, end{1, 1, 0};
    manager->SetPos(marker, start.x, start.y, start.z);
    Frames(1);
    ExpectNear(OnScreen(marker), Seen(start));

    manager->SetPos2(marker, end.x, end.y, end.z, 1);
    Frames(4);
    // Halfway in time, halfway on the canvas.
    ExpectNear(OnScreen(marker), (Seen(start) + Seen(end)) * 0.5f, 0.05f);
    Frames(4);
    ExpectNear(OnScreen(marker), Seen(end));

    manager->SetPos2(marker, start.x, start.y, start.z, 0.005f);
    Frames(1);
    ExpectNear(OnScreen(marker), Seen(start));

    // A linked transform wins over the position while it lives.
    kiln::Transform& target = Target({0.5f, -0.5f, 1});
    manager->SetFollowLink(marker, &target, 0);
    manager->SetPos2(marker, end.x, end.y, end.z, 1);
    Frames(1);
    ExpectNear(OnScreen(marker), Seen(target.position()));
}

TEST_F(FollowTest, ABufferTrailsItsBarDownAtItsSpeedAndThenFollowsItBothWays) {
    kiln::ui::Image& bar = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    kiln::ui::Image& buffer = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    manager->SetImageBuf(buffer, &bar);
    manager->SetImageFill(buffer, 0.4f, 0.5f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.4f);
    // From 1.0 to 0.4 at 0.5 a second: 1.2 s.
    Frames(4);
    EXPECT_NEAR(buffer.fillAmount(), 0.75f, 1e-5f);
    Frames(5);
    EXPECT_NEAR(buffer.fillAmount(), 0.4375f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(buffer.fillAmount(), 0.4f, 1e-5f);
    // Caught up, it goes with the bar, up at once and down at its speed.
    bar.SetFillAmount(0.9f);
    Frames(1);
    EXPECT_NEAR(buffer.fillAmount(), 0.9f, 1e-5f);
    bar.SetFillAmount(0.1f);
    Frames(2);
    EXPECT_NEAR(buffer.fillAmount(), 0.775f, 1e-5f);

    UIFollowMgr::FillFollow still{nullptr, nullptr, 0.0005f, true};
    EXPECT_TRUE(UIFollowMgr::needClear(still));
    EXPECT_FALSE(still.dirty);
    UIFollowMgr::FillFollow moving{nullptr, nullptr, 0.5f, true};
    EXPECT_FALSE(UIFollowMgr::needClear(moving));
    EXPECT_TRUE(moving.dirty);

    // Deleted, it trails no more.
    manager->DeleteBuf(buffer);
    bar.SetFillAmount(0.2f);
    const float left = buffer.fillAmount();
    Frames(2);
    EXPECT_FLOAT_EQ(buffer.fillAmount(), left);
    EXPECT_EQ(manager->BufferCount(), 0);
}

TEST_F(FollowTest, APinnedObjectKeepsItsOffsetFromItsTargetUntilThePinGoes) {
    kiln::Transform& target = Target({1, 2, 3});
    kiln::Transform& pinned = Target({0, 0, 0});
    manager->SetAttach(pinned, target, 0, 1, -1);
    EXPECT_EQ(pinned.localPosition(), Vector3(1, 3, 2));
    target.SetLocalPosition({-2, 0, 0});
    Frames(1);
    EXPECT_EQ(pinned.localPosition(), Vector3(-2, 1, -1));
    manager->DeleteAttach(pinned);
    target.SetLocalPosition({5, 5, 5});
    Frames(1);
    EXPECT_EQ(pinned.localPosition(), Vector3(-2, 1, -1));
}

TEST_F(FollowTest, DestroyedElementsTargetsAndImagesAreSkippedAndTheOthersGoOn) {
    kiln::RectTransform& gone = Element();
    kiln::RectTransform& kept = Element();
    kiln::RectTransform& orphan = Element();
    kiln::Transform& target = Target({1, 0, 0});
    kiln::Transform& lost = Target({-1, 0, 0});
    manager->SetFollowLink(gone, &target, 0);
    manager->SetFollowLink(kept, &target, 0);
    // Its target goes: it shows its fixed position.
    manager->SetFollowLink(orphan, &lost, 0);
    manager->SetPos(orphan, 0, 1, 0);

    kiln::Transform& pinnedGone = Target({0, 0, 0});
    kiln::Transform& pinnedKept = Target({0, 0, 0});
    kiln::Transform& pinnedOrphan = Target({0, 0, 0});
    kiln::Transform& pinTarget = Target({0, 0, 0});
    manager->SetAttach(pinnedGone, pinTarget, 1, 0, 0);
    manager->SetAttach(pinnedKept, pinTarget, 2, 0, 0);
    manager->SetAttach(pinnedOrphan, lost, 0, 3, 0);

    kiln::ui::Image& bar = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    kiln::ui::Image& lostBar = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    kiln::ui::Image& bufferGone = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    kiln::ui::Image& bufferOrphan = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    kiln::ui::Image& buffer = *MakeImage(canvas->sceno(), {0, 0}, {40, 4});
    manager->SetImageBuf(bufferGone, &bar);
    manager->SetImageBuf(bufferOrphan, &lostBar);
    manager->SetImageBuf(buffer, &bar);
    manager->SetImageFill(bufferGone, 0.5f, 1);
    manager->SetImageFill(bufferOrphan, 0.5f, 1);
    manager->SetImageFill(buffer, 0.5f, 1);

    kiln::Destroy(&gone.sceno());
    kiln::Destroy(&lost.sceno());
    kiln::Destroy(&pinnedGone.sceno());
    kiln::Destroy(&bufferGone.sceno());
    kiln::Destroy(&lostBar.sceno());
    Frames(1);  // Deleted at the end of this frame.
    pinTarget.SetLocalPosition({0, 4, 0});
    target.SetPosition({0.5f, 0.5f, 0});
    Frames(1);

    EXPECT_TRUE(errors.empty()) << errors.front();
    ExpectNear(OnScreen(kept), Seen({0.5f, 0.5f, 0}));
    ExpectNear(OnScreen(orphan), Seen({0, 1, 0}));
    EXPECT_EQ(pinnedKept.localPosition(), Vector3(2, 4, 0));
    EXPECT_EQ(pinnedOrphan.localPosition(), Vector3(-1, 3, 0));
    EXPECT_NEAR(buffer.fillAmount(), 0.75f, 1e-5f);
    // Its bar went after the first frame.
    EXPECT_NEAR(bufferOrphan.fillAmount(), 0.875f, 1e-5f);
    // The records of elements that have gone go with them.
    EXPECT_EQ(manager->FollowerCount(), 2);
    EXPECT_EQ(manager->AttachCount(), 2);
    EXPECT_EQ(manager->BufferCount(), 2);
}

TEST_F(FollowTest, PositionsThatAreNoNumberHideTheElementAndNeverReachTheCanvas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    kiln::RectTransform& at = Element();
    kiln::RectTransform& high = Element();
    kiln::RectTransform& gliding = Element();
    kiln::Transform& target = Target({0, 0, 0});
    manager->SetPos(at, nan, 0, 0);
    manager->SetFollowLink(high, &target, nan);
    manager->SetPos2(gliding, 0, 0, 0, nan);
    Frames(2);
    EXPECT_EQ(at.anchoredPosition3D(), UIFollowMgr::Hidden);
    EXPECT_EQ(high.anchoredPosition3D(), UIFollowMgr::Hidden);
    ExpectNear(OnScreen(gliding), Seen({0, 0, 0}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(FollowTest, WithoutItsOwnCameraTheMainCameraServesAndWithoutAnyNothingMoves) {
    kiln::RectTransform& plate = Element();
    kiln::Transform& target = Target({1, 1, 0});
    auto* loose = (new kiln::Sceno("Followers"))->AddComponent<UIFollowMgr>();
    loose->SetFollowLink(plate, &target, 0);
    manager->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(plate.anchoredPosition3D(), Vector3(0));
    // The camera becomes the scene's main camera.
    camera->sceno().SetName("Main Camera");
    Frames(1);
    ExpectNear(OnScreen(plate), Seen({1, 1, 0}));
    // The follow camera runs the update itself, after it has moved.
    loose->SetEnabled(false);
    camera->transform().SetPosition({0, 0, -7});
    Frames(1);
    loose->DoUpdate();
    ExpectNear(OnScreen(plate), Seen({1, 1, 0}));
}

TEST_F(FollowTest, AScreenOfNoSizeLeavesTheFollowersWhereTheyAre) {
    kiln::RectTransform& plate = Element();
    manager->SetPos(plate, 1, 1, 0);
    kiln::Screen::SetSize(0, 0);
    manager->DoUpdate();
    EXPECT_EQ(plate.anchoredPosition3D(), Vector3(0));
    EXPECT_EQ(manager->WidthRange, 0);
}

}  // namespace
}  // namespace test
