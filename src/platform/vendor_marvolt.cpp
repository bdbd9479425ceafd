/*
 * Turns SDK callbacks and gallery answers into lists for the scripts, and turns the scripts' event
 * and share documents into typed SDK calls. Callbacks append to a locked queue from whatever
 * thread they arrive on; update swaps the queue out and passes each list to the notify host. init
 * has to come first, because it makes the queue and the handler that the rest relies on. The JSON
 * readers treat a missing key as a default and a wrongly typed value as an error, which reaches
 * the caller as an exception.
 */
#include "platform/vendor_marvolt.h"

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "platform/save2_gallery.h"
#include "platform/sys_util.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/lua_utils.h"

namespace hbr::Vendor {
namespace {

/// The vendor's state, one per process. Dropping it takes the callbacks away from its handler; a
/// callback already running keeps the handler and its queue alive until it returns.
struct MarvoltState {
    // Null until init. The handler shares ownership, while CurrentQueue only observes it.
    std::shared_ptr<VendorEventQueue> list;
    std::shared_ptr<VendorMarvolt::VendorMarvoltCallBack> cbInstance;
    // Fetched in init and, if still null then, again during delivery, since the host may appear
    // later.
    kiln::Ref<NotifyHost> luahost;
    std::vector<ScriptArgs> taken;  ///< The pass being delivered; kept to reuse its storage.
    // Set while update runs scripts. A script that calls update again would otherwise swap and
    // clear the vector being walked.
    bool delivering = false;

