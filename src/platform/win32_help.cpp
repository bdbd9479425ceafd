#include "platform/win32_help.h"

#include <utility>

#include "kiln/core/process_state.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// The input-method header needs the system's types first.
#include <imm.h>
#endif

namespace hbr {
namespace {

struct Win32HelpState {
    Win32Help::Api api = Win32Help::SystemApi();
};

const Win32Help::Api& CurrentApi() {
    return kiln::ProcessState<Win32HelpState>::Get().api;
}

/// What the enumeration callback needs: the process to look for, the table, and where the window goes.
struct WindowSearch {
    const Win32Help::Api* api;
    std::uint32_t processId;
    Win32Help::Hwnd found = nullptr;
};

std::int32_t TakeOwnTopLevelWindow(Win32Help::Hwnd window, std::intptr_t parameter) {
    auto& search = *reinterpret_cast<WindowSearch*>(parameter);
    if (search.api->GetParent(window) != nullptr) return 1;
    std::uint32_t owner = 0;
    search.api->GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId) return 1;
    search.found = window;
    search.api->SetLastError(0);
    return 0;
}

#ifdef _WIN32
struct EnumForward {
    Win32Help::EnumWindowsProc proc;
    std::intptr_t parameter;
};

BOOL CALLBACK ForwardEnum(HWND window, LPARAM parameter) {
    const auto& forward = *reinterpret_cast<const EnumForward*>(parameter);
    return forward.proc(window, forward.parameter) ? TRUE : FALSE;
}
#endif

}  // namespace

Win32Help::Api Win32Help::SystemApi() {
    Api api;
#ifdef _WIN32
    api.EnumWindows = [](EnumWindowsProc proc, std::intptr_t parameter) -> std::int32_t {
        EnumForward forward{proc, parameter};
        return ::EnumWindows(&ForwardEnum, reinterpret_cast<LPARAM>(&forward));
    };
    api.GetParent = [](Hwnd window) -> Hwnd { return ::GetParent(static_cast<HWND>(window)); };
    api.GetWindowThreadProcessId = [](Hwnd window, std::uint32_t* processId) -> std::uint32_t {
        DWORD owner = 0;
        const DWORD thread = ::GetWindowThreadProcessId(static_cast<HWND>(window), &owner);
        *processId = owner;
        return thread;
    };
    api.SetLastError = [](std::uint32_t code) { ::SetLastError(code); };
    api.ImmGetContext = [](Hwnd window) -> Himc { return ::ImmGetContext(static_cast<HWND>(window)); };
    api.ImmGetOpenStatus = [](Himc context) -> std::int32_t {
        return ::ImmGetOpenStatus(static_cast<HIMC>(context));
    };
    api.ImmSetOpenStatus = [](Himc context, std::int32_t open) -> std::int32_t {
        return ::ImmSetOpenStatus(static_cast<HIMC>(context), open);
    };
    api.ImmReleaseContext = [](Hwnd window, Himc context) -> std::int32_t {
        return ::ImmReleaseContext(static_cast<HWND>(window), static_cast<HIMC>(context));
    };
    api.GetCurrentProcessId = [] { return static_cast<std::uint32_t>(::GetCurrentProcessId()); };
    api.GetLastError = [] { return static_cast<std::uint32_t>(::GetLastError()); };
#else
    // No such system here: the enumeration finds no window and a null window has no context, which
    // is what the Windows functions answer when the game has no window.
    api.EnumWindows = [](EnumWindowsProc, std::intptr_t) -> std::int32_t { return 1; };
    api.GetParent = [](Hwnd) -> Hwnd { return nullptr; };
    api.GetWindowThreadProcessId = [](Hwnd, std::uint32_t* processId) -> std::uint32_t {
        *processId = 0;
        return 0;
    };
    api.SetLastError = [](std::uint32_t) {};
    api.ImmGetContext = [](Hwnd) -> Himc { return nullptr; };
    api.ImmGetOpenStatus = [](Himc) -> std::int32_t { return 0; };
    api.ImmSetOpenStatus = [](Himc, std::int32_t) -> std::int32_t { return 0; };
    api.ImmReleaseContext = [](Hwnd, Himc) -> std::int32_t { return 0; };
    api.GetCurrentProcessId = [] { return std::uint32_t(0); };
    api.GetLastError = [] { return std::uint32_t(0); };
#endif
    return api;
}

void Win32Help::SetApi(Api api) {
    kiln::ProcessState<Win32HelpState>::Get().api = std::move(api);
}

Win32Help::Hwnd Win32Help::GetProcessWnd() {
    const Api& api = CurrentApi();
    WindowSearch search{&api, api.GetCurrentProcessId()};
    const std::int32_t ranThrough =
        api.EnumWindows(&TakeOwnTopLevelWindow, reinterpret_cast<std::intptr_t>(&search));
    // Stopped by the callback, which cleared the error: the window it kept. Ran to the end or failed: none.
    if (!ranThrough && api.GetLastError() == 0) return search.found;
    return nullptr;
}

void Win32Help::SetImeEnable(bool open) {
    const Api& api = CurrentApi();
    const Hwnd window = GetProcessWnd();
    const Himc context = api.ImmGetContext(window);
    api.ImmSetOpenStatus(context, open ? 1 : 0);
    api.ImmReleaseContext(window, context);
}

bool Win32Help::GetImeStatus() {
    const Api& api = CurrentApi();
    const Hwnd window = GetProcessWnd();
    const Himc context = api.ImmGetContext(window);
    const bool open = api.ImmGetOpenStatus(context) != 0;
    api.ImmReleaseContext(window, context);
    return open;
}

}  // namespace hbr
