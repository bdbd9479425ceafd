/*
 * Logs one line per app event and then flushes or closes the log, in that order so that the line
 * is included; a lost focus also goes to the script host while one is set.
 */
#include "boot/app_notices.h"

#include <string>

#include "services/global/hbr_global.h"
#include "services/log.h"

namespace hbr::AppNotices {

void Paused(std::string_view who) {
    Log::KilnLine(std::string(who) + ":OnApplicationPause");
    Log::Flush();
}

void LostFocus(std::string_view who) {
    Log::KilnLine(std::string(who) + ":LostFocus");
    Log::Flush();
    if (const kiln::Ref<NotifyHost>& host = HbrGlobal::State().stageMgr)
        host->Notify({NotifyType::KILN_EVENT, "LostFocus"});
}

void Quit(std::string_view who) {
    Log::KilnLine(std::string(who) + ":Application Quit");
    Log::Close();
}

}  // namespace hbr::AppNotices
