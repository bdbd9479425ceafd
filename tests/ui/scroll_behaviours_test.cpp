// The pointer forwarders, the list whose items drag out onto targets, the scroll switch and the growing
// text field, under replayed touches through the event system.

#include "ui/pointer/scroll_behaviours.h"

#include <string>
#include <vector>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "ui/pointer/pointer_handles.h"
#include "ui/register_types.h"
#include "ui_fixture.h"

namespace {

using hbr::DragEventR5::DragEvent;
using hbr::DragEventR5::DragStatus;
using kiln::Vector2;

// Screen coordinates here run upwards from the bottom left, and the canvas centre is at (32, 24),
// so a rect placed at {0, 0} with size {40, 40} covers x 12 to 52 and y 4 to 44.
class ScrollBehavioursTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hbr::RegisterUiTypes();
        // A fixed step of a thirtieth of a second keeps frame results independent of how fast the
        // machine runs.
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        (new kiln::Sceno("EventSystem"))->AddComponent<kiln::ui::EventSystem>();
        canvas = MakeCanvas();
    }
    // Frame numbers in a replay are absolute, so a second call in the same test has to use later
    // frames than the first. An empty replay just lets frames pass, and nothing runs if lastFrame
    // has already been reached.
    static void Play(const std::string& replay, long long lastFrame) {
        kiln::InputReplay::Parse(replay, "test input");
        while (kiln::Time::frameCount() < lastFrame) kiln::Engine::RunFrame();
    }
    kiln::ui::Canvas* canvas = nullptr;
};

TEST_F(ScrollBehavioursTest, TheForwardersRunTheirCallsOnAPressAndARelease) {
    kiln::ui::Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 40});
    auto* down = image->sceno().AddComponent<hbr::PointerDownHandle>();
    auto* up = image->sceno().AddComponent<hbr::PointerUpHandle>();
    std::vector<std::string> heard;
    down->onPointerDown.AddListener([&] { heard.push_back("down"); });
    up->onPointerUp.AddListener([&] { heard.push_back("up"); });
    Play("2 touch down 0 32 24\n", 2);
    EXPECT_EQ(heard, std::vector<std::string>{"down"});
    // The finger lifts at (2, 2), outside the image, yet the release must still reach the object
    // that took the press.
    Play("3 touch up 0 2 2\n", 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
}

class DragEventTest : public ScrollBehavioursTest {
protected:
    void SetUp() override {
        ScrollBehavioursTest::SetUp();
        // A list on the left (x 2 to 42, y 4 to 44) of two buttons, and a bin on the right (x 46 to 62).
        kiln::ui::Image* view = MakeImage(canvas->sceno(), {-10, 0}, {40, 40});
        scroll = view->sceno().AddComponent<kiln::ui::ScrollRect>();
        // The content is 80 high in a view of 40 and centred on it, which leaves 20 units of
        // travel each way before an edge is reached.
        kiln::Sceno* content = MakeRect(view->sceno(), {0, 0}, {40, 80}, "Content");
        scroll->SetContent(content->rectTransform());
        // With sideways scrolling and inertia off, a drag to the right cannot shift the content,
        // and a vertical one stops exactly where the finger does.
        scroll->horizontal = false;
        scroll->inertia = false;
        // Around the centre at y 24, the first item covers y 24 to 44 and the second y 4 to 24, so
        // a press at y 30 hits items[0] and one at y 16 hits items[1].
        for (const float y : {10.0f, -10.0f}) {
            kiln::ui::Image* item = MakeImage(*content, {0, y}, {40, 20});
            item->sceno().AddComponent<kiln::ui::Button>();
            items.push_back(&item->sceno());
        }
        bin = &MakeImage(canvas->sceno(), {22, 0}, {16, 40})->sceno();
        // The content stays inactive until both references are set, so the component is never
        // active without them.
        content->SetActive(false);
        list = content->AddComponent<DragEvent>();
        list->src_obj = content;
        list->scroll_rect_obj = &view->sceno();
        content->SetActive(true);
        list->AddDestObj(bin);
        // A null target must be tolerated and leave no id behind; the drag test expects the bin's
        // id alone.
        list->AddDestObj(nullptr);
    }
    kiln::ui::ScrollRect* scroll = nullptr;
    DragEvent* list = nullptr;
    std::vector<kiln::Sceno*> items;
    kiln::Sceno* bin = nullptr;
};

