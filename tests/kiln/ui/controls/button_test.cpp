// Buttons and the selection: tints and sprites read back from the screen, clicks from replayed touches
// and keys, two fingers at once, and the selected object's events.

#include "kiln/ui/controls/button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "kiln/core/scene.h"
#include "kiln/render/sprite.h"

namespace test {
namespace {

using kiln::Vector2;
using namespace kiln::ui;

// The canvas centre is pixel 32, 24, so the default button covers x 22 to 42 and y 14 to 34. The
// touch positions in the tests below depend on that.
class ButtonTest : public ControlsTest {
protected:
    /// A white 20 x 20 button at `position` from the centre.
    Button* MakeButton(Vector2 position = {0, 0}, Vector2 size = {20, 20}) {
        Image* image = MakeImage(canvas->sceno(), position, size);
        Button* button = image->sceno().AddComponent<Button>();
        // Recording the button itself, not just a count, lets tests check the order of clicks too.
        // The listener holds plain pointers to the fixture and the button.
        button->onClick.AddListener([this, button] { clicks.push_back(button); });
        return button;
    }
    std::vector<Button*> clicks;
};

TEST_F(ButtonTest, AButtonShowsPressedHighlightedAndDisabledTintsAndClicksOnceOnRelease) {
    Button* button = MakeButton();
    const ColorBlock colors = button->colors();
    // The release is one pixel off the press but still on the button; the second touch, at 2, 2,
    // is well outside it.
    Replay("2 touch down 0 32 24\n8 touch up 0 33 25\n12 touch down 0 2 2\n13 touch up 0 2 2\n");
    RunTo(7);  // The pressed tint has faded in (0.1 s).
    ExpectColor(Drawn(32, 24), colors.pressedColor);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(events->currentSelectedGameObject(), &button->sceno());
    // Frames 8 to 11 are three steps of 1/30 s, just the 0.1 s that the fade takes.
    RunTo(11);  // Released: clicked, and still selected, so highlighted.
    EXPECT_EQ(clicks.size(), 1u);
    ExpectColor(Drawn(32, 24), colors.highlightedColor);
    RunTo(16);  // A press on nothing ends the selection.
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    ExpectColor(Drawn(32, 24), {1, 1, 1});

    // Not interactable: the disabled tint, half transparent over the blue screen, and no click.
    button->SetInteractable(false);
    Replay("20 touch down 0 32 24\n21 touch up 0 32 24\n");
    RunTo(24);
    const Color off = colors.disabledColor;
    // Blending over blue (0, 0, 1) leaves each channel times alpha, plus the uncovered share of
    // the blue. A tint of 0.8 at alpha 0.5 would give 0.4, 0.4, 0.9.
    ExpectColor(Drawn(32, 24), {off.r * off.a, off.g * off.a, off.b * off.a + (1 - off.a)});
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ButtonTest, AReleaseOffTheButtonClicksNothingWhileAMoveOnItStillClicks) {
    MakeButton();
    // Released away from the button; then pressed, moved past the drag threshold (nothing here drags)
    // and released on it.
    Replay("2 touch down 0 32 24\n3 touch up 0 60 40\n5 touch down 0 26 24\n6 touch move 0 38 30\n"
           "7 touch up 0 38 30\n");
    // Stops before the second press at frame 5, so the first touch is judged alone.
    RunTo(4);
    EXPECT_TRUE(clicks.empty());
    RunTo(8);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonTest, ASpriteSwapShowsTheSpriteOfEachState) {
    Button* button = MakeButton();
    // Both colours given to Framed are the same, so the sprite is one flat colour and a single
    // pixel tells which sprite shows.
    const auto spriteOf = [](Color color) {
        return kiln::Sprite::Create(Framed(4, 0, color, color).Get(), {0, 0, 4, 4}, {0.5f, 0.5f});
    };
    const kiln::Ref<kiln::Sprite> plain = spriteOf({1, 1, 1, 1});
    button->image()->SetSprite(plain.Get());
    SpriteState sprites;
    sprites.pressedSprite = spriteOf({1, 0, 0, 1});
    sprites.disabledSprite = spriteOf({0, 1, 0, 1});
    button->SetSpriteState(sprites);
    button->SetTransition(Selectable::Transition::SpriteSwap);
    Replay("2 touch down 0 32 24\n4 touch up 0 32 24\n");
    // A swap has no fade to wait for, so one frame after the press is enough.
    RunTo(3);
    ExpectColor(Drawn(32, 24), {1, 0, 0});
    RunTo(5);  // Highlighted has no sprite of its own: the image's shows.
    ExpectColor(Drawn(32, 24), {1, 1, 1});
    button->SetInteractable(false);
    RunTo(6);
    ExpectColor(Drawn(32, 24), {0, 1, 0});
}

TEST_F(ButtonTest, ReturnSubmitsTheSelectedButtonAndTwoFingersPressTwoButtonsAtOnce) {
    // The buttons are centred on pixels 17 and 47 and are 10 wide, so they cover x 12 to 22 and 42
    // to 52, and each finger lands on just one.
    Button* left = MakeButton({-15, 0}, {10, 10});
    Button* right = MakeButton({15, 0}, {10, 10});
    Replay(R"(2 key down Return
3 key up Return
4 touch down 0 17 24
5 touch down 1 47 24
6 touch up 1 47 24
8 touch up 0 17 24
10 key down Return
)");
    RunTo(2);  // Nothing is selected: Return does nothing.
    EXPECT_TRUE(clicks.empty());
    RunTo(5);
    // Each finger has a pointer of its own, pressing its own button.
    ASSERT_TRUE(events->TouchPointer(0) && events->TouchPointer(1));
    EXPECT_EQ(events->TouchPointer(0)->pointerPress.Raw(), &left->sceno());
    EXPECT_EQ(events->TouchPointer(1)->pointerPress.Raw(), &right->sceno());
    // All pointers share one selection: the press at frame 5 took it from the left button, though
    // that one is still held.
    EXPECT_EQ(events->currentSelectedGameObject(), &right->sceno());
    RunTo(7);
    // Only finger 1 has lifted. The left button stays pressed and unclicked until finger 0 lifts
    // at frame 8.
    EXPECT_EQ(clicks, (std::vector<Button*>{right}));
    EXPECT_FALSE(events->TouchPointer(1));
    EXPECT_EQ(left->currentSelectionState(), Selectable::SelectionState::Pressed);
    RunTo(8);
    EXPECT_EQ(clicks, (std::vector<Button*>{right, left}));
    RunTo(10);  // The last press selected the right one: Return clicks it.
    EXPECT_EQ(clicks, (std::vector<Button*>{right, left, right}));
}

/// Records the selection events its object receives.
class SelectionRecorder : public kiln::Behaviour,
                          public ISelectHandler,
                          public IDeselectHandler,
                          public IUpdateSelectedHandler,
                          public ISubmitHandler {
public:
    void OnSelect(BaseEventData&) override {
        log.push_back(Name() + " select");
        // Asks for another selection while this one is still being made, which the event system
        // has to refuse.
        if (stealSelection) EventSystem::current()->SetSelectedGameObject(nullptr);
    }
    void OnDeselect(BaseEventData&) override { log.push_back(Name() + " deselect"); }
    void OnUpdateSelected(BaseEventData& data) override {
        ++updates;
        // Using the event claims the frame, which keeps a Return in the same frame from becoming a
        // submit.
        if (useUpdates) data.Use();
    }
    void OnSubmit(BaseEventData&) override { log.push_back(Name() + " submit"); }
    // Shared by all recorders, so the order of events across objects can be compared. It outlives
    // a test, so a test must clear it first.
    static inline std::vector<std::string> log;
    int updates = 0;
    bool useUpdates = false;
    bool stealSelection = false;
};

TEST_F(ButtonTest, TheSelectedObjectGetsAnUpdateEachFrameAndASubmitUnlessTheUpdateUsedTheFrame) {
    kiln::Types::Register<SelectionRecorder, kiln::Behaviour>();
    SelectionRecorder::log.clear();
    auto* a = (new kiln::Sceno("a"))->AddComponent<SelectionRecorder>();
    auto* b = (new kiln::Sceno("b"))->AddComponent<SelectionRecorder>();
    events->SetSelectedGameObject(&a->sceno());
    events->SetSelectedGameObject(&a->sceno());  // Already selected: nothing.
    events->SetSelectedGameObject(&b->sceno());
    // The old object hears its deselect before the new one hears its select, and the repeated
    // selection of a left no entry.
    EXPECT_EQ(SelectionRecorder::log, (std::vector<std::string>{"a select", "a deselect", "b select"}));
    Replay("2 key down Return\n3 key up Return\n4 key down Return\n");
    RunTo(3);
    // b was selected before frame 1, so frames 1, 2 and 3 each update it; a lost the selection
    // before any frame ran.
    EXPECT_EQ(b->updates, 3);
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(SelectionRecorder::log.back(), "b submit");
    b->useUpdates = true;
    RunTo(4);
    EXPECT_EQ(SelectionRecorder::log.back(), "b submit");
    // A second submit would also end the log with "b submit", so only the size shows that the
    // Return of frame 4 was held back: three selection events and one submit.
    EXPECT_EQ(SelectionRecorder::log.size(), 4u);

    // Selecting from inside a selection is refused.
    a->stealSelection = true;
    events->SetSelectedGameObject(&a->sceno());
    EXPECT_EQ(events->currentSelectedGameObject(), &a->sceno());
    // Stops the test if no error was reported, since back() needs an entry.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("already selecting"), std::string::npos) << errors.back();
    // A destroyed selection is none.
    kiln::DestroyImmediate(&a->sceno());
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    // Runs two more frames after the selected object is gone, so the per-frame update meets an
    // empty selection.
    RunTo(6);
}

/// Destroys its partner on the same object when clicked.
class Destroyer : public kiln::Behaviour, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override {
        ++calls;
        // Runs while the click is still being passed along the object's handlers, so the partner
        // disappears before its turn.
        if (partner) kiln::DestroyImmediate(partner);
    }
    Destroyer* partner = nullptr;
    int calls = 0;
};

TEST_F(ButtonTest, AHandlerThatDestroysTheNextOneOnItsObjectStopsThatOnesCall) {
    kiln::Types::Register<Destroyer, kiln::Behaviour>();
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {20, 20});
    auto* first = image->sceno().AddComponent<Destroyer>();
    auto* second = image->sceno().AddComponent<Destroyer>();
    // Only the first handler gets a partner; the second has none and would merely count a call.
    first->partner = second;
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(3);
    EXPECT_EQ(first->calls, 1);
    // The second handler is destroyed and cannot be asked for its count, so the test looks at what
    // is left on the object.
    EXPECT_EQ(image->sceno().GetComponents<Destroyer>().size(), 1u);
}

