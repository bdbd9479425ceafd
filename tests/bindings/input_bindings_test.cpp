// Input from replayed touches and keys through the real input module, recognizer, event system and frames
// to what a script drains; and the script members of the input manager, the stick and the aiming controls.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bindings/addons/registrations.h"
#include "bindings/core/type.h"
#include "bindings/input/registrations.h"
#include "input/skill/skill_joystick.h"
#include "input_scene.h"
#include "script_fixture.h"
#include "services/global/hbr_global.h"

namespace {

using hbr::InputMgr;
using hbr::VextJoystick;
using hbr::test::InputScene;
using kiln::Vector2;

class InputBindingsTest : public hbr::test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        scene.emplace();
        hbr::bindings::lua_joystick::reg(L);
        hbr::bindings::Lua_hbr_InputMgr::reg(L);
        hbr::bindings::BindGestures(L);
        hbr::bindings::Lua_RotateWeapon::reg(L);
        hbr::bindings::BindSkillAiming(L);
        // What a game script does once a frame: drain the input queues into one line of its own.
        Run(R"lua(
            seen = {}
            local t = {}
            function drain()
                local inputs, sticks = hbr.EventCenter.GetInput(t)
                if not inputs then return end
                local at = 1
                for i = 1, inputs do
                    local kind, gesture = t[at], t[at + 1]
                    local entry = kind .. "/" .. (gesture and gesture.type or "-")
                    at = at + 2
                    if kind == 3 or kind == 103 then entry = entry .. "/" .. t[at] at = at + 1 end
                    seen[#seen + 1] = entry
                end
                for i = 1, sticks do
                    local kind = t[at]
                    at = at + 1
                    if kind == 201 then
                        seen[#seen + 1] = string.format("201(%.0f %.0f %.0f)", t[at], t[at + 1], t[at + 2])
                        at = at + 3
                    else
                        seen[#seen + 1] = tostring(kind)
                    end
                end
            end
            function seenText() local s = table.concat(seen, " ") seen = {} return s end)lua");
    }
    /// Runs frames up to `frame`, the script draining after each.
    void RunTo(long long frame) {
        while (kiln::Time::frameCount() < frame) {
            kiln::Engine::RunFrame();
            ASSERT_EQ(Run("drain()"), "nil");
        }
    }
    std::optional<InputScene> scene;
};

TEST_F(InputBindingsTest, TouchesAndKeysReachTheScriptAsTheirRecords) {
    scene->MakeMainCamera();
    scene->MakeInputMgr();
    VextJoystick* stick = scene->MakeStick();
    stick->sceno().AddComponent<hbr::JoystickEventReveiver>();
    (new kiln::Sceno("Keys"))->AddComponent<hbr::AnalogJoystick>();
    kiln::InputReplay::Parse("2 touch down 0 500 300\n4 touch up 0 500 300\n"
                             "20 touch down 0 500 300\n21 touch move 0 560 300\n"
                             "22 touch move 0 620 300\n23 touch up 0 620 300\n"
                             "40 touch down 0 150 150\n41 touch move 0 150 300\n42 touch up 0 150 300\n"
                             "50 key down W\n50 key down A\n52 key up W\n53 key up A\n",
                             "session");
    // A tap: touch start (gesture 8), touch down (2), touch up (3), simple tap (0).
    RunTo(10);
    EXPECT_EQ(Run("return seenText()"), "101/8 104/2 105/3 0/0");
    // A swipe to the right ends in a slide of direction Right (3).
    RunTo(30);
    EXPECT_EQ(Run("return seenText()"), "101/8 104/2 104/2 105/3 3/6/3");
    // A press on the stick is over the UI (10) and ends as a UI touch up (11); the stick, pushed up,
    // moves along the camera's forward direction.
    RunTo(45);
    EXPECT_EQ(Run("return seenText()"), "106/10 200 201(0 0 5) 107/11 202");
    // W with A: start, then one move forward and to the left; A alone turns left; then the end.
    RunTo(55);
    EXPECT_EQ(Run("return seenText()"), "200 201(-4 0 4) 201(-5 0 0) 202");
}

TEST_F(InputBindingsTest, ScriptsShowHideDragAndReleaseTheStick) {
    VextJoystick* stick = scene->MakeStick();
    Global("stick", stick);
    RunTo(1);
    auto* base = stick->GetComponent<kiln::ui::Graphic>();
    auto* thumb = stick->thumb->Owner()->GetComponent<kiln::ui::Graphic>();
    EXPECT_EQ(Run("stick.visible = false return stick.visible"), "false");
    EXPECT_FALSE(base->enabled());
    EXPECT_FALSE(thumb->enabled());
    // Hidden, a drag does nothing.
    Run("stick:Drag(300, 150)");
    EXPECT_FALSE(stick->dragging);
    EXPECT_EQ(stick->thumbPosition, Vector2(0));

    EXPECT_EQ(Run("stick.visible = true return stick.visible"), "true");
    EXPECT_TRUE(base->enabled() && thumb->enabled());
    Run("stick:ReSet()");
    Run("stick:Drag(200, 150)");
    EXPECT_TRUE(stick->dragging);
    EXPECT_NEAR(stick->thumbPosition.x, 100, 1e-3f);
    Run("stick:ReSet()");
    EXPECT_FALSE(stick->dragging);
    EXPECT_EQ(stick->thumbPosition, Vector2(0));

    Run("stick:SetScreenPos(0, 0)");
    EXPECT_EQ(stick->sceno().rectTransform()->anchoredPosition(), Vector2(100, 100));
    EXPECT_EQ(Run("return VextJoystick()"), "nil");
    EXPECT_EQ(Logged("Can't new this object"), 1);
}

TEST_F(InputBindingsTest, ScriptsBindTheStickAndConsumeLongPressesThroughTheManager) {
    scene->MakeMainCamera();
    InputMgr* manager = scene->MakeInputMgr();
    VextJoystick* stick = scene->MakeStick();
    Global("stick", stick);
    EXPECT_EQ(Run("return hbr.InputMgr.Instance == nil"), "false");
    Run("hbr.InputMgr.Instance:BindJoystickEvent(stick)");
    EXPECT_EQ(manager->joystick.Raw(), stick);
    kiln::InputReplay::Parse("2 touch down 0 150 150\n3 touch move 0 300 150\n4 touch up 0 300 150\n",
                             "drag");
    RunTo(5);
    EXPECT_EQ(Run("return seenText()"), "106/10 200 201(5 0 0) 107/11 202");
    Run("hbr.InputMgr.Instance:ReleaseVextJoystick(stick)");
    kiln::InputReplay::Parse("6 touch down 0 150 150\n7 touch move 0 300 150\n8 touch up 0 300 150\n",
                             "again");
    RunTo(9);
    EXPECT_EQ(Run("return seenText()"), "106/10 107/11");

    Run("hbr.InputMgr.Instance:SetInHold()");
    EXPECT_TRUE(manager->dirtyHold);
    // A read-only static, and no constructor.
    EXPECT_EQ(Run("return InputMgr == nil and hbr.InputMgr() == nil"), "true");
}

TEST_F(InputBindingsTest, TheKeyboardStickTakesTheScriptsKeysAndRefusesOthers) {
    hbr::HbrGlobal::State().Platform = "pc";
    scene->MakeMainCamera();
    (new kiln::Sceno("Keys"))->AddComponent<hbr::AnalogJoystick>();
    RunTo(2);
    Run("hbr.Global.ProcessAnalogJoystickInput(100, 0, 0, 0)");
    Run("hbr.Global.ProcessAnalogJoystickInput(100, 0, 0, 0)");
    EXPECT_EQ(Run("hbr.Global.ProcessAnalogJoystickInput(100, 13, 0, 0) return 'survived'"), "survived");
    Run("hbr.Global.ProcessAnalogJoystickInput(0, 0, 0, 0) drain()");
    EXPECT_EQ(Run("return seenText()"), "200 201(5 0 0) 202");
    EXPECT_EQ(Logged("the key 13 is not among the keyboard stick's keys"), 1);
}

TEST_F(InputBindingsTest, TheAimingControlsAnswerTheScripts) {
    scene->MakeMainCamera();
    kiln::Sceno* button =
        InputScene::MakeElement("Skill", scene->canvas->transform(), {1600, 300}, {200, 200});
    auto* help = button->AddComponent<hbr::UiMsgHelp>();
    kiln::Sceno* base =
        InputScene::MakeElement("Base", scene->canvas->transform(), {1000, 800}, {300, 300}, false);
    auto* aim = InputScene::MakeElement("Stick", base->transform(), {0, 0}, {80, 80}, true, {0.5f, 0.5f})
                    ->AddComponent<hbr::SkillJoystick>();
    Global("aim", aim);
    Global("help", help);
    Global("button", button);
    Global("aimObject", &aim->sceno());
    RunTo(1);
    // Two results, also without a touch.
    EXPECT_EQ(Run("local ok, at = aim:GetTouchPos() return ok, at.x, at.y"), "false 0.0 0.0");
    Run("aim:AttachSceno(button, button) help:AttachTarget(aimObject)");
    // The pointer event's own script type comes with the UI layer's registrations; a bare one will do.
    hbr::bindings::Type<kiln::ui::PointerEventData>(L, "KilnEngine.EventSystems.PointerEventData").Finish();
    auto drag = std::make_shared<kiln::ui::PointerEventData>();
    drag->position = {800, 170};
    hbr::bindings::Value<std::shared_ptr<kiln::ui::PointerEventData>>::Push(L, drag);
    lua_setglobal(L, "drag");
    Run("help:OnDrag(drag) aim:OnDrag(drag)");
    EXPECT_EQ(Run("local t = {} local n = hbr.EventCenter.GetUMsg(t) return n, t[2], t[3], t[5], t[7]"),
              "18 4 6 40 100");
    Run("aim:Release() aim:OnDrag(drag) aim:Reset()");
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.GetUMsg({}))"), "0");
    EXPECT_EQ(aim->sceno().rectTransform()->anchoredPosition(), Vector2(0));
    // A drag without a pointer event is a logged failure.
    EXPECT_EQ(Run("aim:OnDrag(nil) return 'survived'"), "survived");
}

}  // namespace
