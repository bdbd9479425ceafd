#include "platform/sys_util.h"

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "platform/game_stat.h"

namespace hbr::PlatformUtil {
namespace {

struct SysUtilState {
    SysUtil* instance = nullptr;
};

SysUtilState& State() {
    return kiln::ProcessState<SysUtilState>::Get();
}

}  // namespace

SysUtil* SysUtil::Instance() {
    return State().instance;
}

void SysUtil::Describe(kiln::TypeBuilder<SysUtil>& type) {
    type.Message<&SysUtil::OnFinishQuestionnaire>("OnFinishQuestionnaire");
}

void SysUtil::Awake() {
    State().instance = this;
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
    if (State().instance == this) State().instance = nullptr;
}

std::int32_t SysUtil::getBattery() {
    return kiln::android::AndroidJavaClass(BATTERY_CLASS).CallStatic<std::int32_t>("getBattery");
}

void SysUtil::openWebView(const std::string& url) {
    kiln::android::AndroidJavaClass(WEB_VIEW_CLASS).CallStatic("openWebView", url);
}

void SysUtil::OnFinishQuestionnaire(std::string_view text) {
    HbrGlobal::GetVendor().onFinishQuestionnaire(std::string(text));
}

}  // namespace hbr::PlatformUtil
