// The long-press button from the scripts: listeners that are script functions, its fixed step and its
// pointer callbacks.

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "kiln/core/transform.h"
#include "kiln/ui/register_types.h"
#include "script_fixture.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/scroll_behaviours.h"
#include "ui/register_types.h"

namespace {

// Binds the long-press, drag and scroll classes over both sets of UI types, and leaves a pointer
// event at (12, 34) in the script global press for the tests to hand to the callbacks.
class PointerBindingsTest : public hbr::test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::ui::RegisterUiTypes();
        hbr::RegisterUiTypes();
        hbr::bindings::Lua_DragEventR5_DragEvent::reg(L);
        hbr::bindings::Lua_LongTap::reg(L);
        hbr::bindings::Lua_AllowScroll::reg(L);
        // The pointer event's own script type comes with the UI layer's registrations; a bare one will do.
        hbr::bindings::Type<kiln::ui::PointerEventData>(L, "KilnEngine.EventSystems.PointerEventData")
            .Finish();
        auto press = std::make_shared<kiln::ui::PointerEventData>();
        press->position = {12, 34};
        hbr::bindings::Value<std::shared_ptr<kiln::ui::PointerEventData>>::Push(L, press);
        lua_setglobal(L, "press");
    }
};

// Drives the button entirely by hand: the test itself calls the pointer callbacks and the fixed
// step, so the number of steps is exact and no real time passes.
TEST_F(PointerBindingsTest, ScriptListenersHearThePressTheRepeatsAndTheRelease) {
    auto* button = (new kiln::Sceno("Button", true))->AddComponent<hbr::LongTap>();
    Global("button", button);
    // Each listener appends its own word to one list, so the joined text proves the order of the
    // calls as well as their number.
    Run("heard = {} "
        "button:AddLongTapStartListener(function() heard[#heard + 1] = 'start' end) "
        "button:AddLongTapListener(function() heard[#heard + 1] = 'repeat' end) "
        "button:AddLongTapEndListener(function() heard[#heard + 1] = 'end' end)");
    // BtnDwn is a 32-bit float, so 0.64 reaches the script as the nearest float and prints as
    // 0.63999998569489. The position prints as 12.0 because it too is a float.
    EXPECT_EQ(Run("button:OnPointerDown(press) return button.is_long_tap, button.position.x, button.BtnDwn"),
              "true 12.0 0.63999998569489");
    // 26 fixed steps of 0.02 s pass the half second once.
    EXPECT_EQ(Run("for i = 1, 26 do button:FixedUpdate() end button:OnPointerUp(press) "
                  "return table.concat(heard, ' ')"),
              "start repeat end");
    EXPECT_EQ(button->transform().localScale().x, 0.7f);
    EXPECT_EQ(Run("button:OnPointerExit(press) return button.is_exit"), "true");
    // Calling the class gives the script no object; the button above was made with AddComponent.
    EXPECT_EQ(Run("return LongTap()"), "nil");
}

TEST_F(PointerBindingsTest, ScriptsRegisterTargetsAndPollTheDraggedList) {
    // The two children parented here are what RefreshSrcObjs should collect, which is why two
    // source ids are expected below.
    auto* content = new kiln::Sceno("Content", true);
    for (const char* name : {"a", "b"})
        (new kiln::Sceno(name, true))->transform().SetParent(&content->transform());
    auto* target = new kiln::Sceno("Bin", true);
    auto* list = content->AddComponent<hbr::DragEventR5::DragEvent>();
    Global("list", list);
    Global("content", content);
    Global("bin", target);
    // The nil target adds nothing, so the destination list ends up holding just the id of bin.
    Run("list.src_obj = content list:RefreshSrcObjs() list:AddDestObj(bin) list:AddDestObj(nil)");
    EXPECT_EQ(list->src_inst_ids.size(), 2u);
    EXPECT_EQ(list->dest_inst_ids, std::vector<std::int32_t>{target->GetInstanceID()});
    // A drag to the right over nothing registered: dragging, then ended.
    Run("list:OnBeginDrag(press)");
    // The drag goes from x 12 in press to x 40 here, which is the delta of 28; y stays at 34.
    auto step = std::make_shared<kiln::ui::PointerEventData>();
    step->position = {40, 34};
    step->delta = {28, 0};
    hbr::bindings::Value<std::shared_ptr<kiln::ui::PointerEventData>>::Push(L, step);
    lua_setglobal(L, "step");
    // The status is polled as a number: 2 while the drag runs and 3 once it has ended.
    EXPECT_EQ(Run("list:OnDrag(step) return list.status, list.cur_pos.x"), "2 40.0");
    // No target was hit, so the selected instance id is 0.
    EXPECT_EQ(Run("list:OnEndDrag(step) return list.status, list.selected_obj_inst"), "3 0");

    // Written by the script and then read from the native field, to show that the binding sets the
    // component itself.
    auto* allow = content->AddComponent<hbr::AllowScroll>();
    Global("allow", allow);
    EXPECT_EQ(Run("allow.allow = true return allow.allow"), "true");
    EXPECT_TRUE(allow->allow);
}

}  // namespace
