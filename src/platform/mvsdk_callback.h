#pragma once
// The SDK's callbacks. Every handler registers the twenty static entries with the library when it is
// made and takes them over: from then on each callback, on whatever SDK thread it arrives, calls that
// handler's operation with the raw native values. A callback before any handler is bound is dropped.

#include <memory>
#include <string_view>

#include "native/mvsdk/mvsdk_entries.h"

namespace hbr {

class MVSDKCallBackBase : public std::enable_shared_from_this<MVSDKCallBackBase> {
public:
    static constexpr std::string_view TAG = "MVSDKCallBackBase: ";
    static constexpr std::string_view MVSDKLIB = "mvsdk";

    virtual ~MVSDKCallBackBase() = default;

#define HBR_MVSDK_CALLBACK_OP(reg, entry, op, event, params, args) virtual void op params = 0;
    HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_OP)
#undef HBR_MVSDK_CALLBACK_OP

    // What the library is handed: each forwards to the bound handler, or drops the call.
#define HBR_MVSDK_CALLBACK_ENTRY(reg, entry, op, event, params, args) static void entry params;
    HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_ENTRY)
#undef HBR_MVSDK_CALLBACK_ENTRY

    /// Makes a handler and binds it (the construction step of every handler). Throws the missing-entry
    /// error when a registration entry point is missing; the handler is then not bound.
    template <class T, class... A>
    static std::shared_ptr<T> Create(A&&... args) {
        auto handler = std::make_shared<T>(std::forward<A>(args)...);
        handler->SetNativeCallBack();
        handler->Constructed();
        return handler;
    }

    /// Registers the twenty entries with the library, then binds them all to this handler.
    void SetNativeCallBack();

    /// Unbinds the callbacks if this handler holds them (a handler's owner going away); later callbacks
    /// are dropped until another handler is made.
    void Unbind();

    /// Runs after the handler is bound.
    virtual void Constructed() {}
};

/// The log-only handler: each callback becomes engine log lines and nothing is queued. Login tokens and
/// purchase receipts are never written.
class MVSDKCallBack : public MVSDKCallBackBase {
public:
    static constexpr std::string_view TAG = "MVSDKCallBack";

#define HBR_MVSDK_CALLBACK_OVERRIDE(reg, entry, op, event, params, args) void op params override;
    HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_OVERRIDE)
#undef HBR_MVSDK_CALLBACK_OVERRIDE

    void Constructed() override;
};

}  // namespace hbr
