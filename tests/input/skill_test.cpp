// Aiming a skill with replayed drags through the event system: the aiming message's six values, the
// stick's circle, the camera-relative direction, and when nothing is queued; the range indicator and the
// drag area.

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "input/skill/skill_joystick.h"
#include "input_scene.h"
#include "log_capture.h"

namespace {

using hbr::SkillDir3;
using hbr::SkillJoystick;
using hbr::UiMsgHelp;
using hbr::test::InputScene;
using kiln::Vector2;
using kiln::Vector3;

class SkillTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene.emplace();
        // The skill button, centred on screen point (800, 150); drags on it go to the stick.
        button = InputScene::MakeElement("Skill", scene->canvas->transform(), {1600, 300}, {200, 200});
        help = button->AddComponent<UiMsgHelp>();
        // The stick's base, and the stick of 80 x 80 in its middle: its reach is |(80, 80)|.
        kiln::Sceno* base =
            InputScene::MakeElement("Base", scene->canvas->transform(), {1000, 800}, {300, 300}, false);
        stick = InputScene::MakeElement("Stick", base->transform(), {0, 0}, {80, 80}, true, {0.5f, 0.5f})
                    ->AddComponent<SkillJoystick>();
        help->AttachTarget(&stick->sceno());
    }
    /// The aiming messages queued: the six values of each, after checking its id, code and count.
    std::vector<std::vector<int>> Messages() const {
        std::vector<std::vector<int>> found;
        const std::vector<std::int32_t>& flat = InputScene::Queues().UMsg;
        for (std::size_t at = 0; at + 3 <= flat.size(); at += 3 + std::size_t(flat[at + 2])) {
            EXPECT_EQ(flat[at], stick->sceno().GetInstanceID());
            EXPECT_EQ(flat[at + 1], int(hbr::EventCenter::UMSG::skill_joystick));
            EXPECT_EQ(flat[at + 2], 6);
            found.emplace_back(flat.begin() + long(at) + 3, flat.begin() + long(at) + 3 + flat[at + 2]);
        }
        return found;
    }
    std::optional<InputScene> scene;
    kiln::Sceno* button = nullptr;
    UiMsgHelp* help = nullptr;
    SkillJoystick* stick = nullptr;
};

using Values = std::vector<std::vector<int>>;

TEST_F(SkillTest, EachDragQueuesTheStickTheCameraRelativeAimAndThePointer) {
    scene->MakeMainCamera();
    InputScene::Play("2 touch down 0 800 150\n", 2);
    stick->AttachSceno(button, button);
    // The base went over the button and the stick under the finger.
    EXPECT_LT(glm::distance(stick->transform().parent()->position(), button->transform().position()), 1e-3f);
    EXPECT_EQ(stick->sceno().rectTransform()->anchoredPosition(), Vector2(0));
    EXPECT_TRUE(Messages().empty());

    // Up 20 pixels (40 units), then right 100 (200 units: cut to the circle), then down and to the left.
    InputScene::Play("3 touch move 0 800 170\n4 touch move 0 900 150\n5 touch move 0 700 100\n", 5);
    EXPECT_EQ(Messages(),
              (Values{{0, 40, 0, 100, 800, 170},
                      {113, 0, 100, 0, 900, 150},
                      // (-200, -100) cut to 113.14 units; the aim is (-0.894, -0.447), rounded down.
                      {-102, -51, -90, -45, 700, 100}}));
    const Vector2 at = stick->sceno().rectTransform()->anchoredPosition();
    EXPECT_NEAR(glm::length(at), std::sqrt(2.0f) * 80, 1e-3f);
    EXPECT_TRUE(stick->inDrag);

    stick->Reset();
    EXPECT_EQ(stick->sceno().rectTransform()->anchoredPosition3D(), Vector3(0));
}

TEST_F(SkillTest, TheAimTurnsWithTheCameraAndIsZeroWithoutOne) {
    InputScene::Play("2 touch down 0 800 150\n", 2);
    stick->AttachSceno(button, button);
    InputScene::Play("3 touch move 0 800 170\n", 3);
    kiln::Camera* camera = scene->MakeMainCamera();
    camera->transform().SetEulerAngles({30, 90, 0});
    InputScene::Play("4 touch move 0 800 190\n", 4);
    // Without a camera, no aim; looking along +x with screen up, aim along +x (the turned camera's axes
    // are a rounding step off exact, which rounding down can show).
    const Values messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (std::vector<int>{0, 40, 0, 0, 800, 170}));
    EXPECT_EQ(messages[1][1], 80);
    EXPECT_NEAR(messages[1][2], 100, 1);
    EXPECT_NEAR(messages[1][3], 0, 1);
}

