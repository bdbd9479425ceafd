#pragma once
// Input fields that report to the scripts: every change of the text and every end of editing go to the
// text queue under listener ids, with the whole text. A request to move the caret to the end of the text
// takes effect on the next frame that runs after the one in which it was made.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "kiln/core/type.h"
#include "kiln/ui/controls/input_field.h"
#include "ui/widget/container.h"

namespace hbr::ui {

/// A caret move asked for in frame `version`.
struct MoveTextEndReq {
    std::int32_t version;
    bool shift;  ///< Extend the selection to the end instead of only moving the caret.
};

class KInputField : public kiln::ui::InputField {
public:
    static void Describe(kiln::TypeBuilder<KInputField>& type);

    std::int32_t AddValueChangeListener() { return globalEventId = KContainer::NewListenerId(); }
    std::int32_t AddEndEditListener() { return globalEndEditEventId = KContainer::NewListenerId(); }

    /// Inserts at the caret as typing would: each character is validated.
    void AppendString(std::string_view str) { Append(str); }
    /// Moves the caret to the end of the text on the next frame (extending the selection with `shift`).
    void hbrMoveTextEnd(bool shift);

    void Update() override;

protected:
    void Awake() override;

private:
    void OnTextChanged(const std::string& text);
    void OnEndEdit(const std::string& text);

    std::int32_t globalEventId = 0;
    std::int32_t globalEndEditEventId = 0;
    std::deque<MoveTextEndReq> moveTextReq;
};

}  // namespace hbr::ui
