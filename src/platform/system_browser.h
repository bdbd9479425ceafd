#pragma once
// The desktop's stand-in for the maker's in-game web view: the system's own browser, started through
// xdg-open. Only web addresses go there, and only when the game shows a window: an off-screen or
// drawless run (servers, tests) opens nothing on the player's desktop.

#include <string_view>

namespace hbr::Android {

/// Whether the address is one the browser may be given: "http://" or "https://" (the scheme in any
/// case) followed by a host, with no control characters anywhere.
bool IsBrowserUrl(std::string_view url);

/// Opens the address in the system's browser. Refuses, with a warning, other schemes and runs without
/// a window; false when refused or the opener could not be started.
bool OpenInSystemBrowser(std::string_view url);

/// Starts the opener (found on PATH) with the address as its one argument; no shell sees it. False
/// when it could not be started. Finished openers are reaped on later calls and at shutdown.
bool LaunchBrowser(std::string_view url);

}  // namespace hbr::Android
