/*
 * Builds and draws the debug overlay. The switch, the current instance and the scene time live in
 * one process-wide OverlayState, so they outlast a single component. ShowDebug sets the switch and
 * starts the Refresh routine, which rebuilds the texts at intervals, while OnGUI just draws the
 * texts last built. The readers use Peek and take a missing state as no instance and switched off.
 */
#include "scene/devtools/show_debug_info.h"

#include <array>

#include <fmt/format.h>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "services/global/hbr_global.h"
#include "services/lua_utils.h"
#include "services/regex.h"

namespace hbr::Misc {
namespace {

struct OverlayState {
    kiln::Ref<ShowDebugInfo> instance;
    bool show = false;
    float enterSceneTime = 0;
};

OverlayState& Overlay() {
    return kiln::ProcessState<OverlayState>::Get();
}

/// The memory answer of the Android side, or empty when no class gives one.
std::string AskMemoryInfo() {
    // Looked up first, so that a missing class gives an empty answer without an exception or a
    // warning.
    if (!kiln::android::JavaBridge::FindClass(ShowDebugInfo::MemoryInfoClass)) return {};
    try {
        return kiln::android::AndroidJavaClass(ShowDebugInfo::MemoryInfoClass)
            .CallStatic<std::string>("GetMemoryInfo");
    } catch (const kiln::android::JavaException& error) {
        kiln::debug::Warning(std::string("GetMemoryInfo fails: ") + error.what());
        return {};
    }
}

}  // namespace

std::int32_t ShowDebugInfo::warId = 0;
std::int32_t ShowDebugInfo::memInUsed = 0;
std::int32_t ShowDebugInfo::maxMemUsed = 0;

void ShowDebugInfo::Describe(kiln::TypeBuilder<ShowDebugInfo>& type) {
    type.Field<&ShowDebugInfo::updateInterval>("updateInterval");
}

ShowDebugInfo* ShowDebugInfo::inst() {
    const OverlayState* state = kiln::ProcessState<OverlayState>::Peek();
    return state ? state->instance.Raw() : nullptr;
}

bool ShowDebugInfo::showDebugInfo() {
    const OverlayState* state = kiln::ProcessState<OverlayState>::Peek();
    return state && state->show;
}

void ShowDebugInfo::SetEnterSceneTime(float seconds) {
    Overlay().enterSceneTime = seconds;
}

void ShowDebugInfo::Awake() {
    Overlay().instance = kiln::Ref<ShowDebugInfo>(this);
}

void ShowDebugInfo::Start() {
    if (!showDebugInfo()) kiln::Destroy(this);
}

void ShowDebugInfo::OnDestroy() {
    OverlayState& state = Overlay();
    // A newer overlay may have registered itself before this one goes; its entry must stay.
    if (state.instance.Raw() == this) state.instance = nullptr;
}

void ShowDebugInfo::ShowDebug(bool show) {
    Overlay().show = show;
    // Ends the earlier loop, so that a second ShowDebug(true) does not leave two routines
    // refreshing. The id is zeroed before StopRoutine runs.
    if (refreshing) StopRoutine(std::exchange(refreshing, 0));
    if (show) refreshing = StartRoutine(Refresh());
}

kiln::Routine ShowDebugInfo::Refresh() {
    while (showDebugInfo()) {
        RefreshContents();
        // Read again on each pass, so a changed interval counts from the next wait.
        const kiln::WaitForSeconds wait{updateInterval};
        co_yield wait;
    }
    // Reached when the shared switch went off without this routine being stopped, as when another
    // instance turned it off. Clearing the id keeps a later ShowDebug from stopping a routine that
    // has ended.
    refreshing = 0;
}

std::string ShowDebugInfo::AppMemoryLine(std::string_view answer) {
    // Five groups: available, used, total, a low flag and the threshold.
    static const Regex pattern(R"((\d+)\|(\d+)\|(\d+)\|(\w+)\|(\d+))", {.caseless = true});
    // Six is the whole match plus five groups, hence the i + 1 below. For example
    // "100|50|150|false|20" becomes "AppMemInfo-- Ava:100 Use:50 Low:false Total:150 Thres:20".
    if (pattern.Match(answer) < 6) return {};
    std::array<std::string_view, 5> groups;
    for (std::size_t i = 0; i < groups.size(); ++i) groups[i] = pattern.Group(answer, i + 1);
    // The groups come as available, used, total, low and threshold; the line shows low before total.
    return fmt::format("AppMemInfo-- Ava:{} Use:{} Low:{} Total:{} Thres:{}", groups[0], groups[1], groups[3],
                       groups[2], groups[4]);
}

void ShowDebugInfo::RefreshContents() {
    const float frameTime = kiln::Time::deltaTime();
    // A zero frame time shows 0 instead of dividing by it. The cast cuts the fraction off: 0.016 s
    // shows 62.
    const int fps = frameTime > 0 ? static_cast<int>(1 / frameTime) : 0;
    contents[0] = fmt::format("{} B:{} War:{}", fps, LuaUtils::GetBatteryLevel(), warId);
    contents[1] = fmt::format("Mem: {} MaxMem: {}", memInUsed, maxMemUsed);
    contents[2] = fmt::format("Enter scene time: {:.1f} sec", Overlay().enterSceneTime);
    contents[3] = fmt::format("cli data src: {}", HbrGlobal::GetTargetServer());
    contents[4] = AppMemoryLine(AskMemoryInfo());
}

void ShowDebugInfo::OnGUI() {
    if (!showDebugInfo()) return;
    const float height = static_cast<float>(kiln::Screen::height());
    const bool dataServer = HbrGlobal::State().CheckForDataServer;
    for (int i = 0; i < 5; ++i) {
        // The skipped line leaves its gap, since the position follows from i: at a height of 1080
        // the lines start at 980, 1000, 1020, 1040 and 1060.
        if (i == 3 && !dataServer) continue;
        kiln::GUI::Label({20, height - static_cast<float>(100 - 20 * i), 200, 30}, contents[i]);
    }
}

}  // namespace hbr::Misc
