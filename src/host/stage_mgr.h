#pragma once
// The stage manager: the script host of the game scene. It starts the services and the scripts in
// their order, forwards pauses and host-side errors to the scripts, and is the scene host that services
// start their routines on and send their notify lists through.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/lua_host.h"

namespace hbr {

class StageMgr final : public LuaHost {
public:
    /// The running stage manager; null before one woke and once it is destroyed.
    static StageMgr* Inst();

    /// The error log's first game-code error: forwarded to the scripts when its stack is game code
    /// ("Assets/") or its text is the bundle loader's, as the text, a line break and the stack.
    void OnKilnErrorLog(std::string_view message, std::string_view stack);
    /// A bundle loader's error, forwarded unchanged; at most ten per stage manager.
    void OnBundleLoaderError(std::string_view message);

    /// Focus of text input fields: a blur of another field than the focused one leaves the focus set.
    void SetInputFocus(bool IsFocus, std::int32_t id);
    bool ISInputFocus() const { return IsInputFocus; }
    /// Switches the window's input method, only when the wanted state differs from the last one asked.
    void TrySetImeEnable(bool enable);
    /// Switches the window's input method whatever was asked before.
    void SetImeEnable(bool enable);

    bool IsInputFocus = false;
    bool CurImeEnable = false;  ///< The input-method state last asked for.
    std::int32_t CurInputFieldId = 0;
    std::int32_t NotifyBundleLoaderErrorCnt = 0;

private:
    void PreAwake() override;
    void DoAwake() override;
    /// Key-ups of Escape, Return and Tab released this frame go to the scripts' input queue, in that order;
    /// then the vendor delivers its queued callbacks.
    void DoUpdate() override;
    void OnApplicationQuit() override;
    void DoDestroy() override;
    void OnApplicationPause(bool paused) override;
    /// The script server, when it is the context.
    class LuaSvr* Server() const;

    int kilnErrorKey = 0;
    int bundleErrorKey = 0;
};

}  // namespace hbr
