#pragma once
// Controls on an overlay canvas over a blue screen, driven by replayed input through whole frames of
// 1/30 s.

#include <string_view>

#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "ui_fixture.h"

namespace test {

class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        events = (new kiln::Sceno("EventSystem"))->AddComponent<kiln::ui::EventSystem>();
        MakeCamera({0, 0, 1, 1});
        canvas = MakeCanvas();
    }

    /// Runs frames until Time.frameCount is `frame`.
    static void RunTo(long long frame) {
        while (kiln::Time::frameCount() < frame) kiln::Engine::RunFrame();
    }
    static void Replay(std::string_view lines) { kiln::InputReplay::Parse(lines, "replay"); }
    /// The screen's pixel as the cameras draw the current state.
    static kiln::Color Drawn(int x, int y) {
        kiln::Graphics::DrawCameras();
        return Pixel(x, y);
    }

    /// Where a point of the canvas lies on screen: the canvas's centre is the screen's.
    static int X(float canvasX) { return width / 2 + static_cast<int>(canvasX); }
    static int Y(float canvasY) { return height / 2 + static_cast<int>(canvasY); }

    kiln::ui::EventSystem* events = nullptr;
    kiln::ui::Canvas* canvas = nullptr;
};

}  // namespace test