/// A counter that stored calls reach by method name.
class Counter : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<Counter>& type) {
        // Stored calls find the methods by these strings, so renaming one here breaks the calls
        // and templates that use it.
        type.Message<&Counter::Add>("Add").Message<&Counter::Flag>("Flag");
    }
    void Add(int amount) { total += amount; }
    void Flag(bool on) { flags.push_back(on); }
    int total = 0;
    std::vector<bool> flags;
};

TEST_F(ButtonTest, EventsCallStoredCallsThenListenersAndTakeChangesWhileInvoking) {
    kiln::Types::Register<Counter, kiln::Behaviour>();
    auto* counter = (new kiln::Sceno("counter"))->AddComponent<Counter>();
    Event<bool> event;
    // The target is the object, not the component. The call passes its stored 5 whatever value the
    // event is invoked with.
    event.persistentCalls.push_back({&counter->sceno(), "Add", PersistentArgument::Int, false, 5, 0, {}});
    event.persistentCalls.push_back(
        {&counter->sceno(), "Flag", PersistentArgument::Dynamic, false, 0, 0, {}});
    std::vector<std::string> order;
    struct Listener {
        std::vector<std::string>* order;
        void On(bool on) { order->push_back(on ? "member on" : "member off"); }
    } member{&order};
    // The object and method together identify this listener, so the same pair removes it later.
    event.AddListener(&member, &Listener::On);
    event.AddListener([&](bool) {
        order.push_back("lambda");
        // Removed during the call: not called again; added: waits for the next call.
        event.RemoveListener(&member, &Listener::On);
        // The lambda adds one more of these on each Invoke. The second Invoke runs the one added
        // by the first, and its own addition is not heard.
        event.AddListener([&](bool) { order.push_back("late"); });
    });
    event.Invoke(true);
    EXPECT_EQ(counter->total, 5);
    EXPECT_EQ(counter->flags, (std::vector<bool>{true}));
    EXPECT_EQ(order, (std::vector<std::string>{"member on", "lambda"}));
    order.clear();
    event.Invoke(false);
    EXPECT_EQ(order, (std::vector<std::string>{"lambda", "late"}));
    // Already removed during the first Invoke, so there is nothing to find and the result is
    // false.
    EXPECT_FALSE(event.RemoveListener(&member, &Listener::On));
    // Run-time listeners go; stored calls stay.
    event.RemoveAllListeners();
    EXPECT_EQ(event.listenerCount(), 0);
    event.Invoke(true);
    // Three invocations have each added the stored 5; the last one came after the run-time
    // listeners were removed.
    EXPECT_EQ(counter->total, 15);
    EXPECT_EQ(event.GetPersistentEventCount(), 2);
    EXPECT_EQ(event.GetPersistentMethodName(1), "Flag");
}

