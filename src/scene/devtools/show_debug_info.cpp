#include "scene/devtools/show_debug_info.h"

#include <fmt/format.h>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "services/global/hbr_global.h"
#include "services/lua_utils.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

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

/// The answer's five groups: available, used, total, a low flag and the threshold.
class MemoryInfoPattern {
public:
    MemoryInfoPattern() {
        int error = 0;
        PCRE2_SIZE offset = 0;
        constexpr std::string_view pattern = R"((\d+)\|(\d+)\|(\d+)\|(\w+)\|(\d+))";
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_CASELESS,
                             &error, &offset, nullptr);
        if (code) match = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~MemoryInfoPattern() {
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
    MemoryInfoPattern(const MemoryInfoPattern&) = delete;
    MemoryInfoPattern& operator=(const MemoryInfoPattern&) = delete;

    /// Whether `text` holds the pattern; then `groups` are its five groups.
    bool Find(std::string_view text, std::array<std::string_view, 5>& groups) const {
        if (!code || !match) return false;
        if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr) <
            6)
            return false;
        const PCRE2_SIZE* at = pcre2_get_ovector_pointer(match);
        for (std::size_t i = 0; i < groups.size(); ++i)
            groups[i] = text.substr(at[2 * i + 2], at[2 * i + 3] - at[2 * i + 2]);
        return true;
    }

private:
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
};

/// The memory answer of the Android side, or empty when no class gives one.
std::string AskMemoryInfo() {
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
    if (state.instance.Raw() == this) state.instance = nullptr;
}

void ShowDebugInfo::ShowDebug(bool show) {
    Overlay().show = show;
    if (refreshing) StopRoutine(std::exchange(refreshing, 0));
    if (show) refreshing = StartRoutine(Refresh());
}

kiln::Routine ShowDebugInfo::Refresh() {
    while (showDebugInfo()) {
        RefreshContents();
        const kiln::WaitForSeconds wait{updateInterval};
        co_yield wait;
    }
    refreshing = 0;
}

std::string ShowDebugInfo::AppMemoryLine(std::string_view answer) {
    static const MemoryInfoPattern pattern;
    std::array<std::string_view, 5> groups;
    if (!pattern.Find(answer, groups)) return {};
    // The groups come as available, used, total, low and threshold; the line shows low before total.
    return fmt::format("AppMemInfo-- Ava:{} Use:{} Low:{} Total:{} Thres:{}", groups[0], groups[1], groups[3],
                       groups[2], groups[4]);
}

void ShowDebugInfo::RefreshContents() {
    const float frameTime = kiln::Time::deltaTime();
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
        if (i == 3 && !dataServer) continue;
        kiln::GUI::Label({20, height - static_cast<float>(100 - 20 * i), 200, 30}, contents[i]);
    }
}

}  // namespace hbr::Misc
