#pragma once
// ResProgress: the loading screen "StartQuinode" of the start scene. It moves the progress bar and the
// effect that runs along it, and shows the title and content texts. The boot sets its progress; the
// resource manager keeps it for the restart, and the scripts reach it too. Main thread.
//
// Children, found when it starts: "Panel/ProgressBar_lol" (the bar), "Panel/Container_LoadingEffect"
// (the effect), "Panel/Container_Start" and "Panel/Container_End" (where 0 % and 100 % lie along the
// bar), "Panel/MsgTitle" and "Panel/MsgContent" (the texts).

#include <cstdint>
#include <string_view>

#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/type.h"

namespace kiln {
class RectTransform;
class Sceno;
class Font;
namespace ui {
class Text;
}
}  // namespace kiln

namespace hbr::ui {
class KProgressBar;
}

namespace hbr::res {

class ResProgress final : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ResProgress>& type);

    /// Moves to `target` percent: at once with `instant`, else one percent a frame from the last
    /// target. Ignored until the component has started.
    void SetProgress(std::int32_t target, bool instant);
    /// Shows `progress` percent at once, without touching the targets or a running step (not clamped).
    void _SetProgress(std::int32_t progress);
    /// The title and content texts, where the screen has them.
    void SetTipsContent(std::string_view title, std::string_view content);
    /// The font of the title and content texts, where the screen has them.
    void ApplyFont(kiln::Font* font);
    /// Shows or hides the whole loading screen.
    void SetEnable(bool enable);

    /// The steps from `cur` to `tar` over `rp`, one percent a frame.
    static kiln::Routine SetProgressRoutine(kiln::Ref<ResProgress> rp, std::int32_t cur, std::int32_t tar);

private:
    void Start() override;
    void OnDestroy() override;

    kiln::Ref<kiln::RectTransform> ali;  ///< The moving effect.
    kiln::Ref<kiln::RectTransform> startPoint;
    kiln::Ref<kiln::RectTransform> endPoint;
    kiln::Ref<kiln::ui::Text> msgTitle;
    kiln::Ref<kiln::ui::Text> msgContent;
    float startX = 0;       ///< Anchored x of 0 %.
    float totalLength = 0;  ///< From 0 % to 100 %, in anchored units.
    float targetX = 0;      ///< The effect's last x.
    float targetY = 0;      ///< The effect's anchored y as found at start.
    kiln::Ref<kiln::Sceno> progressBarGo;
    kiln::Ref<ui::KProgressBar> progressBar;
    std::int32_t currentProgress = 0;  ///< Percent shown when the last change began.
    std::int32_t targetProgress = 0;   ///< Percent last asked for.
    kiln::RoutineId _routine = 0;
    bool _init = false;
};

}  // namespace hbr::res
