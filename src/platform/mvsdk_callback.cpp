/*
 * Routes the library's callbacks to one bound handler. SetNativeCallBack hands the library the
 * static entries and then stores the handler in a shared slot guarded by a mutex. When the library
 * calls an entry, the entry copies the handler's reference out of that slot and runs the matching
 * operation on the calling thread, outside the lock. MVSDKCallBack implements these operations by
 * writing log lines, leaving out the values that must not be logged. Unbind empties the slot
 * again, but only for the handler that holds it.
 */
#include "platform/mvsdk_callback.h"

#include <mutex>
#include <string>

#include <fmt/format.h>

#include "kiln/core/log_stream.h"
#include "platform/mvsdk_call.h"

namespace hbr {
namespace {

/// The handler that receives the callbacks. The library holds plain C function pointers without a
/// context, so the binding has to be reachable from them alone; it is made once and never destroyed,
/// so that a callback arriving while the process state is dropped still finds it. A callback holds
/// its own reference to the handler while it runs.
struct Binding {
    // Guards the handler pointer only; it is not held while a handler's operation runs.
    std::mutex lock;
    std::shared_ptr<MVSDKCallBackBase> handler;
};

// The function-local static is initialised exactly once, even if several SDK threads get here
// first at the same moment.
Binding& Bound() {
    static Binding* const binding = new Binding();
    return *binding;
}

// Returns a copy taken under the lock, so the handler outlives a concurrent Unbind or rebind until
// the caller lets go. Null when nothing is bound.
std::shared_ptr<MVSDKCallBackBase> Current() {
    Binding& binding = Bound();
    std::lock_guard guard(binding.lock);
    return binding.handler;
}

// Turns a null text into an empty view, since building a string_view from a null pointer is
// undefined. The view borrows the library's bytes, so use it before the callback returns.
std::string_view Shown(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

void Line(std::string_view text) {
    std::string line(MVSDKCallBack::TAG);
    line += text;
    kiln::debug::Log(line);
}

}  // namespace

// Defines one static entry per table row. The lock is already released when the operation runs, so
// an operation may itself bind or unbind a handler without deadlocking. An exception from the
// operation is swallowed here without a log line.
#define HBR_MVSDK_CALLBACK_ENTRY(reg, entry, op, event, params, args) \
    void MVSDKCallBackBase::entry params {                            \
        try {                                                         \
            if (auto handler = Current()) handler->op args;           \
        } catch (...) {                                               \
            /* nothing may unwind into the SDK's thread */            \
        }                                                             \
    }
HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_ENTRY)
#undef HBR_MVSDK_CALLBACK_ENTRY

void MVSDKCallBackBase::SetNativeCallBack() {
    kiln::debug::Log(std::string(TAG) + "SetNativeCallBack Start");
// Here reg names the registration entry point and entry the static function whose address it
// receives.
#define HBR_MVSDK_REGISTER(reg, entry, op, event, params, args) mvsdk::Call<mvsdk::Entry::reg>(&entry);
    HBR_MVSDK_CALLBACKS(HBR_MVSDK_REGISTER)
#undef HBR_MVSDK_REGISTER
    Binding& binding = Bound();
    // Binding comes after all registrations: if one throws, the slot keeps its previous handler.
    std::lock_guard guard(binding.lock);
    // Needs a handler already owned by a shared_ptr, as Create provides; otherwise
    // shared_from_this throws std::bad_weak_ptr.
    binding.handler = shared_from_this();
}

void MVSDKCallBackBase::Unbind() {
    // Declared before the guard so that it is destroyed after it: if this was the last reference,
    // the handler's destructor runs with the mutex released.
    std::shared_ptr<MVSDKCallBackBase> dropped;
    Binding& binding = Bound();
    std::lock_guard guard(binding.lock);
    // If handler A was replaced by B, A's Unbind finds B in the slot and leaves it bound.
    if (binding.handler.get() == this) dropped = std::move(binding.handler);
}

void MVSDKCallBack::Constructed() {
    kiln::debug::Log("Init MVSDKCallBack");
}

// The second text stays unnamed and is not logged; only the login ID is.
void MVSDKCallBack::CSGetLoginData(mvsdk_text _kLoginID, mvsdk_text) {
    Line(std::string("CSGetLoginData logininID: ").append(Shown(_kLoginID)));
}
void MVSDKCallBack::CSIAPPurchaseSuccess(mvsdk_text, mvsdk_text _kPayload) {
    Line(std::string("Payload: ").append(Shown(_kPayload)));
}
void MVSDKCallBack::CSIAPPurchaseSuccessiOS(mvsdk_text, mvsdk_text _kPayload, mvsdk_text _kTransID,
                                            mvsdk_int _nReceiptLen) {
    // Logs the receipt's length as a number, not its content.
    Line(fmt::format("CSIAPPurchaseSuccessiOS payload: {0} transid: {1} receipt len: {2}", Shown(_kPayload),
                     Shown(_kTransID), _nReceiptLen));
}
void MVSDKCallBack::CSIAPPurchaseFail(mvsdk_text _kMsg) {
    Line(std::string("CSIAPPurchaseFail: ").append(Shown(_kMsg)));
}
void MVSDKCallBack::CSIAPConsumeSuccess(mvsdk_text _kPayload) {
    Line(std::string("CSIAPConsumeSuccess: ").append(Shown(_kPayload)));
}
void MVSDKCallBack::CSIAPConsumeFail(mvsdk_text _kMsg) {
    Line(std::string("CSIAPConsumeFail: ").append(Shown(_kMsg)));
}
void MVSDKCallBack::CSNotifyPause() {
    Line("CSNotifyPause");
}
void MVSDKCallBack::CSNotifyResume() {
    Line("CSNotifyResume");
}
void MVSDKCallBack::CSGetFBLogined() {
    Line("CSGetFBLogined");
}
void MVSDKCallBack::CSGetFBLogout() {
    Line("CSGetFBLogout");
}
void MVSDKCallBack::CSGetFBInviteData(mvsdk_text _kFBIDList) {
    Line(std::string("CSGetFBInviteData: ").append(Shown(_kFBIDList)));
}
void MVSDKCallBack::CSFirstViewFinish(mvsdk_text _kGroup, mvsdk_int _nCloseCmd) {
    Line(fmt::format("CSFirstViewFinish: {} cmd:{}", Shown(_kGroup), _nCloseCmd));
}
void MVSDKCallBack::CSFloatBallHideCB() {
    Line("CSFloatBallHideCB");
}
void MVSDKCallBack::CSAgreeViewOK() {
    Line("CSAgreeViewOK");
}
void MVSDKCallBack::CSAgeViewQuota(mvsdk_text _kQuota, mvsdk_text _kOrderKey) {
    Line("CSAgeViewQuota");
    Line(std::string("Quota: ").append(Shown(_kQuota)));
    Line(std::string("OrderKey: ").append(Shown(_kOrderKey)));
}
void MVSDKCallBack::CSNetworkState(mvsdk_int _nType, mvsdk_int _nSignal) {
    Line(fmt::format("CSNetworkState Type: {} Signal:{}", _nType, _nSignal));
}
void MVSDKCallBack::CSBatteryState(mvsdk_int _nState, mvsdk_float _fLevel) {
    Line(fmt::format("CSBatteryState State: {} Level:{}", _nState, _fLevel));
}
void MVSDKCallBack::CSOtherEvents(mvsdk_text _kEventID, mvsdk_text _kEventData) {
    Line("CSOtherEvents");
    Line(std::string("EventID: ").append(Shown(_kEventID)));
    Line(std::string("EventData: ").append(Shown(_kEventData)));
}
// The bytes are left unnamed and never read; only their size is logged.
void MVSDKCallBack::CSStorageCloud(mvsdk_int _nMode, mvsdk_int _nSuccess, mvsdk_bytes, mvsdk_int _nSize) {
    Line(fmt::format("CSStorageCloud Mode: {0} Success: {1} Size: {2}", _nMode, _nSuccess, _nSize));
}
void MVSDKCallBack::CSGVoiceEvents(mvsdk_text _kEventID, mvsdk_int _nSuccess, mvsdk_text _kEventData) {
    Line("CSGVoiceEvents");
    Line(fmt::format("EventID: {}Result: {}", Shown(_kEventID), _nSuccess));
    Line(std::string("EventData: ").append(Shown(_kEventData)));
}

}  // namespace hbr
