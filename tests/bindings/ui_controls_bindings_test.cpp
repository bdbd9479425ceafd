/*
 * Drives the UI controls from scripts and checks the outcome on both sides: events, inherited
 * members, colour blocks, scroll positions and pointer events. Make puts a control on a new child
 * of the root and publishes it as a script global, so the scripts and the C++ pointer work on one
 * object. The globals and the state of a control carry over from one Run to the next within a
 * test, so the order of the steps matters. The touch test uses the fixture with the services'
 * bindings instead, because it calls hbr.EventCenter.
 */
#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/render/assets.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/controls/slider.h"
#include "kiln/ui/controls/toggle.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "script_fixture.h"
#include "vm_fixture.h"

namespace {

using namespace kiln::ui;

// Registers the native types before binding them, and gives each test a fresh root to hang its
// controls on.
class UiControlsBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        RegisterUiTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        root = new kiln::Sceno("Root", true);
    }
    /// A control of type T on a new child of the root.
    template <class T>
    T* Make(const char* name) {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&root->transform(), false);
        // The size matters to the scroll test, where this 40 x 40 rectangle is the view onto
        // taller content.
        object->rectTransform()->SetSizeDelta({40, 40});
        object->AddComponent<Image>();
        T* control = object->AddComponent<T>();
        Global(name, control);
        return control;
    }
    kiln::Sceno* root = nullptr;
};

TEST_F(UiControlsBindingsTest, ScriptsListenToControlsAndSetThemThroughTheirInheritedMembers) {
    Button* button = Make<Button>("button");
    // The listener is a named function because RemoveListener has to be given the same function
    // value again. The second Invoke therefore adds nothing, and script listeners do not count as
    // persistent ones.
    EXPECT_EQ(
        Run("clicks = 0 function count() clicks = clicks + 1 end "
            "button.onClick:AddListener(count) button.onClick:Invoke() button.onClick:RemoveListener(count) "
            "button.onClick:Invoke() return clicks, button.onClick:GetPersistentEventCount()"),
        "1 0");
    // Inherited from the selectable and the UI behaviour; enumerations by name.
    EXPECT_EQ(Run("button.interactable = false "
                  "button.transition = KilnEngine.UI.Selectable.Transition.SpriteSwap "
                  "return button:IsInteractable(), button.transition, button:IsActive()"),
              "false 2 true");
    EXPECT_FALSE(button->interactable());
    // The block is read into a local, changed and assigned back as a whole. The shared default
    // still reads 0.1, shown as a float widened to double, so the change has not leaked into it.
    EXPECT_EQ(
        Run("local c = button.colors c.pressedColor = KilnEngine.Color(1, 0, 0, 1) c.fadeDuration = 0.5 "
            "button.colors = c return button.colors.fadeDuration, "
            "KilnEngine.UI.ColorBlock.defaultColorBlock.fadeDuration"),
        "0.5 0.10000000149012");
    EXPECT_EQ(button->colors().pressedColor, (kiln::Color{1, 0, 0, 1}));

    Make<Toggle>("toggle");
    // Three assignments give two calls: setting isOn to the value it already has notifies nobody.
    EXPECT_EQ(
        Run("seen = {} toggle.onValueChanged:AddListener(function(on) seen[#seen + 1] = tostring(on) end) "
            "toggle.isOn = true toggle.isOn = true toggle.isOn = false return table.concat(seen, ',')"),
        "true,false");
    Slider* slider = Make<Slider>("slider");
    // wholeNumbers is set first, so 3.4 is rounded to 3 before it is stored, and the listener gets
    // the rounded value. The normalized value is 3 / 10 as a float.
    EXPECT_EQ(Run("slider.maxValue = 10 slider.wholeNumbers = true "
                  "slider.onValueChanged:AddListener(function(v) last = v end) slider.value = 3.4 "
                  "return slider.value, last, slider.normalizedValue"),
              "3.0 3.0 0.30000001192093");
    EXPECT_EQ(slider->value(), 3);

    InputField* field = Make<InputField>("field");
    // The content type has to be set before the text: IntegerNumber then drops the x from '4x2',
    // and the listener sees the filtered 42.
    EXPECT_EQ(Run("field.onValueChanged:AddListener(function(t) typed = t end) "
                  "field.contentType = KilnEngine.UI.InputField.ContentType.IntegerNumber field.text = '4x2' "
                  "return field.text, typed, field.contentType, field.lineType, field.isFocused"),
              "42 42 2 0 false");
    EXPECT_EQ(field->text(), "42");
}

