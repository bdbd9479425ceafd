// The input manager and the keyboard stick under replayed touches and keys, through the real input module,
// gesture recognizer and frames, to the records on EventCenter's input queues.

#include "input/input_mgr.h"

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "input_scene.h"
#include "log_capture.h"
#include "services/global/hbr_global.h"
#include "services/scene/restart_state.h"

namespace {

using hbr::AnalogJoystick;
using hbr::GestureType;
using hbr::InputMgr;
using hbr::SwipeDirection;
using hbr::EventCenter::InputType;
using hbr::EventCenter::SlideDir;
using hbr::test::InputScene;
using kiln::Vector3;

class InputMgrTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        hbr::Log::LineError("the run's first error, which the log writes twice");
        scene.emplace();
    }
    /// The direction of a joystick move for a stick vector, from the camera's level axes.
    static Vector3 Expected(const kiln::Camera& camera, float x, float y) {
        Vector3 forward = camera.transform().forward();
        forward.y = 0;
        const Vector3 v = glm::normalize(forward) * y + camera.transform().right() * x;
        return glm::normalize(v) * 5.0f;
    }
    static void ExpectNear(Vector3 actual, Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
    hbr::test::LogCapture log;
    std::optional<InputScene> scene;
};

using Types = std::vector<InputType>;

TEST_F(InputMgrTest, EveryGestureReachesTheInputQueueAsItsRecordWithItsGesture) {
    scene->MakeInputMgr();
    // A button at screen (150, 150), for presses over the UI.
    InputScene::MakeElement("Button", scene->canvas->transform(), {300, 300}, {100, 100});
    InputScene::Play("2 touch down 0 500 300\n4 touch up 0 500 300\n"        // tap
                     "20 touch down 0 500 300\n21 touch up 0 500 300\n"      // tap
                     "23 touch down 0 500 300\n24 touch up 0 500 300\n"      // ... and a double tap
                     "40 touch down 0 100 100\n41 touch move 0 160 100\n"    // swipe to the right
                     "42 touch move 0 220 100\n43 touch up 0 220 100\n"      //
                     "60 touch down 0 700 400\n80 touch up 0 700 400\n"      // long press
                     "100 touch down 0 400 200\n100 touch down 1 440 200\n"  // two-finger tap
                     "102 touch up 0 400 200\n102 touch up 1 440 200\n"      //
                     "120 touch down 0 400 200\n120 touch down 1 440 200\n"  // pinch
                     "121 touch move 1 480 200\n122 touch move 1 520 200\n"  //
                     "123 touch up 0 400 200\n123 touch up 1 520 200\n"      //
                     "140 touch down 0 150 150\n142 touch up 0 150 150\n",   // on the button
                     150);
    const std::map<GestureType, InputType> queuedAs = {
        {GestureType::SimpleTap, InputType::SingleClick},
        {GestureType::LongTap, InputType::Hold},
        {GestureType::TouchDown, InputType::TouchDown},
        {GestureType::TouchUp, InputType::TouchUp},
        {GestureType::DoubleTap, InputType::DoubleClick},
        {GestureType::SwipeEnd, InputType::Slide},
        {GestureType::TwoFingerSimpleTap, InputType::MutliTouch},
        {GestureType::TouchStart, InputType::Touch},
        {GestureType::Pinch, InputType::Pinch},
        {GestureType::OverUIElement, InputType::OverUI},
        {GestureType::UIElementTouchUp, InputType::UITouchUp},
    };
    std::set<InputType> seen;
    for (const auto& record : InputScene::Queues().inputEvents) {
        ASSERT_TRUE(record.gest);
        ASSERT_TRUE(queuedAs.contains(record.gest->type)) << int(record.gest->type);
        EXPECT_EQ(record.type, queuedAs.at(record.gest->type));
        if (record.type == InputType::Slide)
            EXPECT_EQ(record.data, int(SlideDir::Right));
        else
            EXPECT_EQ(record.data, 0);
        seen.insert(record.type);
    }
    // Every kind but the long press's end, which queues nothing.
    EXPECT_EQ(seen.size(), queuedAs.size());
    EXPECT_TRUE(InputScene::Queues().EventDirty & unsigned(hbr::EventCenter::hbrEventType::Input));
    EXPECT_TRUE(InputScene::Queues().joystickEvents.empty());
}

