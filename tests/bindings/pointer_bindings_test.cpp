// The long-press button from the scripts: listeners that are script functions, its fixed step and its
// pointer callbacks.

#include <memory>

#include <gtest/gtest.h>

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "kiln/core/transform.h"
#include "kiln/ui/register_types.h"
#include "script_fixture.h"
#include "ui/pointer/long_tap.h"
#include "ui/register_types.h"

namespace {

class PointerBindingsTest : public hbr::test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::ui::RegisterUiTypes();
        hbr::RegisterUiTypes();
        hbr::bindings::Lua_LongTap::reg(L);
        // The pointer event's own script type comes with the UI layer's registrations; a bare one will do.
        hbr::bindings::Type<kiln::ui::PointerEventData>(L, "KilnEngine.EventSystems.PointerEventData")
            .Finish();
        auto press = std::make_shared<kiln::ui::PointerEventData>();
        press->position = {12, 34};
        hbr::bindings::Value<std::shared_ptr<kiln::ui::PointerEventData>>::Push(L, press);
        lua_setglobal(L, "press");
    }
};

TEST_F(PointerBindingsTest, ScriptListenersHearThePressTheRepeatsAndTheRelease) {
    auto* button = (new kiln::Sceno("Button", true))->AddComponent<hbr::LongTap>();
    Global("button", button);
    Run("heard = {} "
        "button:AddLongTapStartListener(function() heard[#heard + 1] = 'start' end) "
        "button:AddLongTapListener(function() heard[#heard + 1] = 'repeat' end) "
        "button:AddLongTapEndListener(function() heard[#heard + 1] = 'end' end)");
    EXPECT_EQ(Run("button:OnPointerDown(press) return button.is_long_tap, button.position.x, button.BtnDwn"),
              "true 12.0 0.63999998569489");
    // 26 fixed steps of 0.02 s pass the half second once.
    EXPECT_EQ(Run("for i = 1, 26 do button:FixedUpdate() end button:OnPointerUp(press) "
                  "return table.concat(heard, ' ')"),
              "start repeat end");
    EXPECT_EQ(button->transform().localScale().x, 0.7f);
    EXPECT_EQ(Run("button:OnPointerExit(press) return button.is_exit"), "true");
    EXPECT_EQ(Run("return LongTap()"), "nil");
}

}  // namespace
