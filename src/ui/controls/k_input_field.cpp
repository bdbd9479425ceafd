/*
 * Passes the stock change and end-edit events on to the text queue while their listener id is
 * above 0, and holds caret requests until Update runs them in a later frame.
 */
#include "ui/controls/k_input_field.h"

#include "kiln/core/time.h"
#include "services/events/gui_event_forwarder.h"

namespace hbr::ui {

void KInputField::Describe(kiln::TypeBuilder<KInputField>&) {}

void KInputField::Awake() {
    InputField::Awake();
    onValueChanged.AddListener(this, &KInputField::OnTextChanged);
    onEndEdit.AddListener(this, &KInputField::OnEndEdit);
}

void KInputField::OnTextChanged(const std::string& text) {
    if (globalEventId > 0) GUIEventForwarder::AddUIStringEvent(globalEventId, text);
}

void KInputField::OnEndEdit(const std::string& text) {
    if (globalEndEditEventId > 0) GUIEventForwarder::AddUIStringEvent(globalEndEditEventId, text);
}

void KInputField::hbrMoveTextEnd(bool shift) {
    moveTextReq.push_back({static_cast<std::int32_t>(kiln::Time::frameCount()), shift});
}

void KInputField::Update() {
    const auto frame = static_cast<std::int32_t>(kiln::Time::frameCount());
    // Requests are appended in frame order, so testing the front is enough: one made in frame 10
    // stays while frame is 10 and runs at 11.
    while (!moveTextReq.empty() && moveTextReq.front().version < frame) {
        const bool shift = moveTextReq.front().shift;
        moveTextReq.pop_front();
        MoveTextEnd(shift);
    }
}

}  // namespace hbr::ui
