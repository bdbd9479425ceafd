/*
 * Passes battery and web view calls to two Android-side classes and hands a finished questionnaire
 * to the vendor, with Awake initializing both classes.
 */
#include "platform/sys_util.h"

#include "kiln/core/log_stream.h"
#include "platform/game_stat.h"
#include "platform/live_instance.h"

namespace hbr::PlatformUtil {
SysUtil* SysUtil::Instance() {
    return LiveInstance<SysUtil>::Get();
}

void SysUtil::Describe(kiln::TypeBuilder<SysUtil>& type) {
    type.Message<&SysUtil::OnFinishQuestionnaire>("OnFinishQuestionnaire");
}

void SysUtil::Awake() {
    LiveInstance<SysUtil>::Wake(*this);
    // The component is registered before this, so it stays reachable through Instance when a step
    // fails. The steps share one try: an error in the battery class also skips the web view's
    // initialization.
    try {
        cls.emplace(BATTERY_CLASS);
        cls->CallStatic("Initialize");
        cls.emplace(WEB_VIEW_CLASS);
        cls->CallStatic("Initialize", Name());
    } catch (const std::exception& error) {
        kiln::debug::Exception(error, this);
    }
}

void SysUtil::OnDestroy() {
    LiveInstance<SysUtil>::Destroyed(*this);
}

std::int32_t SysUtil::getBattery() {
    // Opens the class by name because cls holds the web view class after a complete Awake.
    return kiln::android::AndroidJavaClass(BATTERY_CLASS).CallStatic<std::int32_t>("getBattery");
}

void SysUtil::openWebView(const std::string& url) {
    kiln::android::AndroidJavaClass(WEB_VIEW_CLASS).CallStatic("openWebView", url);
}

void SysUtil::OnFinishQuestionnaire(std::string_view text) {
    HbrGlobal::GetVendor().onFinishQuestionnaire(std::string(text));
}

}  // namespace hbr::PlatformUtil