TEST_F(InputMgrTest, SwipesQueueTheirSlideDirectionAndACrookedStrokeQueuesNone) {
    scene->MakeInputMgr();
    std::vector<SwipeDirection> reported;
    hbr::addons::GestureRecognizer::Get().onSwipeEnd.Add(
        [&](const hbr::GesturePtr& gesture) { reported.push_back(gesture->swipe); });
    const struct {
        int dx, dy;
        SwipeDirection swipe;
        std::optional<SlideDir> slide;
    } cases[] = {
        {-120, 0, SwipeDirection::Left, SlideDir::Left},
        {120, 0, SwipeDirection::Right, SlideDir::Right},
        {0, 120, SwipeDirection::Up, SlideDir::Up},
        {0, -120, SwipeDirection::Down, SlideDir::Down},
        {-90, 90, SwipeDirection::UpLeft, SlideDir::UpLeft},
        {90, 90, SwipeDirection::UpRight, SlideDir::UpRight},
        {-90, -90, SwipeDirection::DownLeft, SlideDir::DownLeft},
        {90, -90, SwipeDirection::DownRight, SlideDir::DownRight},
        {0, 0, SwipeDirection::Other, std::nullopt},  // out, up and back: see below
    };
    long long frame = 2;
    for (const auto& c : cases) {
        InputScene::ClearQueues();
        reported.clear();
        const auto at = [&](long long f, const char* what, int x, int y) {
            return std::to_string(frame + f) + " touch " + what + " 0 " + std::to_string(x) + " " +
                   std::to_string(y) + "\n";
        };
        std::string replay = at(0, "down", 480, 270);
        if (c.swipe == SwipeDirection::Other)
            replay += at(1, "move", 580, 270) + at(2, "move", 580, 370) + at(3, "move", 520, 370) +
                      at(4, "up", 520, 370);
        else
            replay += at(1, "move", 480 + c.dx / 2, 270 + c.dy / 2) + at(3, "move", 480 + c.dx, 270 + c.dy) +
                      at(4, "up", 480 + c.dx, 270 + c.dy);
        InputScene::Play(replay, frame + 5);
        ASSERT_EQ(reported, std::vector<SwipeDirection>{c.swipe});
        std::vector<int> slides;
        for (const auto& record : InputScene::Queues().inputEvents)
            if (record.type == InputType::Slide) slides.push_back(record.data);
        if (c.slide)
            EXPECT_EQ(slides, std::vector<int>{int(*c.slide)}) << int(c.swipe);
        else
            EXPECT_TRUE(slides.empty());
        frame += 20;
    }
}

TEST_F(InputMgrTest, AConsumedLongPressDropsLongTapsAndTouchDownsUntilItEnds) {
    InputMgr* manager = scene->MakeInputMgr();
    InputScene::Play("2 touch down 0 480 270\n30 touch up 0 480 270\n", 20);
    ASSERT_EQ(InputScene::InputTypes().back(), InputType::Hold);
    InputScene::ClearQueues();
    manager->SetInHold();
    InputScene::RunTo(29);
    EXPECT_TRUE(InputScene::Queues().inputEvents.empty());
    InputScene::RunTo(30);
    EXPECT_EQ(InputScene::InputTypes(), Types{InputType::TouchUp});
    EXPECT_FALSE(manager->dirtyHold);

    // The long press ended: the next press is seen whole again.
    InputScene::ClearQueues();
    InputScene::Play("40 touch down 0 480 270\n42 touch up 0 480 270\n", 42);
    EXPECT_EQ(InputScene::InputTypes(),
              (Types{InputType::Touch, InputType::TouchDown, InputType::TouchUp, InputType::SingleClick}));

    // Consumed twice: an error, and the flag stays.
    manager->SetInHold();
    manager->SetInHold();
    EXPECT_TRUE(manager->dirtyHold);
    EXPECT_EQ(log.Count("\thold状态重复！"), 1);
}

TEST_F(InputMgrTest, ASecondManagerNeitherTakesOverNorListensUnlessTheGameRestarts) {
    InputMgr* first = scene->MakeInputMgr();
    InputMgr* second = scene->MakeInputMgr("Another");
    EXPECT_EQ(InputMgr::Instance(), first);
    InputScene::Play("2 touch down 0 480 270\n4 touch up 0 480 270\n", 15);
    EXPECT_EQ(InputScene::InputTypes(),
              (Types{InputType::Touch, InputType::TouchDown, InputType::TouchUp, InputType::SingleClick}));

    hbr::RestartState::Get().RestartFlag = true;
    InputMgr* third = scene->MakeInputMgr("AfterRestart");
    EXPECT_EQ(InputMgr::Instance(), third);
    hbr::RestartState::Get().RestartFlag = false;
    EXPECT_NE(second, third);
    EXPECT_EQ(log.Count("Has multi InputMgr in scene"), 1);
}