    // The body runs before the members are destroyed, so the handler is unbound while it and its
    // queue still exist.
    ~MarvoltState() {
        if (cbInstance) cbInstance->Unbind();
    }
};

MarvoltState& State() {
    return kiln::ProcessState<MarvoltState>::Get();
}

/// The queue that AddToList appends to, reachable from any thread: made once and never destroyed, so
/// that a list sent while init replaces the queue, or while the vendor's state goes, finds it or none.
struct CurrentQueue {
    // Guards only the pointer below; the queue's contents have a lock of their own.
    std::mutex lock;
    // Weak, so that this never-destroyed object doesn't keep a queue alive after the vendor's
    // state has gone.
    std::weak_ptr<VendorEventQueue> queue;
};

CurrentQueue& Current() {
    // Initialisation of a function-local static is thread-safe, so the first call may come from
    // any thread.
    static CurrentQueue* const current = new CurrentQueue();
    return *current;
}

// Absent text becomes an empty ScriptValue, which keeps it distinct from a present empty string.
ScriptValue Value(const char* text) {
    Text copy = mvsdk::CopyText(text);
    return copy ? ScriptValue(std::move(*copy)) : ScriptValue();
}
ScriptValue Value(std::int32_t number) {
    return ScriptValue(number);
}
ScriptValue Value(float number) {
    return ScriptValue(number);
}

template <class... A>
ScriptArgs Event(const char* name, A... values) {
    // Values keep their argument order, each converted by the Value overload for its type:
    // Event("x", 3, 1.5f) gives the code, "x", 3 and 1.5. Scripts get them by position, so the
    // order must not change.
    return ScriptArgs{NotifyType::MARVOLT_EVENT, name, Value(values)...};
}

// Chosen over the template for a callback that carries a byte buffer. Pointer and length become
// one owned byte value, because the buffer belongs to the SDK.
ScriptArgs Event(const char* name, mvsdk_int mode, mvsdk_int success, mvsdk_bytes data, mvsdk_int size) {
    ScriptValue::Bytes bytes;
    // A null buffer or a size of zero or less gives an empty byte value, and the pointer is never
    // read. The size is still reported as received in the last place.
    if (data && size > 0) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.assign(first, first + size);
    }
    return ScriptArgs{NotifyType::MARVOLT_EVENT, name, mode, success, std::move(bytes), size};
}

// ---- the readers of event and share documents ----

nlohmann::json ReadObject(const Text& text, std::string_view what) {
    // After these checks callers hold an object and can look up keys. An empty string fails in the
    // parser, while "{}" passes and leaves every key at its default.
    if (!text) throw std::invalid_argument(std::string(what) + ": no JSON text");
    nlohmann::json doc = nlohmann::json::parse(*text);  // throws its parse error
    if (!doc.is_object()) throw std::invalid_argument(std::string(what) + ": the JSON text is not an object");
    return doc;
}

std::string ReadText(const nlohmann::json& doc, const char* key) {
    auto found = doc.find(key);
    // A missing key reads as empty, but a key that is present must hold a string: "count": 5 or
    // "count": null throws.
    if (found == doc.end()) return {};
    if (!found->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a JSON string");
    return found->get<std::string>();
}

std::int32_t ReadInt(const nlohmann::json& doc, const char* key) {
    auto found = doc.find(key);
    if (found == doc.end()) return 0;
    if (found->is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so they need their own comparison.
        // 3000000000 is rejected here rather than wrapped to a negative number; -1 takes the
        // signed branch.
        if (found->is_number_unsigned()) {
            const auto value = found->get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return static_cast<std::int32_t>(value);
        } else {
            const auto value = found->get<std::int64_t>();
            if (value >= std::numeric_limits<std::int32_t>::min() &&
                value <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(value);
        }
        // Reached from both branches when the range test fails; 2147483647 is the largest value
        // accepted and -2147483648 the smallest.
        throw std::out_of_range(std::string("\"") + key + "\" does not fit in 32 bits");
    }
    throw std::invalid_argument(std::string("\"") + key + "\" is not a JSON integer");
}

float ReadDecimal(const nlohmann::json& doc, const char* key) {
    return static_cast<float>(ReadInt(doc, key));
}

// The position of a tag is its case number in gameEventLog, from 0 for tapToStart to 18 for
// patchEnd. Inserting or reordering entries means renumbering the cases; a tag without a case
// falls to the default.
constexpr std::array<std::string_view, 19> Tags = {"tapToStart",
                                                   "showAnnounce",
                                                   "showServerList",
                                                   "selectServer",
                                                   "clickEnterWorld",
                                                   "getCharacterList",
                                                   "clickCreateCharacter",
                                                   "createCharacterSucceed",
                                                   "enterMainScene",
                                                   "tutorialBegin",
                                                   "tutorialComplete",
                                                   "levelup",
                                                   "spentCredits",
                                                   "purchaseShowlist",
                                                   "purchaseCheckout",
                                                   "purchaseComplete",
                                                   "patchStart",
                                                   "patchError",
                                                   "patchEnd"};

[[noreturn]] void MissingComponent(std::string_view component) {
    throw std::runtime_error(std::string("[VendorMarvolt] no ") + std::string(component) + " instance");
}

}  // namespace

// ---- the handler ----

#define HBR_MVSDK_CALLBACK_DEFINE(reg, entry, op, event, params, args) \
    void VendorMarvolt::VendorMarvoltCallBack::op params {             \
        queue->Append(Event(event HBR_MVSDK_COMMA_ARGS args));         \
    }
// Drops the comma when a callback has no values: (a, b) gives Event(event, a, b) and () gives
// Event(event). It is defined after the macro that uses it, which works because expansion happens
// only on the next line.
#define HBR_MVSDK_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// Defines one method for each callback in the list. The class declares its overrides from the same
// list, so the two stay in step.
HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_DEFINE)
#undef HBR_MVSDK_COMMA_ARGS
#undef HBR_MVSDK_CALLBACK_DEFINE

void VendorMarvolt::VendorMarvoltCallBack::SaveGalleryResult(bool ret) {
    // Queued like an SDK event, so scripts hear of it from update and not inside the gallery's
    // callback.
    queue->Append({NotifyType::MARVOLT_EVENT, "saveGalleryResult", ret});
}

void VendorMarvolt::VendorMarvoltCallBack::GetImagePath(const Text& path) {
    // Absent and empty paths both count as failure, and the failure list carries no value after
    // its name.
    if (path && !path->empty())
        queue->Append({NotifyType::MARVOLT_EVENT, "onGetImagePathSuccess", *path});
    else
        queue->Append({NotifyType::MARVOLT_EVENT, "onGetImagePathFailed"});
}

void VendorMarvolt::VendorMarvoltCallBack::OnFinishQuestionnaire(const Text& msg) {
    // An absent message still takes its place as an empty value, so the list always has three
    // entries.
    queue->Append(
        {NotifyType::MARVOLT_EVENT, "onFinishQuestionnaire", msg ? ScriptValue(*msg) : ScriptValue()});
}

// ---- the vendor ----

void VendorMarvolt::AddToList(ScriptArgs args) {
    // The pointer is copied under the lock and used after it is released. The copy keeps the queue
    // alive during Append, and the two locks are never held together.
    std::shared_ptr<VendorEventQueue> queue;
    {
        CurrentQueue& current = Current();
        std::lock_guard guard(current.lock);
        queue = current.queue.lock();
    }
    if (queue) queue->Append(std::move(args));
}

void VendorMarvolt::init() {
    // Queue and handler are in place before API_Init, so a callback raised during that call has
    // somewhere to go.
    MarvoltState& s = State();
    s.luahost = HbrGlobal::State().stageMgr;
    // A callback still running for the old handler appends to the old queue, which it keeps alive.
    s.list = std::make_shared<VendorEventQueue>();
    {
        CurrentQueue& current = Current();
        std::lock_guard guard(current.lock);
        current.queue = s.list;
    }
    s.cbInstance = MVSDKCallBackBase::Create<VendorMarvoltCallBack>(s.list);
    MVSDKCall::API_Init();
}

void VendorMarvolt::update() {
    MarvoltState& s = State();
    // No queue means init hasn't run; the flag turns a nested call into a no-op.
    if (!s.list || s.delivering) return;
    {
        std::lock_guard guard(s.list->lock);
        if (s.list->events.empty()) return;
        // The lock covers only this swap, so SDK threads never wait for scripts. taken is empty
        // here, so the queue gets an empty vector. With three lists queued and two more added by
        // scripts during the pass, three are delivered now and two on the next call.
        s.taken.swap(s.list->events);
    }
    s.delivering = true;
    for (const ScriptArgs& args : s.taken) {
        if (!s.luahost) s.luahost = HbrGlobal::State().stageMgr;
        // Without a host the list is skipped, and the clear after the loop discards it; it is not
        // kept for a later pass.
        if (!s.luahost) continue;
        // One failing notify does not cost the rest of the pass.
        try {
            s.luahost->Notify(args);
        } catch (const std::exception& error) {
            kiln::debug::Exception(error);
        }
    }
    // Must happen before the next swap, or the lists delivered here would go back into the queue
    // and be delivered again.
    s.taken.clear();
    s.delivering = false;
}

void VendorMarvolt::autoLogin() {
    MVSDKCall::API_AutoLogin(0);
}

void VendorMarvolt::doShare(const Text& data) {
    // All fields are read before anything is logged or shared, so a bad document throws without a
    // partial share.
    const nlohmann::json doc = ReadObject(data, "doShare");
    const std::int32_t type = ReadInt(doc, "Type");
    const std::string img = ReadText(doc, "ImgPath");
    const std::string link = ReadText(doc, "LinkUrl");
    const std::string caption = ReadText(doc, "Caption");
    const std::string description = ReadText(doc, "Description");
    kiln::debug::Log("API_FBShare: " + std::to_string(type) + " " + img + " " + link + " " + caption + " " +
                     description);
    MVSDKCall::API_FBShare(type, img, link, caption, description);
}

void VendorMarvolt::gameEventLog(const Text& tag, const Text& _json_str) {
    const nlohmann::json doc = ReadObject(_json_str, "gameEventLog");
    // Starts at 19, one past the last case, so an absent or unknown tag reaches the default.
    // Matching is exact, including case.
    std::size_t which = Tags.size();
    if (tag) {
        for (std::size_t i = 0; i < Tags.size(); ++i)
            if (Tags[i] == *tag) which = i;
    }
    using M = MVSDKCall;
    switch (which) {
        case 0: M::API_EventLog_TapToStart(); return;
        case 1: M::API_EventLog_ShowAnnounce(); return;
        case 2: M::API_EventLog_ShowServerList(); return;
        case 3: M::API_EventLog_SelectServer(); return;
        case 4: M::API_EventLog_ClickEnterWorld(ReadText(doc, "server_id")); return;
        case 5: M::API_EventLog_GetCharacterList(); return;
        case 6: M::API_EventLog_ClickCreateCharacter(); return;
        case 7: {
            // Read into locals to fix the order of the reads, since C++ leaves the evaluation
            // order of call arguments open; with several bad keys, the first one read is reported.
            const std::string race = ReadText(doc, "racetype");
            const std::string portrait = ReadText(doc, "head_portrait");
            M::API_EventLog_CreateCharacterSucceed(race, portrait);
            return;
        }
        case 8: M::API_EventLog_EnterMainScene(); return;
        case 9: M::API_EventLog_mvTutorial_begin(ReadText(doc, "tuto_id")); return;
        case 10: M::API_EventLog_mvTutorial_complete(ReadText(doc, "tuto_id")); return;
        case 11: M::API_EventLog_levelup(ReadInt(doc, "lv")); return;
        case 12: {
            const std::int32_t gem = ReadInt(doc, "gem");
            const std::string eventId = ReadText(doc, "gem_event_id");
            const std::string itemId = ReadText(doc, "item_id");
            M::API_EventLog_SpentCredits(gem, eventId, itemId);
            return;
        }
        case 13: M::API_EventLog_purchase_showlist(ReadText(doc, "fromm")); return;
        case 14:
        case 15: {
            // Checkout and completion take the same three values and differ only in the SDK call
            // at the end.
            const float price = ReadDecimal(doc, "price");
            const std::string iap = ReadText(doc, "IAPID");
            const std::string currency = ReadText(doc, "currency");
            if (which == 14)
                M::API_EventLog_purchase_checkout(price, iap, currency);
            else
                M::API_EventLog_purchase_complete(price, iap, currency);
            return;
        }
        case 16:
        case 18: {
            // patchStart sends only the type; patchEnd adds count and size, both as text. Each is
            // then sent a second time by name through API_EventLogS, with the platform, while args
            // goes only to the log line.
            const std::string type = ReadText(doc, "patch_type");
            if (which == 16) {
                M::API_EventLog_patch_start(type);
            } else {
                const std::string count = ReadText(doc, "count");
                const std::string size = ReadText(doc, "size");
                M::API_EventLog_patch_end(type, count, size);
            }
            const std::string args = ReadText(doc, "args");
            const std::string platform = ReadText(doc, "login_platform");
            M::API_EventLogS(std::string(which == 16 ? "patch_start" : "patch_end"), std::string(), platform);
            Log::Line(std::string(which == 16 ? "[VendorMarvolt] patchStart " : "[VendorMarvolt] patchEnd ") +
                      platform + " " + args);
            return;
        }
        case 17: {
            const std::string type = ReadText(doc, "patch_type");
            const std::string file = ReadText(doc, "file_name");
            const std::string error = ReadText(doc, "error_type");
            M::API_EventLog_patch_error(type, file, error);
            return;
        }
        default: {
            // Generic route for tags outside the table: the document itself supplies the id. With
            // no tag, {"log_id": 7} becomes API_EventLog(7, "", "").
            const std::int32_t id = ReadInt(doc, "log_id");
            const std::string args = ReadText(doc, "args");
            const std::string platform = ReadText(doc, "login_platform");
            M::API_EventLog(id, args, platform);
        }
    }
}

std::int32_t VendorMarvolt::getBattery() {
    PlatformUtil::SysUtil* util = PlatformUtil::SysUtil::Instance();
    // MissingComponent never returns, so the pointer is known to be non-null below; the same holds
    // for the gallery methods.
    if (!util) MissingComponent("SysUtil");
    return util->getBattery();
}

void VendorMarvolt::savePictureToGallery(const Text& path) {
    PlatformUtil::Save2Gallery* gallery = PlatformUtil::Save2Gallery::Instance();
    if (!gallery) MissingComponent("Save2Gallery");
    // An absent path is handed on as an empty one. The callback captures nothing, so it holds no
    // pointer to this vendor or its state.
    gallery->doSave2Gallery(path.value_or(std::string()), [](bool ret) {
        kiln::debug::Log(std::string("doSave2Gallery result is: ") + (ret ? "True" : "False"));
        // The handler of the moment: a later init may have made a new one.
        if (auto* state = kiln::ProcessState<MarvoltState>::Peek(); state && state->cbInstance)
            state->cbInstance->SaveGalleryResult(ret);
    });
}

void VendorMarvolt::doGetImagePath(std::int32_t type, std::int32_t fromType) {
    PlatformUtil::Save2Gallery* gallery = PlatformUtil::Save2Gallery::Instance();
    if (!gallery) MissingComponent("Save2Gallery");
    gallery->getImagePath(type, fromType, [](const std::string& path) {
        kiln::debug::Log("doGetImagePath result is: " + path);
        // The state may have gone, or have no handler yet, when the answer comes; the path is then
        // logged and no event is queued.
        if (auto* state = kiln::ProcessState<MarvoltState>::Peek(); state && state->cbInstance)
            state->cbInstance->GetImagePath(path);
    });
}

void VendorMarvolt::onFinishQuestionnaire(const Text& msg) {
    MarvoltState& s = State();
    // Takes the handler's queue so that scripts get the message from update. Before init there is
    // no handler and the message is dropped.
    if (s.cbInstance) s.cbInstance->OnFinishQuestionnaire(msg);
}

// ---- the build without an SDK ----

std::int32_t VendorInhouse::getBattery() {
    // Doesn't go through SysUtil, so this build needs no such component and has no
    // MissingComponent case.
    return LuaUtils::GetBatteryLevel();
}

Text VendorInhouse::getDeviceId() {
    return kiln::SystemInfo::deviceUniqueIdentifier();
}

}  // namespace hbr::Vendor
