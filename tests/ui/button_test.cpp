// Buttons that report to the scripts: replayed touches through the event system fill the widget
// queues; the pressed look shows on screen; events pass on to what lies below.

#include "kiln/ui/controls/button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "ui/controls/k_button.h"
#include "ui/state/state_changeable.h"
#include "ui/widget/container.h"
#include "widget_fixture.h"

namespace test {
namespace {

using hbr::ui::KButton;
using kiln::Vector2;
using namespace kiln::ui;

class KButtonTest : public WidgetTest {
protected:
    /// A white button of `size` at `position` from the centre.
    template <class B = KButton>
    B* MakeButton(Vector2 position = {0, 0}, Vector2 size = {20, 20}, kiln::Sceno* parent = nullptr) {
        Image* image = MakeImage(parent ? *parent : canvas->sceno(), position, size);
        return image->Owner()->AddComponent<B>();
    }
};

/// Counts the clicks and submits that reach an object below.
class Below : public kiln::Behaviour, public IPointerClickHandler, public ISubmitHandler {
public:
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    void OnSubmit(BaseEventData&) override { ++submits; }
    int clicks = 0;
    int submits = 0;
};

TEST_F(KButtonTest, ATouchQueuesEnterPressReleaseClickAndExitWithThePressPosition) {
    KButton* button = MakeButton();
    const int enter = button->AddClickEnterListener(), down = button->AddClickBeginListener(),
              up = button->AddClickEndListener(), click = button->AddClickListener(),
              exit = button->AddClickExitListener(), position = button->AddClickEndWithPosListener();
    EXPECT_EQ((std::vector<int>{enter, down, up, click, exit, position}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    std::vector<int> heard;
    button->onClick().AddListener([&](int id) { heard.push_back(id); }, {&heard, {1, 0}}, "test", "heard");

    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n"
           // Pressed, dragged off and released there: no click, and the press position is reported.
           "5 touch down 0 30 22\n6 touch move 0 60 40\n7 touch up 0 60 40\n");
    RunTo(4);
    EXPECT_EQ(TakeVoid(), (std::vector<std::int32_t>{enter, down, up, click, exit}));
    ASSERT_EQ(Queues().UIPositionEvent.size(), 1u);
    EXPECT_EQ(Queues().UIPositionEvent[0].id, position);
    EXPECT_EQ(Queues().UIPositionEvent[0].x, 32);
    EXPECT_EQ(heard, std::vector<int>{click});
    Queues().UIPositionEvent.clear();

    RunTo(8);
    EXPECT_EQ(TakeVoid(), (std::vector<std::int32_t>{enter, down, exit, up}));
    ASSERT_EQ(Queues().UIPositionEvent.size(), 1u);
    EXPECT_EQ(Queues().UIPositionEvent[0].x, 30);
    EXPECT_EQ(Queues().UIPositionEvent[0].y, 22);

    // Cleared ids report nothing; the events still run.
    button->CleanUpAllListener();
    Replay("9 touch down 0 32 24\n10 touch up 0 32 24\n");
    RunTo(11);
    EXPECT_TRUE(TakeVoid().empty());
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.back(), 0);
}

TEST_F(KButtonTest, AClickIsQueuedOnceUnderTheLatestIdWhoeverIssuedItAndEvenWhenDisabled) {
    auto* container = Child(canvas->sceno(), "Panel", {0, 0}, {64, 48})->AddComponent<hbr::ui::KContainer>();
    KButton* left = MakeButton({-15, 0}, {10, 10}, &container->sceno());
    left->Owner()->SetName("Left");
    KButton* right = MakeButton({15, 0}, {10, 10}, &container->sceno());
    right->Owner()->SetName("Right");
    Child(container->sceno(), "Plain");

    const int first = left->AddClickListener();
    const int second = left->AddClickListener();
    const int child = container->AddChildButtonClickListener("Right");
    EXPECT_EQ((std::vector<int>{first, second, child}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(container->AddChildButtonClickListener("Plain"), -1);
    EXPECT_EQ(container->AddChildButtonClickListener("Missing/Right"), -1);
    EXPECT_EQ(hbr::ui::KContainer::GlobalUIEventId(), 3);
    EXPECT_EQ(right->ClickEventId(), child);

    right->SetInteractable(false);
    // Both fingers in one frame, then the left one twice.
    Replay("2 touch down 0 47 24\n2 touch down 1 17 24\n3 touch up 0 47 24\n3 touch up 1 17 24\n"
           "5 touch down 0 17 24\n6 touch up 0 17 24\n7 touch down 0 17 24\n8 touch up 0 17 24\n");
    RunTo(9);
    EXPECT_EQ(TakeVoid(), (std::vector<std::int32_t>{child, second, second, second}));
}

TEST_F(KButtonTest, APassedEventReachesWhatLiesBelowOnceEvenUnderTwoButtonsThatPassIt) {
    // Below everything: something that counts; over it two buttons that pass events on, each with a
    // state image of its own over its graphic.
    kiln::Types::Register<Below, kiln::Behaviour>();
    Image* floor = MakeImage(canvas->sceno(), {0, 0}, {40, 40});
    auto* below = floor->Owner()->AddComponent<Below>();
    KButton* lower = MakeButton({0, 0}, {30, 30});
    KButton* upper = MakeButton({0, 0}, {20, 20});
    for (KButton* button : {lower, upper}) {
        ChildImage(button->sceno(), "normal", {10, 10}, {1, 1, 1, 1});
        button->SetPassEvent(true);
    }
    const int upperId = upper->AddClickListener(), lowerId = lower->AddClickListener();
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(4);
    EXPECT_EQ(TakeVoid(), (std::vector<std::int32_t>{upperId, lowerId}));
    EXPECT_EQ(below->clicks, 1);
    EXPECT_EQ(below->submits, 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(KButtonTest, PressureIsThatOfTheTouchThatPressedAndNoneForTheMouse) {
    KButton* button = MakeButton();
    float held = -1;
    button->onPointerDown().AddListener([&](KButton& b, PointerEventData&) { held = b.Pressure(); },
                                        {&held, {1, 0}}, "test", "held");
    Replay("2 touch down 0 32 24\n4 touch up 0 32 24\n");
    RunTo(3);
    // The listener runs before the press is recorded; by the next frame the touch is known.
    EXPECT_EQ(button->pointId, 0);
    EXPECT_EQ(button->Pressure(), 1);
    EXPECT_EQ(button->MaximumPossiblePressure(), 1);
    RunTo(5);
    EXPECT_EQ(button->Pressure(), 0);  // The finger has gone.

    PointerEventData mouse;
    mouse.pointerId = -1;
    button->pressure = 0.5f;
    button->OnPointerEnter(mouse);
    EXPECT_EQ(button->pointId, -1);
    EXPECT_EQ(button->Pressure(), 0);
    EXPECT_EQ(button->pressure, 0.5f);  // Only a pointer beyond the touches clears the stored values.
    mouse.pointerId = 3;
    button->OnPointerEnter(mouse);
    EXPECT_EQ(button->pressure, 0);
    EXPECT_GE(held, 0);
}

TEST_F(KButtonTest, TheLabelIsTheFirstDirectChildsStateTextAndNoneWithoutOne) {
    KButton* button = MakeButton();
    Child(button->sceno(), "Text")->AddComponent<Text>();
    EXPECT_EQ(button->Label(), nullptr);
    kiln::Sceno* deep = Child(*Child(button->sceno(), "Box"), "Label");
    deep->AddComponent<hbr::ui::StateText>();
    EXPECT_EQ(button->Label(), nullptr);
    auto* label = Child(button->sceno(), "Label")->AddComponent<hbr::ui::StateText>();
    EXPECT_EQ(button->Label(), label);
}

TEST_F(KButtonTest, AListenerMayDestroyItsButtonWhileItsEventRuns) {
    KButton* button = MakeButton();
    const int id = button->AddClickListener();
    int runs = 0;
    // The first listener destroys the button at the end of the frame, adds a listener and takes off
    // another; the press and the click still go on.
    button->onClick().AddListener(
        [&, button](int) {
            ++runs;
            kiln::Destroy(button->Owner());
            button->onClick().AddListener([&](int) { runs += 100; }, {&runs, {3, 0}}, "test", "late");
            button->onClick().RemoveListener({&runs, {2, 0}}, "test", "second");
        },
        {&runs, {1, 0}}, "test", "first");
    button->onClick().AddListener([&](int) { runs += 10; }, {&runs, {2, 0}}, "test", "second");
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(4);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TakeVoid(), std::vector<std::int32_t>{id});

    // One that destroys it at once, called as a script calls the handler.
    KButton* other = MakeButton();
    other->AddClickListener();
    kiln::Ref<KButton> held(other);
    other->onClick().AddListener([other](int) { kiln::DestroyImmediate(other->Owner()); }, {other, {1, 0}},
                                 "test", "now");
    PointerEventData data;
    other->OnPointerClick(data);
    EXPECT_FALSE(held);
    EXPECT_TRUE(TakeVoid().empty());
}

TEST_F(KButtonTest, TheStateImagesShowThePressedChildOnScreen) {
    // An invisible button whose look is a state image below it: white normally, red while down.
    kiln::Sceno* object = Child(canvas->sceno(), "Button");
    object->AddComponent<hbr::ui::KButtonHitArea>();
    auto* button = object->AddComponent<KButton>();
    kiln::Sceno* look = Child(*object, "Look");
    look->AddComponent<hbr::ui::StateImage>();
    ChildImage(*look, "normal", {20, 20}, {1, 1, 1, 1});
    ChildImage(*look, "down", {20, 20}, {1, 0, 0, 1})->Owner()->SetActive(false);
    Replay("2 touch down 0 32 24\n4 touch up 0 32 24\n6 touch down 0 5 5\n");
    RunTo(3);
    ExpectColor(Drawn(32, 24), {1, 0, 0});
    RunTo(5);  // Released and selected: "over", which the image lacks, shows "normal".
    EXPECT_EQ(look->GetComponent<hbr::ui::StateImage>()->State(), "normal");
    ExpectColor(Drawn(32, 24), {1, 1, 1});
    button->SetInteractable(false);  // "disable" falls back to "normal" too.
    ExpectColor(Drawn(32, 24), {1, 1, 1});
    ExpectColor(Drawn(5, 5), {0, 0, 1});

    // With its ray casts off, the holder's images take no hits: the press goes to nothing.
    button->SetInteractable(true);
    object->GetComponent<hbr::ui::KButtonHitArea>()->SetEnabled(false);
    const int id = button->AddClickListener();
    look->GetComponent<hbr::ui::StateImage>()->SetRaycast(false);
    Replay("8 touch down 0 32 24\n9 touch up 0 32 24\n");
    RunTo(10);
    EXPECT_TRUE(TakeVoid().empty());
    look->GetComponent<hbr::ui::StateImage>()->SetRaycast(true);
    Replay("11 touch down 0 32 24\n12 touch up 0 32 24\n");
    RunTo(13);
    EXPECT_EQ(TakeVoid(), std::vector<std::int32_t>{id});
}

TEST_F(KButtonTest, AShrinkableButtonShrinksWhilePressedAndComesBackWhenReleasedOrDisabled) {
    auto* button = MakeButton<hbr::ui::KShrinkableButton>();
    button->transform().SetLocalScale({2, 2, 1});
    const auto scale = [&] { return button->transform().localScale().x; };
    Replay("2 touch down 0 32 24\n8 touch up 0 32 24\n14 touch down 0 32 24\n");
    RunTo(3);
    EXPECT_GT(scale(), 1.8f);
    EXPECT_LT(scale(), 2);
    RunTo(5);  // 0.1 s of game time has passed: 0.9 of the scale before the press.
    EXPECT_FLOAT_EQ(scale(), 1.8f);
    RunTo(7);  // A finished shrink stays shrunk.
    EXPECT_FLOAT_EQ(scale(), 1.8f);
    RunTo(12);
    EXPECT_FLOAT_EQ(scale(), 2);
    EXPECT_FLOAT_EQ(button->transform().localScale().z, 1);
    RunTo(15);  // Pressed again, and switched off mid-shrink: the scale comes back at once.
    EXPECT_LT(scale(), 2);
    button->SetEnabled(false);
    EXPECT_FLOAT_EQ(scale(), 2);

    button->SetEnabled(true);
    button->ShrinkEnabled(false);
    Replay("17 touch down 0 32 24\n");
    RunTo(20);
    EXPECT_FLOAT_EQ(scale(), 2);
}

TEST_F(KButtonTest, ADummyButtonWithoutAGraphicIsClickableOverItsRectAndDrawsNothing) {
    kiln::Sceno* object = Child(canvas->sceno(), "Dummy", {0, 0}, {20, 20});
    auto* button = object->AddComponent<hbr::ui::KDummyButton>();
    EXPECT_NE(object->GetComponent<hbr::ui::KButtonHitArea>(), nullptr);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Replay("2 touch down 0 40 30\n3 touch up 0 40 30\n5 touch down 0 50 30\n6 touch up 0 50 30\n");
    RunTo(7);
    EXPECT_EQ(clicks, 1);
    ExpectColor(Drawn(32, 24), {0, 0, 1});
}

}  // namespace
}  // namespace test