TEST_F(SkillTest, DragsBeforeAttachingOrAfterReleasingQueueNothing) {
    scene->MakeMainCamera();
    InputScene::Play("2 touch down 0 800 150\n3 touch move 0 800 200\n4 touch up 0 800 200\n", 5);
    EXPECT_TRUE(Messages().empty());

    InputScene::Play("6 touch down 0 800 150\n", 6);
    stick->AttachSceno(button, button);
    InputScene::Play("7 touch move 0 800 200\n", 7);
    EXPECT_EQ(Messages().size(), 1u);
    stick->Release();
    InputScene::Play("8 touch move 0 800 250\n9 touch up 0 800 250\n", 9);
    EXPECT_EQ(Messages().size(), 1u);
    // A help without a target passes nothing on.
    help->AttachTarget(button);
    EXPECT_FALSE(help->target);
}

TEST_F(SkillTest, TheTouchPositionIsTheFirstTouchsOrNone) {
    Vector2 at{7, 7};
    EXPECT_FALSE(SkillJoystick::GetTouchPos(at));
    EXPECT_EQ(at, Vector2(0));
    InputScene::Play("2 touch down 3 120 80\n2 touch down 4 300 80\n", 2);
    EXPECT_TRUE(SkillJoystick::GetTouchPos(at));
    EXPECT_EQ(at, Vector2(120, 80));
    // Without a touch the stick goes over the thumb object given.
    InputScene::Play("3 touch up 3 120 80\n3 touch up 4 300 80\n", 4);
    stick->AttachSceno(button, button);
    EXPECT_EQ(stick->lastTouchPos, Vector2(800, 150));
}

class SkillDir3Test : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        InputScene::RegisterTypes();
        indicator = (new kiln::Sceno("Range"))->AddComponent<SkillDir3>();
        // Bottom 0 to 1, middle 1 to 3 and top 3 to 4 along z.
        indicator->bottom = Part("Bottom", 0.5f, 1);
        indicator->mid = Part("Mid", 2, 2);
        indicator->top = Part("Top", 3.5f, 1);
        indicator->Init();
    }
    kiln::Sceno* Part(const char* name, float z, float length) {
        auto* part = new kiln::Sceno(name);
        part->transform().SetParent(&indicator->transform(), false);
        part->transform().SetLocalPosition({0, 0, z});
        part->AddComponent<kiln::BoxCollider>()->SetSize({1, 1, length});
        return part;
    }
    /// Where a part begins and ends along z.
    static std::pair<float, float> Span(const kiln::Sceno& part) {
        const float half =
            part.GetComponent<kiln::BoxCollider>()->size().z * part.transform().localScale().z / 2;
        const float z = part.transform().localPosition().z;
        return {z - half, z + half};
    }
    hbr::test::LogCapture log;
    SkillDir3* indicator = nullptr;
};

TEST_F(SkillDir3Test, TheIndicatorStretchesToItsLengthWithItsPartsEndToEnd) {
    for (const float length : {10.0f, 4.0f, 2.5f, 10.0f}) {
        indicator->SetLength(length);
        EXPECT_FLOAT_EQ(Span(*indicator->top).second - Span(*indicator->bottom).first, length);
        EXPECT_FLOAT_EQ(Span(*indicator->mid).first, Span(*indicator->bottom).second);
        EXPECT_FLOAT_EQ(Span(*indicator->mid).second, Span(*indicator->top).first);
    }
    EXPECT_EQ(log.Count("ERROR LENGTH"), 0);
}

TEST_F(SkillDir3Test, ALengthBelowTheEndsLogsAndLeavesThemTouching) {
    indicator->SetLength(1);
    EXPECT_EQ(Span(*indicator->top).first, Span(*indicator->bottom).second);
    EXPECT_EQ(indicator->mid->transform().localScale().z, 0);
    EXPECT_THROW(indicator->SetLength(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_EQ(log.Count("ERROR LENGTH"), 1);
}

TEST_F(SkillDir3Test, AMiddleOfNoLengthKeepsItsScale) {
    auto* flat = (new kiln::Sceno("Flat"))->AddComponent<SkillDir3>();
    flat->bottom = indicator->bottom;
    flat->top = indicator->top;
    flat->mid = Part("Thin", 1, 0);
    flat->Init();
    flat->SetLength(5);
    EXPECT_EQ(flat->mid->transform().localScale(), Vector3(1));
    EXPECT_TRUE(std::isfinite(flat->top->transform().localPosition().z));
}

TEST(RotateWeaponTest, TheStepIsTheLastHorizontalMoveInWholePixels) {
    kiln::RegisterCoreTypes();
    InputScene::RegisterTypes();
    auto* area = (new kiln::Sceno("Turn"))->AddComponent<hbr::RotateWeapon>();
    kiln::ui::PointerEventData data;
    data.position = {100.7f, 40};
    area->OnBeginDrag(data);
    const struct {
        float x;
        int step;
    } cases[] = {{100.2f, 0}, {98.9f, -1}, {104.0f, 5}, {104.0f, 0}};
    for (const auto& c : cases) {
        data.position.x = c.x;
        area->OnDrag(data);
        EXPECT_EQ(area->left_right, c.step) << c.x;
    }
    data.position.x = 90;
    area->OnEndDrag(data);
    EXPECT_EQ(area->left_right, -14);
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
}

}  // namespace
