#pragma once
// What every start component does when the app pauses, loses focus or quits: a line naming the
// component, the log brought up to date, and the lost focus passed on to a running script host.

#include <string_view>

namespace hbr::AppNotices {

/// "<who>:OnApplicationPause", then the log is flushed.
void Paused(std::string_view who);
/// "<who>:LostFocus", the log flushed, and (KILN_EVENT, "LostFocus") to the script host when one runs.
void LostFocus(std::string_view who);
/// "<who>:Application Quit", then the log is closed.
void Quit(std::string_view who);

}  // namespace hbr::AppNotices
