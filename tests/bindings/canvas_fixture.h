#pragma once
// A script VM with the UI types registered and the engine's bindings, on a screen with an event system
// and a canvas that the scripts reach as `canvas`, fed by replayed touches at a fixed 30 frames a second.

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/render/assets.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/register_types.h"
#include "script_fixture.h"
#include "ui/register_types.h"

namespace hbr::test {

class CanvasScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::ui::RegisterUiTypes();
        RegisterUiTypes();
        bindings::BindKiln(L);
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        (new kiln::Sceno("EventSystem"))->AddComponent<kiln::ui::EventSystem>();
        canvas = new kiln::Sceno("Canvas", true);
        canvas->AddComponent<kiln::ui::Canvas>();
        canvas->AddComponent<kiln::ui::GraphicRaycaster>();
        Global("canvas", canvas);
    }
    /// Queues replayed input lines, as the player's `--input` file holds them.
    static void Replay(const char* lines) { kiln::InputReplay::Parse(lines, "replay"); }

    kiln::Sceno* canvas = nullptr;
};

}  // namespace hbr::test
