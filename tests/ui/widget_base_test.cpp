// The widget base: listener ids, events that refuse a listener twice, the pool of lists, look-ups by
// path and name, sizing to the children, and the queues that the scripts drain.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/scene.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/button.h"
#include "services/events/event_center.h"
#include "ui/widget/collect_clk.h"
#include "ui/widget/component_event.h"
#include "ui/widget/component_utility.h"
#include "ui/widget/container.h"
#include "ui/widget/object_pool.h"
#include "widget_fixture.h"

namespace test {
namespace {

using hbr::ui::KComponentEvent;
using hbr::ui::KContainer;
namespace Utility = hbr::ui::KComponentUtility;

using WidgetBaseTest = WidgetTest;

// Covers the parts that widgets share: listener ids, events, pooled lists, child look-ups, sizing,
// component removal, click collection and the queues. The event tests register listeners under a
// target and a key, raise the event through the field that holds it and compare the calls and the
// logged warnings. The tests on objects build small trees under the fixture's canvas and run
// frames where a result only appears later. Counter is the listener target for the plain event
// test, and its type and method names appear in the expected warnings.
struct Counter {
    void Hit(int value) { seen.push_back(value); }
    std::vector<int> seen;
};

TEST_F(WidgetBaseTest, ListenerIdsStartAtOneAndCountOnFromWhatTheScriptsSet) {
    // The counter holds the last id handed out, so 0 means none yet, and setting it to 100 makes
    // the next id 101.
    EXPECT_EQ(KContainer::GlobalUIEventId(), 0);
    EXPECT_EQ(KContainer::NewListenerId(), 1);
    EXPECT_EQ(KContainer::NewListenerId(), 2);
    KContainer::SetGlobalUIEventId(100);
    EXPECT_EQ(KContainer::NewListenerId(), 101);
    // A script may set the largest id; the next one wraps rather than overflowing.
    KContainer::SetGlobalUIEventId(2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be spelled as one negated literal.
    EXPECT_EQ(KContainer::NewListenerId(), -2147483647 - 1);
}

TEST_F(WidgetBaseTest, AnEventTakesEachListenerOnceAndWarnsOfARepeatOrAnUnknownRemoval) {
    std::shared_ptr<KComponentEvent<int>> field;
    KComponentEvent<int>::InvokeEvent(field, 1);  // Nobody asked for it: nothing happens.
    // Raising an event does not create it; GetEvent does that on the first request and then
    // returns the same object.
    EXPECT_FALSE(field);

    Counter counter;
    auto& event = KComponentEvent<int>::GetEvent(field);
    EXPECT_EQ(&KComponentEvent<int>::GetEvent(field), &event);
    EXPECT_TRUE(event.AddListener<&Counter::Hit>(&counter));
    EXPECT_FALSE(event.AddListener<&Counter::Hit>(&counter));
    KComponentEvent<int>::InvokeEvent(field, 7);
    // One call although the listener was added twice: the repeat was refused and not counted.
    EXPECT_EQ(counter.seen, std::vector<int>{7});
    EXPECT_TRUE(event.RemoveListener<&Counter::Hit>(&counter));
    EXPECT_FALSE(event.RemoveListener<&Counter::Hit>(&counter));
    KComponentEvent<int>::InvokeEvent(field, 8);
    EXPECT_EQ(counter.seen, std::vector<int>{7});

    // The names come from the listener's type and member function, and each refused call logs one
    // line.
    EXPECT_EQ(log.Count("重复添加事件监听 Target Counter Method Hit"), 1);
    EXPECT_EQ(log.Count("未添加过该事件监听 Target Counter Method Hit"), 1);
}

TEST_F(WidgetBaseTest, AListenerMayDestroyTheWidgetOrChangeTheListenersWhileTheEventRuns) {
    auto* object = new kiln::Sceno("Widget", true);
    auto* widget = object->AddComponent<KContainer>();
    // Owns the event's field on the heap so that the listener can delete it in the middle of a
    // raise. The raise has to keep the event alive by itself, because the field passed to it is
    // gone before it returns.
    struct Holder {
        std::shared_ptr<KComponentEvent<int>> event;
    };
    auto* holder = new Holder;
    auto& event = KComponentEvent<int>::GetEvent(holder->event);
    std::vector<std::string> calls;
    // The three keys share one address and differ only in their second part, so the event takes
    // them as separate listeners, and `second` can be removed by its key alone.
    const hbr::ui::ListenerKey first{&calls, {1, 0}}, second{&calls, {2, 0}}, late{&calls, {3, 0}};
    event.AddListener(
        [&](int) {
            calls.push_back("first");
            // Adds one (for the next raise), removes the second, and destroys the widget and the
            // holder of its event at once.
            event.AddListener([&](int) { calls.push_back("late"); }, late, "test", "late");
            event.RemoveListener(second, "test", "second");
            kiln::DestroyImmediate(object);
            delete holder;
        },
        first, "test", "first");
    event.AddListener([&](int) { calls.push_back("second"); }, second, "test", "second");
    // Tracks the widget without keeping it alive; it turns false once the object is destroyed.
    kiln::Ref<KContainer> alive(widget);
    KComponentEvent<int>::InvokeEvent(holder->event, 1);
    // `second` was removed before its turn and is skipped, while `late` was added during the raise
    // and has to wait for the next one.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FALSE(alive);
}

TEST_F(WidgetBaseTest, APoolHandsAnElementGivenBackTwiceToOneHolderOnly) {
    hbr::ui::ListPool<int> pool;
    std::vector<int>& first = pool.Get();
    EXPECT_EQ(pool.TotalCount(), 1);
    first.push_back(3);
    pool.Release(first);
    EXPECT_EQ(pool.InactiveCount(), 1);
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_TRUE(first.empty());  // The release action empties a list.
    // The second release is refused with a warning. Were the list stored twice, the two Get calls
    // below would hand the same one to two holders.
    pool.Release(first);
    EXPECT_EQ(pool.InactiveCount(), 1);
    std::vector<int>& again = pool.Get();
    std::vector<int>& other = pool.Get();
    // The returned list is reused first. Only the next Get creates another, which brings the total
    // to 2.
    EXPECT_EQ(&again, &first);
    EXPECT_NE(&other, &first);
    EXPECT_EQ(pool.TotalCount(), 2);
    EXPECT_EQ(pool.ActiveCount(), 2);
    std::vector<int> foreign;
    // A list that the pool did not create is not taken in, so nothing becomes available.
    pool.Release(foreign);
    EXPECT_EQ(pool.InactiveCount(), 0);
    {
        // The lease gives its list back when the scope ends, without a call to Release.
        auto lease = pool.Take();
        lease->push_back(1);
    }
    EXPECT_EQ(pool.InactiveCount(), 1);
    EXPECT_EQ(log.Count("重复回收该元素~"), 1);
}

TEST_F(WidgetBaseTest, ChildrenAreFoundByPathOfDirectChildrenOrByPartOfADirectChildsName) {
    kiln::Sceno& root = canvas->sceno();
    kiln::Sceno* panel = Child(root, "Panel");
    kiln::Sceno* deep = Child(*panel, "list_item_deep");
    kiln::Sceno* item = Child(root, "list_item_0");
    Child(root, "list_item_1");
    auto* container = Child(root, "Box")->AddComponent<KContainer>();
    Child(container->sceno(), "Image_bar")->AddComponent<kiln::ui::Image>();

    EXPECT_EQ(Utility::GetChild(root, "Panel/list_item_deep"), deep);
    // A path starts at the direct children, so a deeper object is not found by its bare name.
    EXPECT_EQ(Utility::GetChild(root, "list_item_deep"), nullptr);
    EXPECT_EQ(Utility::GetChild(root, "Panel/missing"), nullptr);
    // Two direct children contain "item", and the first in order wins. The deeper list_item_deep
    // is not considered.
    EXPECT_EQ(Utility::FuzzySeachChild(root, "item"), item);
    EXPECT_EQ(Utility::FuzzySeachChild(root, "deep"), nullptr);
    // The match is case-sensitive.
    EXPECT_EQ(Utility::FuzzySeachChild(root, "Item"), nullptr);

    EXPECT_NE(container->GetChildComponent<kiln::ui::Image>("Image_bar"), nullptr);
    // The child exists but has no Text, which gives null just as a missing child does.
    EXPECT_EQ(container->GetChildComponent<kiln::ui::Text>("Image_bar"), nullptr);
    EXPECT_EQ(container->AddChildComponent<kiln::ui::Text>("missing"), nullptr);
    // Adds the component to the child found by name; with no such child, as above, nothing is
    // created.
    EXPECT_NE(container->AddChildComponent<kiln::ui::Button>("Image_bar"), nullptr);
    container->SetVisible(false);
    EXPECT_FALSE(container->Visible());
    EXPECT_FALSE(container->sceno().activeSelf());
}

TEST_F(WidgetBaseTest, AContainerSizesItselfToItsActiveChildren) {
    auto* container = Child(canvas->sceno(), "Box", {0, 0}, {300, 300})->AddComponent<KContainer>();
    kiln::RectTransform& rect = *container->sceno().rectTransform();
    container->RecalculateSize();
    // With no children the container shrinks to zero and does not keep its 300 x 300.
    EXPECT_EQ(rect.sizeDelta(), (kiln::Vector2{0, 0}));
    Child(container->sceno(), "a", {10, -20}, {100, 30});
    Child(container->sceno(), "b", {-5, 10}, {40, 25});
    Child(container->sceno(), "hidden", {500, -500}, {10, 10})->SetActive(false);
    container->RecalculateSize();
    // Child a reaches furthest both ways: 10 across plus 100 wide is 110, and 20 down plus 30 high
    // is 50. The inactive child is left out; counted, it would have pushed both past 500.
    EXPECT_EQ(rect.sizeDelta(), (kiln::Vector2{110, 50}));
}

TEST_F(WidgetBaseTest, ComponentsGoFromAWholeSubtreeAndTheCanvasPassesTheWidgetChannels) {
    kiln::Sceno* top = Child(canvas->sceno(), "Top");
    kiln::Sceno* hidden = Child(*top, "Hidden");
    // Also takes Below out of the active hierarchy, so the removal has to walk through inactive
    // objects.
    hidden->SetActive(false);
    kiln::Sceno* below = Child(*hidden, "Below");
    for (kiln::Sceno* object : {top, hidden, below}) object->AddComponent<kiln::ui::Image>();
    // Asking for Graphic also removes the Image components derived from it. With false as the last
    // argument they stay until the frame ends; the call with true further down removes them at
    // once.
    Utility::RemoveComponentRecursively(*top, kiln::Types::Of<kiln::ui::Graphic>(), false);
    EXPECT_NE(below->GetComponent<kiln::ui::Image>(), nullptr);  // Gone at the end of the frame.
    Frames();
    for (kiln::Sceno* object : {top, hidden, below})
        EXPECT_EQ(object->GetComponent<kiln::ui::Image>(), nullptr);
    below->AddComponent<kiln::ui::Text>();
    Utility::RemoveComponentRecursively(*top, kiln::Types::Of<kiln::ui::Text>(), true);
    EXPECT_EQ(below->GetComponent<kiln::ui::Text>(), nullptr);

    kiln::ui::Canvas& made = Utility::EnsureCanvas(*top);
    EXPECT_EQ(made.additionalShaderChannels(), 25u);
    // A second call finds the canvas already there and adds no other.
    EXPECT_EQ(&Utility::EnsureCanvas(*top), &made);

    kiln::Sceno* moved = Child(*below, "Moved", {30, 40});
    moved->transform().SetLocalScale({2, 2, 2});
    // Attaching resets the local position and scale, so the old offset (30, 40) and the scale of 2
    // do not carry over to the new parent.
    Utility::AttachToParent(*moved, *top);
    EXPECT_EQ(moved->transform().parent(), &top->transform());
    EXPECT_EQ(moved->transform().localPosition(), (kiln::Vector3{0, 0, 0}));
    EXPECT_EQ(moved->transform().localScale(), (kiln::Vector3{1, 1, 1}));
}

TEST_F(WidgetBaseTest, TheLastClickedOfSeveralStockButtonsIsCollectedOnTheirRoot) {
    kiln::Sceno& root = canvas->sceno();
    auto* aggregate = root.AddComponent<hbr::ui::AggregateClk>();
    std::vector<kiln::Sceno*> buttons;
    int runTimeClicks = 0;
    // Centres at -15 and 15 from the middle, so at x 17 and 47 on the screen.
    for (float x : {-15.0f, 15.0f}) {
        kiln::Sceno* object = MakeImage(root, {x, 0}, {10, 10})->Owner();
        auto* button = object->AddComponent<kiln::ui::Button>();
        button->onClick.AddListener([&] { ++runTimeClicks; });
        // The root is assigned before the first frame runs, and so before the collector starts.
        object->AddComponent<hbr::ui::CollectClk>()->root = &root;
        buttons.push_back(object);
    }
    Frames();
    // Before any click the aggregate holds the id of its own object.
    EXPECT_EQ(aggregate->inst_id, root.GetInstanceID());
    // Clicks the right button first, then the left. Each check runs just after a release, so it
    // sees the id change from buttons[1] to buttons[0].
    Replay("3 touch down 0 47 24\n4 touch up 0 47 24\n6 touch down 0 17 24\n7 touch up 0 17 24\n");
    RunTo(5);
    EXPECT_EQ(aggregate->inst_id, buttons[1]->GetInstanceID());
    RunTo(8);
    EXPECT_EQ(aggregate->inst_id, buttons[0]->GetInstanceID());
    EXPECT_EQ(runTimeClicks, 0);  // Those listeners were taken off when the collectors started.
}

TEST_F(WidgetBaseTest, TheQueuesKeepAppendOrderAndARestartEmptiesOnlyThePerFrameOnes) {
    namespace Forwarder = hbr::ui::GUIEventForwarder;
    Forwarder::AddUIVoidEvent(4);
    Forwarder::AddUIVoidEvent(2);
    Forwarder::AddUIStringEvent(3, "text");
    Forwarder::AddSRChangeEvent(5, {0.25f, 0.5f}, 77);
    Forwarder::AddBtnClickEvent(6, 78);
    // Stays in the order of the calls, 4 before 2, and is not sorted by id.
    ASSERT_EQ(Queues().UIVoidEvent, (std::vector<std::int32_t>{4, 2}));
    EXPECT_EQ(Queues().SRValChanged[0].y, 0.5f);
    EXPECT_EQ(Queues().SRValChanged[0].inst_id, 77);
    // Empties the void and string queues but leaves the scroll and button click records, which
    // therefore outlive a restart.
    hbr::EventCenter::Clear();
    EXPECT_TRUE(Queues().UIVoidEvent.empty());
    EXPECT_TRUE(Queues().UIStringEvent.empty());
    EXPECT_EQ(Queues().SRValChanged.size(), 1u);
    EXPECT_EQ(Queues().BtnClicked.size(), 1u);
}

}  // namespace
}  // namespace test
