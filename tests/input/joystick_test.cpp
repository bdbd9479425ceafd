// The on-screen stick under replayed touches through the event system: thumb offsets in reference units,
// the radius, the dead zone, the joystick records the input manager queues, the fixed-direction buttons,
// the Dynamic stick and the direction arrow.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "input/joystick/joystick_parts.h"
#include "input/joystick/vext_joystick.h"
#include "input_scene.h"
#include "log_capture.h"

namespace {

using hbr::InputMgr;
using hbr::VextAxis;
using hbr::VextJoystick;
using hbr::EventCenter::InputType;
using hbr::test::InputScene;
using kiln::Vector2;
using kiln::Vector3;
using Types = std::vector<InputType>;

class JoystickTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene.emplace();
    }
    /// Press at the stick's centre (150, 150) on frame `frame`, then the moves given, one a frame.
    static std::string Drag(long long frame, const std::vector<Vector2>& moves, bool release = true) {
        std::string replay = std::to_string(frame) + " touch down 0 150 150\n";
        for (const Vector2& at : moves)
            replay += std::to_string(++frame) + " touch move 0 " + std::to_string(at.x) + " " +
                      std::to_string(at.y) + "\n";
        if (release) replay += std::to_string(++frame) + " touch up 0 0 0\n";
        return replay;
    }
    /// Hooks the stick's move callback.
    void Watch(VextJoystick& stick) {
        stick.onMove.Add({&moves, {1, 0}}, [this](Vector2 values) { moves.push_back(values); });
        stick.onTouchUp.Add({&moves, {2, 0}}, [this] { ++ups; });
    }
    hbr::test::LogCapture log;
    std::optional<InputScene> scene;
    std::vector<Vector2> moves;
    int ups = 0;
};

TEST_F(JoystickTest, TheThumbFollowsTheDragInReferenceUnitsUpToTheRadius) {
    VextJoystick* stick = scene->MakeStick();
    Watch(*stick);
    EXPECT_EQ(stick->GetRadius(), 150);
    // On a 960 x 540 screen under a 1920 x 1080 reference a screen pixel is two units.
    InputScene::Play(Drag(2, {{160, 150}}, false), 3);
    EXPECT_TRUE(stick->dragging);
    EXPECT_NEAR(stick->thumbPosition.x, 20, 1e-3f);
    EXPECT_NEAR(stick->thumbPosition.y, 0, 1e-3f);
    EXPECT_EQ(stick->thumb->anchoredPosition(), stick->thumbPosition);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].x, (20.0f / 150 - 0.1f) / 0.9f, 1e-5f);

    // Far beyond the radius: cut to it in the drag's direction, and the axes report length 1 at most.
    InputScene::Play("4 touch move 0 450 450\n", 4);
    EXPECT_NEAR(glm::length(stick->thumbPosition), 150, 1e-3f);
    EXPECT_NEAR(stick->thumbPosition.x, stick->thumbPosition.y, 1e-3f);
    EXPECT_LE(glm::length(moves.back()), 1 + 1e-5f);
    EXPECT_NEAR(moves.back().x, (std::sqrt(0.5f) - 0.1f) / 0.9f, 1e-4f);

    // Released: the thumb and the base go home and the axes rest.
    InputScene::Play("5 touch up 0 450 450\n", 6);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(stick->dragging);
    EXPECT_EQ(stick->thumbPosition, Vector2(0));
    EXPECT_EQ(stick->sceno().rectTransform()->anchoredPosition(), Vector2(300, 300));
    EXPECT_EQ(stick->axisX.axisValue, 0);
    const std::size_t count = moves.size();
    InputScene::RunTo(8);
    EXPECT_EQ(moves.size(), count);
}