TEST_F(DragEventTest, ADragToTheRightReleasedOverATargetLeavesItsId) {
    // The first move goes 14 right and only 1 up, which makes it a drag out of the list; the next
    // puts the finger over the bin.
    Play("2 touch down 0 22 30\n3 touch move 0 36 31\n4 touch move 0 50 30\n", 4);
    EXPECT_EQ(list->src_inst_ids,
              (std::vector<std::int32_t>{items[0]->GetInstanceID(), items[1]->GetInstanceID()}));
    EXPECT_EQ(list->dest_inst_ids, std::vector<std::int32_t>{bin->GetInstanceID()});
    EXPECT_EQ(list->status, int(DragStatus::on_draging));
    // While the finger is down the id is still the pressed item's, even though the pointer is
    // already over the bin.
    EXPECT_EQ(list->selected_obj_inst, items[0]->GetInstanceID());
    EXPECT_EQ(list->cur_pos, Vector2(50, 30));
    Play("5 touch up 0 54 30\n", 5);
    EXPECT_EQ(list->status, int(DragStatus::end_drag));
    EXPECT_EQ(list->selected_obj_inst, bin->GetInstanceID());

    // Released over nothing registered, the dragged item's id stays.
    Play("8 touch down 0 22 16\n9 touch move 0 36 17\n10 touch up 0 36 17\n", 10);
    EXPECT_EQ(list->status, int(DragStatus::end_drag));
    EXPECT_EQ(list->selected_obj_inst, items[1]->GetInstanceID());
}

TEST_F(DragEventTest, ADragThatStartsUpwardsOnlyScrollsTheList) {
    const Vector2 before = scroll->content()->anchoredPosition();
    // The drag begins at (23, 30); from there the finger goes on up by 6 and over the bin.
    Play("2 touch down 0 22 16\n3 touch move 0 23 30\n4 touch move 0 54 36\n5 touch up 0 54 36\n", 5);
    // Only travel after the drag begins counts: 36 - 30 = 6, not the 20 since the press at y 16.
    EXPECT_NEAR(scroll->content()->anchoredPosition().y - before.y, 6, 1e-4f);
    EXPECT_EQ(list->status, int(DragStatus::end_drag));
    EXPECT_FALSE(list->is_do_custom);
    // The release at (54, 36) is over the bin, but a scrolling drag must not pick up the target's
    // id.
    EXPECT_EQ(list->selected_obj_inst, items[1]->GetInstanceID());
}

TEST_F(ScrollBehavioursTest, AllowScrollSwitchesTheScrollRect) {
    kiln::ui::Image* view = MakeImage(canvas->sceno(), {0, 0}, {40, 40});
    auto* scroll = view->sceno().AddComponent<kiln::ui::ScrollRect>();
    auto* allow = view->sceno().AddComponent<hbr::AllowScroll>();
    Play("", 2);
    // The allow flag has not been touched yet, so its initial value must switch the scroll rect
    // off.
    EXPECT_FALSE(scroll->enabled());
    allow->allow = true;
    Play("", 3);
    EXPECT_TRUE(scroll->enabled());
}

TEST_F(ScrollBehavioursTest, ALineBreakGrowsTheTextsContentAndScrollsToTheBottom) {
    PutDefaultFont();
    kiln::ui::Image* view = MakeImage(canvas->sceno(), {0, 0}, {60, 30});
    auto* scroll = view->sceno().AddComponent<kiln::ui::ScrollRect>();
    kiln::Sceno* content = MakeRect(view->sceno(), {0, 0}, {60, 30}, "Content");
    scroll->SetContent(content->rectTransform());
    auto* label = MakeRect(*content, {0, 0}, {60, 30}, "Text")->AddComponent<kiln::ui::Text>();
    label->SetFontSize(12);
    auto* field = content->AddComponent<kiln::ui::InputField>();
    field->SetTextComponent(label);
    // Inactive while InputTextRef is assigned, so the component first becomes active with its
    // field in place.
    view->sceno().SetActive(false);
    auto* grows = view->sceno().AddComponent<hbr::ScrollText>();
    grows->InputTextRef = field;
    view->sceno().SetActive(true);
    Play("", 2);
    EXPECT_EQ(field->lineType(), kiln::ui::InputField::LineType::MultiLineNewline);
    // The test never assigns ScrollRectRef or the line type; the component has to find the scroll
    // rect on its own object and make the field multi-line.
    EXPECT_EQ(grows->ScrollRectRef.Raw(), scroll);

    field->SetText("one");
    const float oneLine = content->rectTransform()->sizeDelta().y;
    // No frame runs between this call and the checks, so the new height and scroll position must
    // be in effect when SetText returns.
    field->SetText("one\ntwo\nthree");
    EXPECT_GT(content->rectTransform()->sizeDelta().y, 2 * oneLine);
    EXPECT_FLOAT_EQ(content->rectTransform()->sizeDelta().y, label->preferredHeight());
    EXPECT_FLOAT_EQ(content->rectTransform()->sizeDelta().x, 60);
    // A normalized position of 0 is the bottom of the content, 1 the top.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
}

}  // namespace
