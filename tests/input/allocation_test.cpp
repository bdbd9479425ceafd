// A screen with the input manager, the on-screen and keyboard sticks and the aiming stick costs no
// allocation in a frame without input.

#include <optional>

#include "allocation_counter.h"
#include "input/joystick/joystick_parts.h"
#include "input/skill/skill_joystick.h"
#include "input_scene.h"

namespace {

using hbr::test::InputScene;

using InputFrameTest = test::CoreTest;

TEST_F(InputFrameTest, AnIdleInputScreenAllocatesNothingInAFrame) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    std::optional<InputScene> scene;
    scene.emplace();
    scene->MakeMainCamera();
    scene->MakeInputMgr();
    hbr::VextJoystick* stick = scene->MakeStick();
    stick->sceno().AddComponent<hbr::JoystickEventReveiver>();
    stick->sceno().AddComponent<hbr::JoystickDirection>();
    stick->sceno().AddComponent<hbr::JoystickState>();
    scene->MakeStick(hbr::VextJoystick::JoystickType::Dynamic);
    (new kiln::Sceno("Keys"))->AddComponent<hbr::AnalogJoystick>();
    InputScene::MakeElement("Aim", scene->canvas->transform(), {1000, 800}, {80, 80})
        ->AddComponent<hbr::SkillJoystick>();
    // A press and a drag first, so that every list has grown to its size.
    InputScene::Play("2 touch down 0 150 150\n3 touch move 0 200 150\n4 touch up 0 200 150\n"
                     "5 key down W\n6 key up W\n",
                     10);
    hbr::test::AllocationCounter counter;
    InputScene::RunTo(15);
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