TEST_F(ButtonTest, AStoredClickCallComesWithATemplateAndFollowsItsCopy) {
    // The template names this type only as the string "Counter", so it is registered before the
    // template is read.
    kiln::Types::Register<Counter, kiln::Behaviour>();
    // The click call finds its target by a path that starts at the template's root, and passes the
    // stored 2.
    kiln::Sceno* panel = kiln::Scenes::InstantiateTemplate(R"({ "name": "Panel", "rect": {}, "children": [
        { "name": "Counter", "components": [ { "type": "Counter" } ] },
        { "name": "Ok", "rect": { "sizeDelta": [20, 20] }, "components": [ { "type": "Image" },
          { "type": "Button", "onClick": { "persistentCalls": [ { "target": { "ref": "Panel/Counter" },
              "methodName": "Add", "argument": 3, "intArgument": 2 } ] } } ] } ] })",
                                                           "panel.template", &canvas->sceno());
    kiln::Sceno* copy = kiln::Instantiate(*panel, &canvas->sceno());
    // Both panels have their Ok button at the same place, so the first is hidden to let the touch
    // reach the copy's.
    panel->SetActive(false);
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(3);
    // The copy's button must call the copy's own counter: had the reference still led to the first
    // panel, this total would be 0.
    EXPECT_EQ(copy->transform().Find("Counter")->Owner()->GetComponent<Counter>()->total, 2);
    EXPECT_EQ(panel->transform().Find("Counter")->Owner()->GetComponent<Counter>()->total, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace test