TEST_F(UiControlsBindingsTest, ScrollRectsReadTheirPositionsAndScriptsHandPointerEventsToHandlers) {
    ScrollRect* scroll = Make<ScrollRect>("scroll");
    auto* content = new kiln::Sceno("Content", true);
    content->transform().SetParent(&scroll->transform(), false);
    // 120 high in a view of 40, so there are 80 units to scroll through.
    content->rectTransform()->SetSizeDelta({40, 120});
    scroll->SetContent(content->rectTransform());
    EXPECT_EQ(Run("scroll.movementType = KilnEngine.UI.ScrollRect.MovementType.Clamped "
                  "scroll:SetNormalizedPosition(0, 1) "
                  "return scroll.verticalNormalizedPosition2, scroll.movementType, scroll.content ~= nil"),
              "0.0 2 true");
    EXPECT_EQ(Run("scroll:SetVerticalNormalizedPosition(1) return scroll.verticalNormalizedPosition"), "1.0");
    // A read-only member refuses writing and changes nothing.
    Run("scroll.verticalNormalizedPosition2 = 0");
    // Still the 1 set just before; had the refused write of 0 gone through, it would show here.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

    Button* button = Make<Button>("button");
    int clicks = 0;
    // A native listener, to prove that a click handed over by a script reaches C++ code as well.
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(
        Run("local e = KilnEngine.EventSystems.PointerEventData() "
            "e.position = KilnEngine.Vector2(3, 4) button:OnPointerClick(e) "
            "e.button = KilnEngine.EventSystems.PointerEventData.InputButton.Right button:OnPointerClick(e) "
            "e.pointerPress = button.sceno "
            "return e.position.x, e.button, e.pointerPress == button.sceno, e.used"),
        "3.0 1 true false");
    // Two clicks were sent, but the one with the right button does not fire onClick.
    EXPECT_EQ(clicks, 1);
    // An event kept past its control's end reports instead of reaching freed memory.
    Run("kept = button.onClick");
    // Destroying the scene object takes the button with it, so the C++ pointer must not be used
    // from here on; the script still holds the event in kept.
    kiln::DestroyImmediate(&button->sceno());
    EXPECT_EQ(Run("kept:Invoke() return 'went on'"), "went on");
    EXPECT_EQ(Logged("the event's control has been destroyed"), 1);
    // No EventSystem component has been made in this test, so there is no current one.
    EXPECT_EQ(Run("return KilnEngine.EventSystems.EventSystem.current"), "nil");
}

class EventCenterTouchTest : public hbr::test::ScriptTest {};

TEST_F(EventCenterTouchTest, TheEventCenterCountsTouchesAndSetsTheDragThresholdOfTheEventSystem) {
    // ScriptTest's own set-up does not make this call; it comes before the EventSystem component
    // is added below.
    RegisterUiTypes();
    kiln::Time::SetFixedFrameTime(1.0f / 30);
    kiln::Input::Install();
    // The replay text puts down touches 0 and 1. The frames run next let the input take them in
    // before the count is read.
    kiln::InputReplay::Parse("2 touch down 0 1 1\n2 touch down 1 5 5\n", "touches");
    Frames(2);
    EXPECT_EQ(Run("return hbr.EventCenter.GetTouchCount()"), "2");
    // With no object named EventSystem the call reports and changes nothing.
    EXPECT_EQ(Run("return select('#', hbr.EventCenter.SetDragThreshold(25))"), "0");
    EXPECT_EQ(Logged("there is no scene object EventSystem"), 1);
    // Made only now, after the call that needed it to be absent. The threshold is applied to the
    // component on the object found by this name.
    auto* system = (new kiln::Sceno("EventSystem"))->AddComponent<EventSystem>();
    Run("hbr.EventCenter.SetDragThreshold(25)");
    EXPECT_EQ(system->pixelDragThreshold, 25);
}

}  // namespace
