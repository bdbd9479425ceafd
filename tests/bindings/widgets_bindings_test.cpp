// The widgets as the scripts see them: a script that adds a button to a template's object, has it
// pressed through replayed touches and drains the widget queues; the drains' sections; the widget
// registrations; the input field's own registration.

#include <string>

#include <gtest/gtest.h>

#include "bindings/ui/registrations.h"
#include "canvas_fixture.h"
#include "kiln/core/transform.h"
#include "kiln/ui/image.h"
#include "kiln/ui/text.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/controls/k_button.h"
#include "ui/controls/k_input_field.h"
#include "ui/controls/k_progress_bar.h"
#include "ui/state/state_changeable.h"
#include "ui/wrappers/image_wrapper.h"

namespace hbr::test {
namespace {

namespace Forwarder = ui::GUIEventForwarder;

class WidgetBindingsTest : public CanvasScriptTest {
protected:
    // The base SetUp must come first, since the registrations need its Lua state.
    void SetUp() override {
        CanvasScriptTest::SetUp();
        bindings::Lua_hbr_ui_CollectClk::reg(L);
        bindings::Lua_hbr_ui_AggregateClk::reg(L);
        bindings::BindWidgets(L);
        bindings::BindImageNoTex(L);
        bindings::BindSlider(L);
        bindings::BindProgressBarAndParticle(L);
        bindings::BindStateHolders(L);
        bindings::Lua_Game_UI_UIComponent_KInputField::reg(L);
    }
    /// A template's object under the canvas: a rect of `size` at `position` from the screen's centre.
    kiln::Sceno* Rect(const char* name, kiln::Vector2 position = {0, 0}, kiln::Vector2 size = {20, 20}) {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&canvas->transform(), false);
        object->rectTransform()->SetSizeDelta(size);
        object->rectTransform()->SetAnchoredPosition(position);
        return object;
    }
};

TEST_F(WidgetBindingsTest, AScriptHearsAButtonPressedByReplayedTouchesThroughTheQueueItDrains) {
    Rect("Button")->AddComponent<kiln::ui::Image>();
    // The ids come from one counter in the order of the calls, whatever the kind of listener.
    EXPECT_EQ(Run("local go = canvas:FindChild('Button') "
                  "button = go:GetOrAddComponent('KButton') "
                  "down, click, at = button:AddClickBeginListener(), button:AddClickListener(), "
                  "button:AddClickEndWithPosListener() return down, click, at"),
              "1 2 3");
    // The screen is 1 x 1 without a device; the canvas's centre is the screen's.
    Replay("2 touch down 0 0.5 0.5\n3 touch up 0 0.5 0.5\n");
    // Each replay line starts with its frame number, so three frames take in the press on frame 2
    // and the release on frame 3.
    Frames(3);
    // The first five results are the starts of the list, bool, float, string and position
    // sections, and the last is the number of slots filled. The void section always starts at 1
    // and so is not returned. Here two void ids fill slots 1 and 2, the four empty sections
    // between share start 3, and the position record takes slots 3 to 5.
    EXPECT_EQ(Run("t = {} return hbr.EventCenter.GetNewUIEvent(t)"), "3 3 3 3 3 5");
    EXPECT_EQ(Run("return slots(t, 5)"), "1,2,3,0.5,0.5");
    // The drain above emptied the queues, and with nothing waiting the call returns no values.
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetNewUIEvent(t))"), "0");
    // GlobalUIEventId holds the last id handed out, not the next one.
    EXPECT_EQ(Run("return button.ClickEventId, button.ClickBeginEventId, button.ClickPosEventId, "
                  "Game.UI.UIComponent.KContainer.GlobalUIEventId"),
              "2 1 3 3");
}

