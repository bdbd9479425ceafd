#pragma once
// The SDK sample window's callback handler. Each callback becomes an engine log line and the window's
// message line (never a login token or a receipt). What a callback changes in the window, the voice-chat
// state and the downloaded picture shown on the scene object "MVSDKSceno", waits for the main thread:
// the window takes it over each frame.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mvsdk_callback.h"

namespace hbr {

class MVSDKAPIExample;

class MVSDKExampleCallBack final : public MVSDKCallBackBase {
public:
    static constexpr const char* SPRITE_OBJECT = "MVSDKSceno";

#define HBR_MVSDK_CALLBACK_OVERRIDE(reg, entry, op, event, params, args) void op params override;
    HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_OVERRIDE)
#undef HBR_MVSDK_CALLBACK_OVERRIDE

    void Constructed() override;

    /// Applies, on the main thread, what the callbacks left for the window.
    void Deliver(MVSDKAPIExample& window);

private:
    using Change = std::function<void(MVSDKAPIExample&)>;
    void Post(Change change);
    /// The log line and the message line.
    static void Show(const std::string& text);

    std::mutex lock;
    std::vector<Change> pending;
    std::vector<Change> delivering;  ///< Main thread; kept so that a quiet frame allocates nothing.
};

}  // namespace hbr
