// Immediate-mode controls drawn headless over the cameras and read back, driven by replayed input.

#include "kiln/gui/gui.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "kiln/input/input.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::GUI;
using kiln::InputEvent;
using kiln::Rect;

/// Runs whatever the test gives it as its OnGUI.
class Scripted : public kiln::GuiBehaviour {
public:
    // Test bodies capture locals by reference, so no frame may be drawn with them once those
    // locals are gone. An empty function is allowed and draws nothing.
    std::function<void()> body;
    void OnGUI() override {
        if (body) body();
    }
};

class GuiTest : public RenderTest {
protected:
    static constexpr int screenWidth = 320;
    static constexpr int screenHeight = 240;

    void SetUp() override {
        RenderTest::SetUp();
        kiln::Types::Register<Scripted, kiln::ScriptComponent>();
        // Reopened at the size these tests count on: Mouse() and Marked() flip y with
        // screenHeight, so another height would shift both clicks and pixels.
        kiln::Graphics::Close();
        kiln::Graphics::Open(kiln::DeviceMode::Headless, screenWidth, screenHeight);
        MakeCamera(background);
    }

    static Scripted* MakeGui(std::function<void()> body) {
        auto* gui = (new kiln::Sceno("Gui"))->AddComponent<Scripted>();
        gui->body = std::move(body);
        return gui;
    }

    /// Draws a frame with `events` as its input.
    static void Frame(std::initializer_list<InputEvent> events = {}) {
        // The order matters: NextFrame starts a new input frame, the events then belong to it, and
        // drawing comes last so that OnGUI sees them.
        kiln::Input::NextFrame();
        for (const InputEvent& event : events) kiln::Input::Apply(event);
        kiln::Graphics::DrawCameras();
    }

    /// A mouse event at a point given from the top-left corner, as the controls take it.
    static InputEvent Mouse(InputEvent::Kind kind, float x, float y) {
        // Input counts y from the bottom, so y is flipped: 80 from the top becomes 240 - 80 = 160.
        return {kind, kiln::KeyCode::None, 0, {x, screenHeight - y, 0, 0}};
    }
    static InputEvent Key(kiln::KeyCode key, bool down = true) {
        return {down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, 0, {0, 0, 0, 0}};
    }

    /// Pixels in `area` (from the top-left) of the last frame that differ from the background.
    static int Marked(const Rect& area) {
        const kiln::Ref<kiln::Texture2D> frame = kiln::Graphics::ReadBack();
        int count = 0;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.yMax()); ++y)
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.xMax()); ++x) {
                // GetPixel counts rows from the bottom, so row 0 of `area` is row 239 of the
                // image. The three colour differences are added up and must pass 0.05, which
                // ignores rounding; alpha is not compared.
                const Color c = frame->GetPixel(x, screenHeight - 1 - y);
                if (std::abs(c.r - background.r) + std::abs(c.g - background.g) +
                        std::abs(c.b - background.b) >
                    0.05f)
                    ++count;
            }
        return count;
    }

    static constexpr Color background{0, 0, 0, 1};
};

TEST_F(GuiTest, AWindowAndItsButtonDrawAtTheirRectsAndNothingElseIsTouched) {
    const Rect window{20, 20, 200, 150};
    // Relative to the client area and not to the screen, which is why the samples below add the
    // window's position.
    const Rect button{20, 30, 100, 40};  // inside the window's client area
    bool ran = false;
    MakeGui([&] {
        GUI::Window(
            7, window,
            [&](int id) {
                EXPECT_EQ(id, 7);
                GUI::Button(button, "Press");
            },
            "Tools");
        // Reached only if nothing above it threw, so together with the empty `errors` it shows
        // that the body ran to its end.
        ran = true;
    });
    Frame();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(errors.empty());
    // The window's body, the button's middle, and outside the window the background.
    const kiln::Ref<kiln::Texture2D> shot = kiln::Graphics::ReadBack();
    const auto at = [&](float x, float y) {
        return shot->GetPixel(static_cast<int>(x), screenHeight - 1 - static_cast<int>(y));
    };
    // Samples (200, 160), which is inside the window's right and bottom edges (220 and 170) and
    // clear of the button.
    const Color body = at(window.x + 180, window.yMax() - 10);
    // Samples x = 20 + 20 + 10 = 50 and y = 20 + 30 + 30 + 5 = 85, a point near the button's
    // top-left corner and so away from its centred text.
    const Color middle = at(window.x + button.x + 10, window.y + 30 + button.y + 5);
    // The area has 40 * 40 = 1600 pixels, so more than 1500 means the body is filled and not just
    // outlined.
    EXPECT_GT(Marked({window.x + 150, window.y + 100, 40, 40}), 1500);
    EXPECT_GT(std::abs(middle.b - body.b) + std::abs(middle.g - body.g), 0.1f)
        << "the button has its own colour";
    // The window ends at x = 220 and y = 170, so these two areas lie beyond its right and bottom
    // edges.
    EXPECT_EQ(Marked({240, 0, 80, 240}), 0);
    EXPECT_EQ(Marked({0, 190, 240, 50}), 0);
}