TEST_F(WidgetBindingsTest, TheDrainsWriteOneSectionAQueueAndReturnWhereEachBegins) {
    Forwarder::AddUIVoidEvent(7);
    Forwarder::AddUIVoidEvent(8);
    Forwarder::AddUIBoolEvent(9, true);
    // Two void records end at slot 2, so list and bool both start at 3. The list section is empty
    // and the bool record takes slots 3 and 4, which puts the remaining starts at 5, one past the
    // count of 4.
    EXPECT_EQ(Run("t = {} return hbr.EventCenter.GetNewUIEvent(t)"), "3 3 5 5 5 4");
    EXPECT_EQ(Run("return slots(t, 4)"), "7,8,9,true");
    // The positions are queued first but come out last, because the order of sections is fixed and
    // does not follow arrival. Within a section the records keep their order.
    Forwarder::AddUIPositionEvent(1, 2, 3);
    Forwarder::AddUIPositionEvent(4, 5, 6);
    Forwarder::AddUIListEvent(2, 5);
    Forwarder::AddUIFloatEvent(3, 0.5f);
    // The byte 0xff is not valid UTF-8; the text must reach the script byte for byte all the same.
    Forwarder::AddUIStringEvent(4, "\xff text");
    EXPECT_EQ(Run("return hbr.EventCenter.GetNewUIEvent(t)"), "1 3 3 5 7 12");
    EXPECT_EQ(Run("return slots(t, 12)"), "2,5,3,0.5,4,\xff text,1,2.0,3.0,4,5.0,6.0");

    // The older queues, each record keyed by the reporting object too.
    Forwarder::AddBtnClickEvent(1, 100);
    Forwarder::AddSliderChangeEvent(2, 0.25f, 101);
    Forwarder::AddToggleChangeEvent(3, false, 102);
    Forwarder::AddSRChangeEvent(4, {0.5f, 1}, 103);
    Forwarder::AddBtnPointerUpEvent(5, 104);
    Forwarder::AddLongTapEvent(6, 105);
    Forwarder::AddDragEndEvent(7, 106, 1, 2, 3, 4);
    // Ten starts and the slot count come back, with the click section again implied at 1. Records
    // differ in length: a click takes 2 slots, a slider change 3, a scroll change 4 and a drag end
    // 6. Repeated starts, such as 13 and 13, mark a queue that had nothing to report.
    EXPECT_EQ(Run("u = {} return hbr.EventCenter.GetUIEvent(u)"), "3 6 9 13 13 15 15 17 17 17 22");
    EXPECT_EQ(Run("return slots(u, 22)"),
              "1,100,2,0.25,101,3,false,102,4,0.5,1.0,103,5,104,6,105,7,106,1.0,2.0,3.0,4.0");
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetUIEvent(u))"), "0");

    // Without a table the drain reports, and the records wait for the next call.
    Forwarder::AddUIVoidEvent(1);
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetNewUIEvent())"), "0");
    EXPECT_EQ(Logged("GetNewUIEvent expects a table"), 1);
    // The one void record that waited fills slot 1, so all the later sections start at 2.
    EXPECT_EQ(Run("return hbr.EventCenter.GetNewUIEvent(t)"), "2 2 2 2 2 1");
}

TEST_F(WidgetBindingsTest, TheRegistrationsNameTheirMembersParentsAndConstructors) {
    kiln::Sceno* panel = Rect("Panel", {0, 0}, {60, 40});
    auto* bar = panel->AddComponent<ui::KProgressBar>();
    Global("bar", bar);
    // The full name serves the exact lookups below, and its middle part 'item' is enough for
    // FuzzySeachChild.
    auto* child = new kiln::Sceno("list_item_0", true);
    child->transform().SetParent(&panel->transform(), false);
    // RecalculateSize must reach the child's far edges: 10 + 100 gives a width of 110, and 20 down
    // plus 30 gives a height of 50, replacing the panel's 60 by 40.
    child->rectTransform()->SetAnchoredPosition({10, -20});
    child->rectTransform()->SetSizeDelta({100, 30});
    // With no child objects for other states, the holder has a single state, 'normal', which is
    // its own object. Index 0 and the name both lead to it, and index 3 gives nil.
    auto* holder = child->AddComponent<ui::StateImage>();
    Global("holder", holder);

    // The two refused constructors differ: KButton logs and returns a nil, while StateChangeable
    // returns nothing. That is why the message is counted once at the end.
    EXPECT_EQ(Run("return Game.UI.UIComponent.KButton()"), "nil");
    EXPECT_EQ(Run("return select('#', Game.UI.UIComponent.StateChangeable())"), "0");
    // Inherited from the container: the visibility, a child, the size from the children.
    EXPECT_EQ(Run("bar.Percent = 45 bar:RecalculateSize() local s = bar.sceno.sizeDelta "
                  "local found = bar:GetChild('list_item_0') bar.Visible = false "
                  "return bar.Value, s.x, s.y, found == holder.sceno, bar.Visible"),
              "0.44999998807907 110.0 50.0 true false");
    // Setting Visible to false from the script switches off the panel object itself.
    EXPECT_FALSE(panel->activeSelf());
    // Overloads chosen by the argument's kind.
    EXPECT_EQ(Run("return holder:GetStateSceno(0) == holder.sceno, holder:GetStateSceno('normal') == "
                  "holder.sceno, holder:GetStateSceno(3), holder.StateCount, "
                  "Game.UI.UIComponent.StateChangeable.STATE_NORMAL"),
              "true true nil 1 normal");
    // No overload takes zero arguments, so the call logs that and returns nothing.
    EXPECT_EQ(Run("return select('#', holder:GetStateSceno())"), "0");
    // The static counter, read and set.
    EXPECT_EQ(Run("local T = Game.UI.UIComponent.KContainer T.GlobalUIEventId = 41 "
                  "return T.GlobalUIEventId, bar:AddChildButtonClickListener('list_item_0')"),
              "41 -1");
    // The helpers.
    EXPECT_EQ(Run("local U = Game.UI.UIComponent.KComponentUtility "
                  "local c = U.EnsureCanvas(bar.sceno) "
                  "U.RemoveComponentRecursively(bar.sceno, Game.UI.UIComponent.StateImage, true) "
                  "return U.FuzzySeachChild(bar.sceno, 'item') ~= nil, c.additionalShaderChannels, "
                  "U.GetChild(bar.sceno, 'nothing')"),
              "true 25 nil");
    // The recursive removal has already taken effect, without a frame in between. The holder
    // pointer must not be used from here on, so the child is asked instead.
    EXPECT_EQ(child->GetComponent<ui::StateImage>(), nullptr);
    EXPECT_EQ(Logged("Can't new this object"), 1);
    EXPECT_EQ(Logged("No matched override function to call"), 1);
}

