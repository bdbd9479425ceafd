#pragma once
// Widgets on an overlay canvas over a blue screen, driven by replayed input through whole frames, with
// the system's UI types registered and the log written to a file of the test's own.

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "log_capture.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/register_types.h"

namespace test {

class WidgetTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        hbr::RegisterUiTypes();
        hbr::Log::LineError("the run's first error, which the log writes twice");
    }
    static hbr::ui::GUIEventForwarderState& Queues() { return hbr::ui::GUIEventForwarder::State(); }
    /// The listener ids in the void queue, and empties it.
    static std::vector<std::int32_t> TakeVoid() {
        std::vector<std::int32_t> ids;
        ids.swap(Queues().UIVoidEvent);
        return ids;
    }

    /// A child object of `parent` named `name`, with a rect of `size` at `position` from its centre.
    static kiln::Sceno* Child(kiln::Sceno& parent, const char* name, kiln::Vector2 position = {0, 0},
                              kiln::Vector2 size = {20, 20}) {
        return MakeRect(parent, position, size, name);
    }
    /// A child image named `name` filling its parent's centre at `size`.
    static kiln::ui::Image* ChildImage(kiln::Sceno& parent, const char* name, kiln::Vector2 size,
                                       kiln::Color color) {
        kiln::ui::Image* image = MakeImage(parent, {0, 0}, size, color);
        image->Owner()->SetName(name);
        return image;
    }

    hbr::test::LogCapture log;
};

}  // namespace test
