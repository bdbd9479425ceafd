/*
 * Opens a web address by starting xdg-open as a child process. OpenInSystemBrowser checks for a
 * window and a proper address before it calls LaunchBrowser, which checks neither itself. Nothing
 * waits for the child: its id is kept in process-wide state and collected at a later launch.
 */
#include "platform/system_browser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/render/graphics.h"

extern char** environ;

namespace hbr::Android {
namespace {

constexpr const char* OPENER = "xdg-open";

/// Openers started and not yet reaped; they end on their own once they handed the address over.
struct BrowserLaunches {
    std::vector<pid_t> running;
    void Reap() {
        // With WNOHANG, waitpid returns 0 while the child still runs, its id once it has ended,
        // and -1 on an error. The last two both drop the entry.
        std::erase_if(running, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
    }
    ~BrowserLaunches() { Reap(); }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size test must come first, since std::equal would read past a shorter text. Only the
    // text is lowered, so the prefix has to be given in lower case.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char actual) {
               return std::tolower(static_cast<unsigned char>(actual)) == expected;
           });
}

}  // namespace

bool IsBrowserUrl(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest == url.size() || url[rest] == '/') return false;
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) || c == ' '; });
}

bool OpenInSystemBrowser(std::string_view url) {
    if (!kiln::Graphics::Available() || kiln::Graphics::Mode() != kiln::DeviceMode::Window) {
        kiln::debug::Warning("[WebView] no window to open a browser from; not opened: " + std::string(url));
        return false;
    }
    if (!IsBrowserUrl(url)) {
        kiln::debug::Warning("[WebView] only http and https addresses are opened; refused: " +
                             std::string(url));
        return false;
    }
    return LaunchBrowser(url);
}

bool LaunchBrowser(std::string_view url) {
    BrowserLaunches& launches = kiln::ProcessState<BrowserLaunches>::Get();
    launches.Reap();
    std::string program = OPENER;
    std::string argument(url);
    // The address is one argument and no shell parses it, so characters such as & and ; stay part
    // of it.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself, and 0 means only that the child was started,
    // not that a page opened.
    if (const int failed = posix_spawnp(&child, OPENER, nullptr, nullptr, argv, environ)) {
        kiln::debug::Warning(std::string("[WebView] could not start ") + OPENER + ": " +
                             std::strerror(failed));
        return false;
    }
    launches.running.push_back(child);
    return true;
}

}  // namespace hbr::Android
