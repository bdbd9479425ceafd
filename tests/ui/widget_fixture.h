#pragma once
// Widgets on an overlay canvas over a blue screen, driven by replayed input through whole frames, with
// the system's UI types registered and the log written to a file of the test's own.

#include <string>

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
    }
    static hbr::ui::GUIEventForwarderState& Queues() { return hbr::ui::GUIEventForwarder::State(); }

    /// A child object of `parent` named `name`, with a rect of `size` at `position` from its centre.
    static kiln::Sceno* Child(kiln::Sceno& parent, const char* name, kiln::Vector2 position = {0, 0},
                              kiln::Vector2 size = {20, 20}) {
        return MakeRect(parent, position, size, name);
    }

    hbr::test::LogCapture log;
};

}  // namespace test
