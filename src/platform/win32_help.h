#pragma once
// Win32Help: switches the input-method editor of the game's own top-level window on the desktop build.
// The system functions it needs are reached through a table: the real ones on Windows; elsewhere the
// table's entries find no window and no input-method context, so every call does nothing and succeeds.
// Tests install a table of their own. Main thread only (the stage manager calls it).

#include <cstdint>
#include <functional>

namespace hbr {

class Win32Help {
public:
    using Hwnd = void*;  ///< A window handle; null is no window.
    using Himc = void*;  ///< An input-method context handle; null is none.
    /// An EnumWindows callback: non-zero continues the enumeration, zero stops it.
    using EnumWindowsProc = std::int32_t (*)(Hwnd window, std::intptr_t parameter);

    /// The operating-system functions, by their system names. EnumWindows returns zero when a callback
    /// stopped it or it failed, non-zero when it went through every window.
    struct Api {
        std::function<std::int32_t(EnumWindowsProc, std::intptr_t)> EnumWindows;
        std::function<Hwnd(Hwnd)> GetParent;
        std::function<std::uint32_t(Hwnd, std::uint32_t* processId)> GetWindowThreadProcessId;
        std::function<void(std::uint32_t)> SetLastError;
        std::function<Himc(Hwnd)> ImmGetContext;
        std::function<std::int32_t(Himc)> ImmGetOpenStatus;
        std::function<std::int32_t(Himc, std::int32_t open)> ImmSetOpenStatus;
        std::function<std::int32_t(Hwnd, Himc)> ImmReleaseContext;
        /// The two reads the window search also needs: this process's id and the thread's last error.
        std::function<std::uint32_t()> GetCurrentProcessId;
        std::function<std::uint32_t()> GetLastError;
    };

    /// The system's own table on Windows; elsewhere one whose entries do nothing.
    static Api SystemApi();
    /// Replaces the table in use (the system's until then).
    static void SetApi(Api api);

    /// Opens or closes the input method of the process's window.
    static void SetImeEnable(bool open);
    /// Whether the input method of the process's window is open; false when there is no window.
    static bool GetImeStatus();
    /// The process's first top-level window without a parent, or null when none was found.
    static Hwnd GetProcessWnd();
};

}  // namespace hbr
