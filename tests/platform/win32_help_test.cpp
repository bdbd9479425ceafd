/*
 * Checks how the process finds its own main window and switches the input method there, against a
 * fake desktop whose functions stand in for the system's. Each test hands an Api to SetApi()
 * before anything else, and the static functions then work on that desktop. Results are read from
 * the fake's fields: the last error, the open status per context, and how many contexts were taken
 * and given back.
 */
#include "platform/win32_help.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace hbr::test {
namespace {

// The number only serves as an identity and is never dereferenced; 0 gives the null handle.
Win32Help::Hwnd Window(std::uintptr_t n) {
    return reinterpret_cast<Win32Help::Hwnd>(n);
}

/// A desktop of top-level windows with parents and owners, and an input-method context per window
/// that remembers its open status and whether it was given back.
struct FakeDesktop {
    struct Entry {
        std::uintptr_t window;
        std::uintptr_t parent;
        std::uint32_t process;
    };
    std::vector<Entry> windows;
    std::uint32_t self = 42;
    std::uint32_t lastError = 1400;  // Left over from an earlier call, as a real thread may have it.
    bool enumerationFails = false;
    std::map<Win32Help::Himc, bool> open;
    int contextsTaken = 0, contextsReleased = 0;

    // The functions keep a pointer to this desktop, so it must outlive their use and must not
    // move.
    Win32Help::Api Api() {
        Win32Help::Api api;
        api.EnumWindows = [this](Win32Help::EnumWindowsProc proc, std::intptr_t parameter) -> std::int32_t {
            if (enumerationFails) {
                lastError = 5;
                return 0;
            }
            // As in the real call, a callback that stops the walk also makes it return 0, just
            // like a failure. Only the last error tells the two apart.
            for (const Entry& entry : windows)
                if (!proc(Window(entry.window), parameter)) return 0;
            return 1;
        };
        api.GetParent = [this](Win32Help::Hwnd window) -> Win32Help::Hwnd {
            for (const Entry& entry : windows)
                if (Window(entry.window) == window) return Window(entry.parent);
            return nullptr;
        };
        api.GetWindowThreadProcessId = [this](Win32Help::Hwnd window,
                                              std::uint32_t* process) -> std::uint32_t {
            for (const Entry& entry : windows)
                if (Window(entry.window) == window) *process = entry.process;
            return 7;
        };
        api.SetLastError = [this](std::uint32_t code) { lastError = code; };
        // A window's context is its own handle; the null window has none.
        api.ImmGetContext = [this](Win32Help::Hwnd window) -> Win32Help::Himc {
            if (window) ++contextsTaken;
            return window;
        };
        api.ImmGetOpenStatus = [this](Win32Help::Himc context) -> std::int32_t {
            // Looking up a context not yet known adds it as closed, so an entry in `open` alone
            // does not mean that the input method was switched on.
            return context && open[context] ? 1 : 0;
        };
        api.ImmSetOpenStatus = [this](Win32Help::Himc context, std::int32_t status) -> std::int32_t {
            if (!context) return 0;
            open[context] = status != 0;
            return 1;
        };
        api.ImmReleaseContext = [this](Win32Help::Hwnd, Win32Help::Himc context) -> std::int32_t {
            if (context) ++contextsReleased;
            return context ? 1 : 0;
        };
        api.GetCurrentProcessId = [this] { return self; };
        api.GetLastError = [this] { return lastError; };
        return api;
    }
};

TEST(Win32Help, TheProcessWindowIsItsFirstTopLevelWindowSkippingChildrenAndOtherProcesses) {
    // 0x10 belongs to process 7, 0x20 is ours but has a parent, 0x30 is the first that fits, and
    // 0x40 would fit too but comes later.
    FakeDesktop desktop{.windows = {{0x10, 0, 7}, {0x20, 0x30, 42}, {0x30, 0, 42}, {0x40, 0, 42}}};
    Win32Help::SetApi(desktop.Api());
    EXPECT_EQ(Win32Help::GetProcessWnd(), Window(0x30));
    // The stale 1400 must be cleared, or the walk stopped at the match would look like a failed
    // one.
    EXPECT_EQ(desktop.lastError, 0u);

    Win32Help::SetImeEnable(true);
    EXPECT_TRUE(desktop.open[Window(0x30)]);
    EXPECT_FALSE(desktop.open[Window(0x40)]);
    EXPECT_TRUE(Win32Help::GetImeStatus());
    Win32Help::SetImeEnable(false);
    Win32Help::SetImeEnable(false);
    EXPECT_FALSE(Win32Help::GetImeStatus());
    // Three switches and two status reads, each taking one context.
    EXPECT_EQ(desktop.contextsTaken, 5);
    EXPECT_EQ(desktop.contextsReleased, 5) << "every context is given back";
}

TEST(Win32Help, NoWindowOfItsOwnOrAFailedEnumerationGivesTheNullWindowAndTheSwitchDoesNothing) {
    // The only window of process 42 has a parent, so none qualifies.
    FakeDesktop none{.windows = {{0x10, 0, 7}, {0x20, 0x10, 42}}};
    // A fitting window exists here, but the walk fails before reaching it.
    FakeDesktop failing{.windows = {{0x30, 0, 42}}, .enumerationFails = true};
    for (FakeDesktop* desktop : {&none, &failing}) {
        Win32Help::SetApi(desktop->Api());
        EXPECT_EQ(Win32Help::GetProcessWnd(), nullptr);
        Win32Help::SetImeEnable(true);
        EXPECT_FALSE(Win32Help::GetImeStatus());
        EXPECT_TRUE(desktop->open.empty() || !desktop->open.begin()->second);
    }
}

TEST(Win32Help, WithoutTheSystemsFunctionsTheSwitchDoesNothingAndDoesNotFail) {
    // Also replaces the functions set by an earlier test, which refer to that test's own desktop.
    Win32Help::SetApi(Win32Help::SystemApi());
#ifndef _WIN32
    // Checked only off Windows, where no system function can supply a window; on Windows the
    // answers would depend on the real desktop.
    EXPECT_EQ(Win32Help::GetProcessWnd(), nullptr);
    Win32Help::SetImeEnable(true);
    EXPECT_FALSE(Win32Help::GetImeStatus());
#endif
}

}  // namespace
}  // namespace hbr::test