TEST_F(JoystickTest, TheDeadZoneAndTheAxisSettingsShapeTheValues) {
    VextJoystick* stick = scene->MakeStick();
    InputScene::RunTo(1);
    const struct {
        float offset;  ///< Of the radius.
        float value;
    } cases[] = {{0.05f, 0}, {0.1f, 0}, {-0.1f, 0}, {0.55f, 0.5f}, {-0.55f, -0.5f}, {1, 1}};
    for (const auto& c : cases) {
        stick->thumbPosition = {c.offset * 150, c.offset * 150};
        InputScene::RunTo(kiln::Time::frameCount() + 1);
        EXPECT_NEAR(stick->axisX.axisValue, c.value, 1e-5f) << c.offset;
        EXPECT_NEAR(stick->axisY.axisValue, c.value, 1e-5f) << c.offset;
    }
    // Inverted, and with inertia of no frames (which must not divide by zero).
    stick->axisX.invertedAxis = true;
    stick->axisY.isEnertia = true;
    stick->axisY.inertia = 0;
    stick->thumbPosition = {150, 150};
    InputScene::RunTo(kiln::Time::frameCount() + 1);
    EXPECT_EQ(stick->axisX.axisValue, -1);
    EXPECT_EQ(stick->axisY.axisValue, 1);
    // Inertia of four frames closes a quarter of the gap a frame.
    stick->axisY.inertia = 4;
    stick->thumbPosition = {0, 0};
    InputScene::RunTo(kiln::Time::frameCount() + 1);
    EXPECT_NEAR(stick->axisY.axisValue, 0.75f, 1e-5f);
    // A disabled axis reads 0 and takes no thumb offset.
    stick->axisX.enable = false;
    stick->thumbPosition = {150, 0};
    InputScene::RunTo(kiln::Time::frameCount() + 1);
    EXPECT_EQ(stick->axisX.axisValue, 0);
    // A dead zone of the whole travel rests, rather than dividing by zero.
    stick->axisX.enable = true;
    stick->axisX.invertedAxis = false;
    stick->axisX.deadValue = 1;
    stick->thumbPosition = {150, 0};
    InputScene::RunTo(kiln::Time::frameCount() + 1);
    EXPECT_EQ(stick->axisX.axisValue, 0);
}

TEST_F(JoystickTest, AnAxisDrivesItsDirectTransformAsTheSceneSetsItUp) {
    VextJoystick* stick = scene->MakeStick();
    auto* box = new kiln::Sceno("Box");
    stick->axisX.SetDirectTransform(&box->transform());
    stick->axisX.directAction = VextAxis::DirectAction::Translate;
    stick->axisX.speed = 3;
    InputScene::RunTo(1);
    stick->thumbPosition = {150, 0};
    InputScene::RunTo(2);
    // A full push moves speed units a second, for one frame of a thirtieth of a second.
    EXPECT_NEAR(box->transform().position().x, 3.0f / 30, 1e-5f);
    // A force action without a rigid body warns, naming the axis and the object.
    stick->axisX.directAction = VextAxis::DirectAction::Force;
    InputScene::RunTo(3);
    EXPECT_EQ(log.Count("VextAxis : Horizontal No rigidbody on sceno : Box"), 1);
}

TEST_F(JoystickTest, TheInputManagerQueuesStickMovesAlongTheCamerasGround) {
    kiln::Camera* camera = scene->MakeMainCamera();
    InputMgr* manager = scene->MakeInputMgr();
    VextJoystick* stick = scene->MakeStick();
    stick->sceno().AddComponent<hbr::JoystickEventReveiver>();
    InputScene::Play(Drag(2, {{300, 150}, {300, 151}}, false), 2);
    EXPECT_EQ(manager->joystick.Raw(), stick);
    EXPECT_EQ(InputScene::JoystickTypes(), Types{InputType::JoystickStart});
    InputScene::RunTo(3);
    ASSERT_EQ(InputScene::JoystickTypes(), (Types{InputType::JoystickStart, InputType::JoystickMove}));
    EXPECT_NEAR(glm::distance(InputScene::Queues().joystickEvents[1].pos, Vector3(5, 0, 0)), 0, 1e-4f);
    // A step of a pixel changes the stick by less than 0.01: nothing new.
    InputScene::RunTo(4);
    EXPECT_EQ(InputScene::Queues().joystickEvents.size(), 2u);
    // The camera turns under a still stick: a move along its new right.
    camera->transform().SetEulerAngles({0, 90, 0});
    InputScene::RunTo(5);
    ASSERT_EQ(InputScene::Queues().joystickEvents.size(), 3u);
    const Vector3 right = camera->transform().right() * 5.0f;
    EXPECT_NEAR(glm::distance(InputScene::Queues().joystickEvents[2].pos, right), 0, 1e-3f);
    InputScene::Play("6 touch up 0 300 151\n", 6);
    EXPECT_EQ(InputScene::JoystickTypes().back(), InputType::JoystickEnd);
    for (const auto& event : InputScene::Queues().joystickEvents)
        if (event.type == InputType::JoystickMove) {
            EXPECT_NEAR(glm::length(event.pos), 5, 1e-4f);
        }

    // A hidden stick's press queues no start; its release still ends.
    InputScene::ClearQueues();
    stick->SetVisible(false);
    kiln::ui::PointerEventData press;
    press.position = {150, 150};
    stick->OnPointerDown(press);
    stick->OnPointerUp(press);
    EXPECT_EQ(InputScene::JoystickTypes(), Types{InputType::JoystickEnd});

    // Unhooked, the stick's drags reach the queue no more.
    InputScene::ClearQueues();
    stick->SetVisible(true);
    manager->ReleaseVextJoystick(stick);
    InputScene::Play(Drag(10, {{300, 150}, {150, 300}}), 14);
    EXPECT_TRUE(InputScene::Queues().joystickEvents.empty());
}