TEST_F(WidgetBindingsTest, AButtonsLabelReachesTheScriptsAsAStateHolderAndAnImageAsksForItsPicture) {
    kiln::Sceno* panel = Rect("Button", {0, 0}, {60, 40});
    // The button is added before its caption exists, so Label has to be found later than at the
    // moment of adding.
    Global("button", panel->AddComponent<ui::KButton>());
    kiln::Sceno* caption = Rect("Caption");
    caption->transform().SetParent(&panel->transform(), false);
    caption->AddComponent<ui::StateText>();
    // Each child named after a state counts as one, which gives the caption two states and
    // 'normal' as the current one.
    for (const char* state : {"normal", "down"})
        Rect(state)->transform().SetParent(&caption->transform(), false);
    EXPECT_EQ(Run("local label = button.Label return label.StateCount, label.State, label:HasState('down')"),
              "2 normal true");

    Global("image", Rect("Picture")->AddComponent<ui::ImageWrapper>());
    // Without a stage manager to run the load the call fails inside and is logged, as any binding's.
    EXPECT_EQ(Run("image:LoadImage('portrait.png') image:LoadImage2('portrait.png', 'bag') return 1"), "1");
    // Each of the two failed loads is logged once, and the chunk still runs to its return.
    EXPECT_EQ(Logged("no stage manager runs"), 2);
}

TEST_F(WidgetBindingsTest, ScriptsListenToTypingInAnInputFieldAndMoveItsCaretOnTheNextFrame) {
    kiln::Sceno* object = Rect("Field", {0, 0}, {1, 1});
    object->AddComponent<kiln::ui::Image>();
    auto* label = new kiln::Sceno("Text", true);
    label->transform().SetParent(&object->transform(), false);
    auto* field = object->AddComponent<ui::KInputField>();
    field->SetTextComponent(label->AddComponent<kiln::ui::Text>());
    // The second field takes id 2 from the counter that all widgets share. It gets none of the
    // typing, so only id 1 appears in the drained records.
    auto* other = Rect("Other")->AddComponent<ui::KInputField>();
    Global("field", field);
    Global("other", other);
    EXPECT_EQ(Run("return field:AddValueChangeListener(), other:AddValueChangeListener(), "
                  "field:AddEndEditListener()"),
              "1 2 3");
    // The touch on frames 2 and 3 gives the field the focus. The typing waits until frames 5 and
    // 6, which leaves room to limit the field to numbers after the first four frames.
    Replay("2 touch down 0 0.5 0.5\n3 touch up 0 0.5 0.5\n5 text 4\n6 text x2\n");
    Frames(4);
    Run("field:LimitNumber()");
    Frames(2);
    // There are two string records of an id and the whole text: '4', then '42', as the 'x' is
    // dropped by the number limit. They fill slots 1 to 4, and the empty position section starts
    // at 5.
    EXPECT_EQ(Run("t = {} return hbr.EventCenter.GetNewUIEvent(t)"), "1 1 1 1 5 4");
    EXPECT_EQ(Run("return slots(t, 4)"), "1,4,1,42");
    EXPECT_EQ(field->contentType(), kiln::ui::InputField::ContentType::IntegerNumber);

    Run("field:AppendString('7')");
    // The caret goes back to the front so that the later move to the end can be seen.
    field->SetCaretPosition(0);
    Run("field:MoveTextEnd(true)");
    // MoveTextEnd only asks for the move; the caret stays put until the next frame has run.
    EXPECT_EQ(field->caretPosition(), 0);
    Frames();
    // The text is now '427', so its end is 3. The anchor stays at 0 because true was passed, and
    // the whole text is selected.
    EXPECT_EQ(field->caretPosition(), 3);
    EXPECT_EQ(field->selectionAnchorPosition(), 0);
    EXPECT_EQ(Run("return select('#', Game.UI.UIComponent.KInputField())"), "0");
}

}  // namespace
}  // namespace hbr::test
