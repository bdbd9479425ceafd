#pragma once
// SysUtil: the battery level and the maker's in-game web view, through the Android-side classes
// getBatteryUtil and HbrWebViewMgr. The web view reports a finished questionnaire with the message
// OnFinishQuestionnaire, which goes to the vendor. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kiln/android/java_bridge.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr::PlatformUtil {

class SysUtil final : public kiln::ScriptComponent {
public:
    static constexpr const char* BATTERY_CLASS = "getBatteryUtil";
    static constexpr const char* WEB_VIEW_CLASS = "HbrWebViewMgr";

    /// The live component, set when it wakes; null until then and after it goes.
    static SysUtil* Instance();

    /// The battery level as the Android side reports it.
    std::int32_t getBattery();
    void openWebView(const std::string& url);
    void OnFinishQuestionnaire(std::string_view text);

    /// The last Android-side class opened.
    std::optional<kiln::android::AndroidJavaClass> cls;

    static void Describe(kiln::TypeBuilder<SysUtil>& type);

private:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace hbr::PlatformUtil