TEST_F(JoystickTest, AStickOutlivesTheManagerItWasBoundTo) {
    scene->MakeMainCamera();
    InputMgr* manager = scene->MakeInputMgr();
    VextJoystick* stick = scene->MakeStick();
    manager->BindJoystickEvent(stick);
    manager->BindJoystickEvent(stick);
    InputScene::RunTo(1);
    kiln::DestroyImmediate(&manager->sceno());
    EXPECT_EQ(stick->onTouchUp.Count(), 0u);
    InputScene::Play(Drag(2, {{300, 150}}), 5);
    EXPECT_TRUE(InputScene::Queues().joystickEvents.empty());
}

TEST_F(JoystickTest, AStickOfNoSizeOrADragToNoNumberGivesNoValueThatIsNotANumber) {
    scene->MakeMainCamera();
    scene->MakeInputMgr();
    VextJoystick* stick = scene->MakeStick(VextJoystick::JoystickType::Static, {0, 0});
    stick->sceno().AddComponent<hbr::JoystickEventReveiver>();
    // The stick of no size is pressed through a larger area that drives it.
    kiln::Sceno* area = InputScene::MakeElement("Area", scene->canvas->transform(), {300, 300}, {400, 400});
    area->transform().SetAsFirstSibling();
    area->AddComponent<hbr::VextJoystickInput>()->joystick = stick;
    Watch(*stick);
    EXPECT_EQ(stick->GetRadius(), 0);
    // Pressed beside the thumb, inside the area.
    InputScene::Play("2 touch down 0 220 150\n3 touch move 0 240 150\n4 touch move 0 240 220\n", 4);
    EXPECT_EQ(stick->maxPoint, Vector2(400, 400));
    InputScene::Play("5 touch up 0 240 220\n", 6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    kiln::ui::PointerEventData data;
    data.position = {nan, 150};
    stick->OnDrag(data);
    InputScene::RunTo(7);
    EXPECT_EQ(stick->thumbPosition, Vector2(0));
    EXPECT_TRUE(moves.empty());
    for (const auto& event : InputScene::Queues().joystickEvents)
        EXPECT_TRUE(std::isfinite(event.pos.x) && std::isfinite(event.pos.y) && std::isfinite(event.pos.z));
    EXPECT_EQ(InputScene::JoystickTypes(), (Types{InputType::JoystickStart, InputType::JoystickEnd}));
}

TEST_F(JoystickTest, TheBaseStaysWhereItsImageFitsAndReSetReleasesOnlyADrag) {
    VextJoystick* stick = scene->MakeStick();
    Watch(*stick);
    InputScene::RunTo(1);
    const kiln::RectTransform& base = *stick->sceno().rectTransform();
    // The range is 0 to maxPoint (the rest position plus half the base), less half the "Image" child.
    EXPECT_EQ(stick->maxPoint, Vector2(450, 450));
    stick->SetScreenPos({0, 0});
    EXPECT_EQ(base.anchoredPosition(), Vector2(100, 100));
    stick->SetScreenPos({959, 539});
    EXPECT_EQ(base.anchoredPosition(), Vector2(350, 350));
    stick->SetScreenPos({160, 140});
    EXPECT_EQ(base.anchoredPosition(), Vector2(320, 280));
    EXPECT_EQ(stick->thumb->anchoredPosition(), Vector2(0));

    stick->ReSet();
    EXPECT_EQ(ups, 0);
    InputScene::Play(Drag(2, {{200, 150}}, false), 3);
    stick->ReSet();
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(stick->dragging);
}

TEST_F(JoystickTest, AFixedDirectionButtonQueuesItsDirectionAtThePress) {
    scene->MakeMainCamera();
    scene->MakeInputMgr();
    VextJoystick* stick = scene->MakeStick();
    stick->sceno().AddComponent<hbr::JoystickEventReveiver>();
    kiln::Sceno* button = InputScene::MakeElement("Up", stick->transform(), {150, 250}, {60, 60});
    auto* up = button->AddComponent<hbr::JoystickBtn>();
    up->dir = {0, 1};
    up->down = InputScene::MakeElement("Down", button->transform(), {0, 0}, {10, 10}, false);
    up->select = InputScene::MakeElement("Select", button->transform(), {0, 0}, {10, 10}, false);
    up->down->SetActive(false);
    up->select->SetActive(false);
    // The button's centre on screen: the stick's lower-left corner (75, 75) plus (75, 125).
    InputScene::Play("2 touch down 0 150 200\n", 2);
    ASSERT_EQ(InputScene::JoystickTypes(), (Types{InputType::JoystickStart, InputType::JoystickMove}));
    EXPECT_EQ(InputScene::Queues().joystickEvents[1].pos, Vector3(0, 1, 0));
    EXPECT_TRUE(up->down->activeSelf());
    EXPECT_TRUE(up->select->activeSelf());
    // Released without moving: the selection goes, and the stick under it ends the movement.
    InputScene::Play("3 touch up 0 150 200\n", 3);
    EXPECT_FALSE(up->down->activeSelf());
    EXPECT_FALSE(up->select->activeSelf());
    EXPECT_EQ(InputScene::JoystickTypes().back(), InputType::JoystickEnd);
}

TEST_F(JoystickTest, ADynamicStickAppearsUnderATouchInItsAreaAndHidesOnRelease) {
    VextJoystick* stick = scene->MakeStick(VextJoystick::JoystickType::Dynamic);
    stick->joystickArea = VextJoystick::JoystickArea::Left;
    auto* image = stick->GetComponent<kiln::ui::Graphic>();
    EXPECT_FALSE(stick->visible());
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(stick->sceno().rectTransform()->anchorMin(), Vector2(0.5f));
    // A touch on the right half is outside its area.
    InputScene::Play("2 touch down 0 700 300\n3 touch up 0 700 300\n", 4);
    EXPECT_FALSE(stick->visible());
    // On the left half it appears there: 100 pixels left of the centre is 200 units.
    InputScene::Play("5 touch down 0 380 270\n", 5);
    EXPECT_TRUE(stick->visible());
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(stick->sceno().rectTransform()->anchoredPosition(), Vector2(-200, 0));
    // The finger moves on over it: the stick takes the pointer and follows the drag; the release hides it.
    InputScene::Play("6 touch move 0 400 270\n", 6);
    EXPECT_TRUE(stick->isDynamicActif);
    EXPECT_TRUE(stick->dragging);
    EXPECT_NEAR(stick->thumbPosition.x, 40, 1e-3f);
    InputScene::Play("7 touch up 0 400 270\n", 7);
    EXPECT_FALSE(stick->visible());
    EXPECT_FALSE(stick->isDynamicActif);
    EXPECT_FALSE(image->enabled());
}

TEST_F(JoystickTest, TheDirectionArrowShowsWhileTheStickMovesAndTurnsWithIt) {
    VextJoystick* stick = scene->MakeStick();
    auto* arrowPart = stick->sceno().AddComponent<hbr::JoystickDirection>();
    arrowPart->direction = InputScene::MakeElement("Arrow", stick->transform(), {150, 150}, {20, 60}, false);
    arrowPart->background =
        InputScene::MakeElement("Ring", stick->transform(), {150, 150}, {300, 300}, false);
    auto* state = stick->sceno().AddComponent<hbr::JoystickState>();
    state->move = InputScene::MakeElement("Moving", stick->transform(), {0, 0}, {10, 10}, false);
    auto* thumbImage = stick->thumb->Owner()->GetComponent<kiln::ui::Graphic>();
    InputScene::RunTo(1);
    EXPECT_FLOAT_EQ(thumbImage->color().a, 0.5f);

    // Up and to the left, at 45 degrees.
    InputScene::Play(Drag(2, {{110, 190}}, false), 3);
    EXPECT_TRUE(arrowPart->direction->activeSelf());
    EXPECT_TRUE(arrowPart->background->activeSelf());
    EXPECT_TRUE(state->move->activeSelf());
    EXPECT_FLOAT_EQ(thumbImage->color().a, 1);
    const Vector3 pointing = arrowPart->direction->transform().up();
    EXPECT_NEAR(pointing.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(pointing.y, std::sqrt(0.5f), 1e-4f);

    InputScene::Play("4 touch up 0 110 190\n", 4);
    EXPECT_FALSE(arrowPart->direction->activeSelf());
    EXPECT_FALSE(state->move->activeSelf());
    EXPECT_FLOAT_EQ(thumbImage->color().a, 0.5f);
}

}  // namespace