TEST_F(InputMgrTest, ADestroyedManagerQueuesNothing) {
    InputMgr* manager = scene->MakeInputMgr();
    InputScene::RunTo(2);
    kiln::DestroyImmediate(&manager->sceno());
    EXPECT_EQ(InputMgr::Instance(), nullptr);
    InputScene::Play("3 touch down 0 480 270\n5 touch up 0 480 270\n"
                     "10 touch down 0 100 100\n11 touch move 0 200 100\n12 touch up 0 300 100\n"
                     "20 touch down 0 480 270\n40 touch up 0 480 270\n",
                     45);
    EXPECT_TRUE(InputScene::Queues().inputEvents.empty());
}

TEST_F(InputMgrTest, HeldKeysStartMoveOnceAndEndTheKeyboardStickRelativeToTheCamera) {
    kiln::Camera* camera = scene->MakeMainCamera();
    camera->transform().SetEulerAngles({20, 90, 0});
    (new kiln::Sceno("Keys"))->AddComponent<AnalogJoystick>();
    InputScene::Play("2 key down W\n2 key down D\n", 2);
    EXPECT_EQ(InputScene::JoystickTypes(), Types{InputType::JoystickStart});
    InputScene::RunTo(3);
    ASSERT_EQ(InputScene::JoystickTypes(), (Types{InputType::JoystickStart, InputType::JoystickMove}));
    ExpectNear(InputScene::Queues().joystickEvents[1].pos, Expected(*camera, 1, 1));
    InputScene::RunTo(5);
    EXPECT_EQ(InputScene::Queues().joystickEvents.size(), 2u);

    // Turning the camera with the keys held moves along the new ground direction.
    camera->transform().SetEulerAngles({20, 180, 0});
    InputScene::RunTo(6);
    ASSERT_EQ(InputScene::Queues().joystickEvents.size(), 3u);
    ExpectNear(InputScene::Queues().joystickEvents[2].pos, Expected(*camera, 1, 1));

    // Opposite keys cancel: W with S and D leaves D alone; releasing all ends the movement.
    InputScene::Play("7 key down S\n", 7);
    ASSERT_EQ(InputScene::Queues().joystickEvents.size(), 4u);
    ExpectNear(InputScene::Queues().joystickEvents[3].pos, Expected(*camera, 1, 0));
    InputScene::Play("8 key up W\n8 key up S\n8 key up D\n", 9);
    EXPECT_EQ(InputScene::JoystickTypes().back(), InputType::JoystickEnd);
    EXPECT_EQ(InputScene::Queues().joystickEvents.size(), 5u);
}

TEST_F(InputMgrTest, OnThePcTheScriptsHandTheKeysOver) {
    hbr::HbrGlobal::State().Platform = "pc";
    kiln::Camera* camera = scene->MakeMainCamera();
    (new kiln::Sceno("Keys"))->AddComponent<AnalogJoystick>();
    InputScene::Play("2 key down W\n", 4);
    EXPECT_TRUE(InputScene::Queues().joystickEvents.empty());

    AnalogJoystick::ProcessInput(119, 0, -1, 0);
    EXPECT_EQ(InputScene::JoystickTypes(), Types{InputType::JoystickStart});
    AnalogJoystick::ProcessInput(119, 100, 0, 0);
    ASSERT_EQ(InputScene::Queues().joystickEvents.size(), 2u);
    ExpectNear(InputScene::Queues().joystickEvents[1].pos, Expected(*camera, 1, 1));
    AnalogJoystick::ProcessInput(100, 0, 0, 119);
    EXPECT_EQ(InputScene::Queues().joystickEvents.size(), 2u);
    // A key outside the table fails the call and queues nothing.
    EXPECT_THROW(AnalogJoystick::ProcessInput(119, 120, 0, 0), std::out_of_range);
    EXPECT_EQ(InputScene::Queues().joystickEvents.size(), 2u);
    AnalogJoystick::ProcessInput(119, 115, 0, 0);
    EXPECT_EQ(InputScene::JoystickTypes().back(), InputType::JoystickEnd);
}

}  // namespace
