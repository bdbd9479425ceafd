#pragma once
// The error panel's component and the sender of runtime error reports. The log's error handler hands
// it the report of the first game-code error of a run; the scripts reach its instance.

#include <cstdint>
#include <string>

#include "kiln/core/component.h"

namespace hbr {

class ErrorHandler final : public kiln::ScriptComponent {
public:
    /// The instance, set when it wakes; null until then.
    static ErrorHandler* Inst();

    /// Sends `msg` to the trace server as a "RUNTIME_ERROR" report. A failure is logged, never passed
    /// on; no state of the instance is used, so it serves while no panel exists.
    static void SetErrorMsg(const std::string& msg);

    /// More than two clicks on the background since the panel was last hidden.
    bool isBgClicked() const { return clickCnt > 2; }
    /// A click on the panel's background: the third hides the panel.
    void OnBgClick();

    std::int32_t clickCnt = 0;

private:
    void Awake() override;
    void OnDisable() override;
};

}  // namespace hbr