TEST_F(GuiTest, AClickOnAButtonReportsOnceWhenItEndsOverIt) {
    const Rect button{50, 60, 100, 40};
    int presses = 0;
    std::vector<int> pressedInFrame;
    int frame = 0;
    MakeGui([&] {
        // However often OnGUI is called within a frame, the button may return true in just one of
        // those calls, or `presses` would go above 1.
        if (GUI::Button(button, "OK")) {
            ++presses;
            pressedInFrame.push_back(frame);
        }
    });
    using Kind = InputEvent::Kind;
    Frame({Mouse(Kind::MouseMove, 100, 80)});
    ++frame;
    Frame({Mouse(Kind::MouseDown, 100, 80)});
    ++frame;
    Frame({Mouse(Kind::MouseUp, 100, 80)});
    ++frame;
    Frame();
    Frame();
    EXPECT_EQ(presses, 1);
    // The frames count from 0: move, press, release. The click therefore belongs to frame 2, that
    // of the release, and not to the press.
    EXPECT_EQ(pressedInFrame, std::vector<int>{2});

    // Pressed outside and released over it, or pressed over it and released outside: no click.
    presses = 0;
    Frame({Mouse(Kind::MouseMove, 10, 10)});
    Frame({Mouse(Kind::MouseDown, 10, 10)});
    Frame({Mouse(Kind::MouseMove, 100, 80)});
    Frame({Mouse(Kind::MouseUp, 100, 80)});
    Frame({Mouse(Kind::MouseDown, 100, 80)});
    Frame({Mouse(Kind::MouseMove, 300, 200)});
    Frame({Mouse(Kind::MouseUp, 300, 200)});
    Frame();
    EXPECT_EQ(presses, 0);

    // A press and release inside one frame still counts.
    Frame({Mouse(Kind::MouseMove, 100, 80)});
    Frame({Mouse(Kind::MouseDown, 100, 80), Mouse(Kind::MouseUp, 100, 80)});
    Frame();
    EXPECT_EQ(presses, 1);
}

TEST_F(GuiTest, ALabelDrawsItsTextInsideItsRectAtTheStylesSize) {
    std::string text = "Mem: 1024";
    kiln::GUIStyle big;
    big.fontSize = 26;
    const kiln::GUIStyle* style = nullptr;
    // `text` and `style` are captured by reference, so changing them between frames changes the
    // next drawing. A null style stands for the default one.
    MakeGui([&] { GUI::Label({20, 100, 200, 30}, text, style); });
    Frame();
    const int small = Marked({20, 100, 200, 30});
    EXPECT_GT(small, 20);
    // The rect covers y from 100 to 130; these two areas are the full-width bands above and below
    // it.
    EXPECT_EQ(Marked({0, 0, 320, 100}) + Marked({0, 130, 320, 110}), 0) << "cut at the rect";
    style = &big;
    Frame();
    EXPECT_GT(Marked({20, 100, 200, 30}), 2 * small);
    text.clear();
    Frame();
    EXPECT_EQ(Marked({0, 0, 320, 240}), 0);
}

TEST_F(GuiTest, ATextFieldTakesTypedKeysOnceClicked) {
    std::string text = "x";
    int changes = 0;
    MakeGui([&] {
        if (GUI::TextField({10, 10, 200, 30}, text)) ++changes;
    });
    using Kind = InputEvent::Kind;
    Frame({Mouse(Kind::MouseMove, 50, 25)});
    Frame({Mouse(Kind::MouseDown, 50, 25)});
    Frame({Mouse(Kind::MouseUp, 50, 25)});
    // Puts the caret at the end, so the result does not depend on where in the text the click
    // placed it.
    Frame({Key(kiln::KeyCode::End)});
    Frame({Key(kiln::KeyCode::End, false), Key(kiln::KeyCode::LeftShift), Key(kiln::KeyCode::A)});
    // Shift is released before the digit is pressed, since events apply in order; so the field
    // gets a plain 1. Two characters typed in two frames make the two changes counted below.
    Frame({Key(kiln::KeyCode::LeftShift, false), Key(kiln::KeyCode::A, false), Key(kiln::KeyCode::Alpha1)});
    Frame({Key(kiln::KeyCode::Alpha1, false)});
    EXPECT_EQ(text, "xA1");
    EXPECT_EQ(changes, 2);
}

TEST_F(GuiTest, ScrollViewsAndLaidOutControlsStackAndStayBalancedAfterAThrow) {
    bool throwInside = true;
    kiln::Vector2 scroll{0, 0};
    int pressed = 0;
    MakeGui([&] {
        GUI::Window(
            1, {0, 0, 300, 220},
            [&](int) {
                // The position goes in and comes back, and the returned value must be stored: that
                // is how the caller gets to know the clamped position.
                scroll = kiln::GUILayout::BeginScrollView(scroll, 20);
                kiln::GUILayout::Label("message");
                for (int i = 0; i < 20; ++i)
                    if (kiln::GUILayout::Button("Button " + std::to_string(i), nullptr, 40)) ++pressed;
                // Leaves before EndScrollView, so both the scroll view and the window are still
                // open when the exception gets out of the body.
                if (throwInside) throw std::runtime_error("broken tool");
                kiln::GUILayout::EndScrollView();
            },
            "Sample");
    });
    Frame();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken tool"), std::string::npos);
    throwInside = false;
    Frame();
    // Still the one error from before: the open scroll view of the broken frame has not upset the
    // balance of this one.
    EXPECT_EQ(errors.size(), 1u);
    // Twenty 40-pixel buttons overflow the window: the view scrolls to the caller's position.
    scroll.y = 100000;
    Frame();
    Frame();
    // The buttons alone are 20 * 40 = 800 high and the window is 220, so the furthest position is
    // at least 580. The 100000 must have been brought back to about that.
    EXPECT_GT(scroll.y, 500);
    EXPECT_LT(scroll.y, 1000);
    // Controls work only during OnGUI; a call from outside has to throw.
    EXPECT_THROW(GUI::Label({0, 0, 10, 10}, "outside"), std::logic_error);
    EXPECT_EQ(pressed, 0);
}

}  // namespace
}  // namespace test
