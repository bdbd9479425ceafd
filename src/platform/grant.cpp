/*
 * Loads the dialog texts of each permission, sends permission requests to the Android plugin and
 * routes the answers back to the waiting callbacks. Awake makes the component live, starts
 * LoadConfig and creates the plugin class; WaitPlatformUtilInitDone lets the start-up wait until
 * that loading has ended. CheckPermission files a callback under a new id and sends the id with
 * the texts, and onCheckPermissionResult uses the returned id to find the callback, remove it and
 * run it. GetPermissionState skips this round trip and asks the plugin directly, and
 * ReadScriptPermission turns its result into the scripts' own enum.
 */
#include "platform/grant.h"

#include <memory>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/net/web_request.h"
#include "platform/live_instance.h"

namespace hbr::PlatformUtil {
namespace {

using nlohmann::ordered_json;

constexpr const char* DEFAULT_TITLE = "許可權要求";
constexpr const char* DEFAULT_OK_BTN = "確認";
constexpr const char* DEFAULT_CANCEL_BTN = "";
constexpr const char* DEFAULT_REJECT_TITLE = "提醒";
constexpr const char* DEFAULT_REJECT_OK_BTN = "開放權限";
constexpr const char* DEFAULT_REJECT_CANCEL_BTN = "繼續";
constexpr const char* DEFAULT_TITLE_SETTING = "提醒";
constexpr const char* DEFAULT_OK_BTN_SETTING = "設置";
constexpr const char* DEFAULT_CANCEL_BTN_SETTING = "取消";

/// A text of a configuration entry: its default when absent, empty when null.
std::string TextOf(const ordered_json& entry, const char* key, const char* fallback) {
    // For "okBtn", a missing key gives "確認" and a null gives an empty text. A value of another
    // type, such as a number, makes get throw, which ends the loading in LoadConfig.
    const auto found = entry.find(key);
    if (found == entry.end()) return fallback;
    if (found->is_null()) return {};
    return found->get<std::string>();
}

/// The twelve dialog texts, in the order of the configuration and the request, with their defaults.
struct DialogText {
    // Ties a JSON key to the field that holds it. The same key is used for reading the
    // configuration and for writing the request.
    const char* key;
    std::string Grant::CheckPermissionInfo::*member;
    const char* fallback;
};
using Info = Grant::CheckPermissionInfo;
// One row serves both ReadEntry and RequestJson, so a new text needs its field in
// CheckPermissionInfo and a row here. The row order is also the key order in the request, because
// ordered_json keeps the order of insertion.
const DialogText kDialogTexts[] = {
    {"title", &Info::title, DEFAULT_TITLE},
    {"msg", &Info::msg, ""},
    {"okBtn", &Info::okBtn, DEFAULT_OK_BTN},
    {"cancelBtn", &Info::cancelBtn, DEFAULT_CANCEL_BTN},
    {"rejectTitle", &Info::rejectTitle, DEFAULT_REJECT_TITLE},
    {"rejectMsg", &Info::rejectMsg, ""},
    {"rejectOkBtn", &Info::rejectOkBtn, DEFAULT_REJECT_OK_BTN},
    {"rejectCancelBtn", &Info::rejectCancelBtn, DEFAULT_REJECT_CANCEL_BTN},
    {"titleGoSet", &Info::titleGoSet, DEFAULT_TITLE_SETTING},
    {"msgGoSet", &Info::msgGoSet, ""},
    {"okBtnGoSet", &Info::okBtnGoSet, DEFAULT_OK_BTN_SETTING},
    {"cancelBtnGoSet", &Info::cancelBtnGoSet, DEFAULT_CANCEL_BTN_SETTING},
};

Info ReadEntry(const ordered_json& entry) {
    Info info;
    // The name is the one required key: at throws when it is missing, while the texts fall back to
    // their defaults.
    info.name = entry.at("name").get<std::string>();
    for (const DialogText& text : kDialogTexts) info.*text.member = TextOf(entry, text.key, text.fallback);
    return info;
}

// For "camera" with id 3 the request begins
// {"callbackid":3,"permissions":["android.permission.CAMERA"], and the twelve texts follow. The
// plugin has to send the same id back for the answer to find its callback.
std::string RequestJson(const Info& info, std::int32_t id) {
    ordered_json request;
    request["callbackid"] = id;
    request["permissions"] = ordered_json::array({std::string(Grant::AndroidPermissionId(info.name))});
    for (const DialogText& text : kDialogTexts) request[text.key] = info.*text.member;
    return request.dump();
}

}  // namespace

Grant* Grant::Instance() {
    return LiveInstance<Grant>::Get();
}

std::string Grant::GetStreamingAssetPath(std::string_view file) {
    return kiln::Application::streamingAssetsPath() + "/" + std::string(file);
}

// The returned views point at string literals, so they stay valid for as long as the program runs.
std::string_view Grant::AndroidPermissionId(std::string_view name) {
    if (name == "record_audio") return "android.permission.RECORD_AUDIO";
    if (name == "camera") return "android.permission.CAMERA";
    return {};
}

const char* Grant::StateName(std::int32_t state) {
    switch (state) {
        case GRANTED: return "GRANTED";
        case DENY_DONT_ASK: return "DENY_DONT_ASK";
        default: return "DENY";
    }
}

void Grant::Describe(kiln::TypeBuilder<Grant>& type) {
    // The registered name must stay equal to the message name the Android side sends, or answers
    // no longer arrive.
    type.Message<&Grant::onCheckPermissionResult>("onCheckPermissionResult");
}

void Grant::Awake() {
    LiveInstance<Grant>::Wake(*this);
    // Loading runs on as a routine, so the configuration may still be empty when Awake returns. A
    // CheckPermission made that early is answered DENY; wait for inited first.
    StartRoutine(LoadConfig());
    callbackMap.clear();
    try {
        // A failure is logged and the component stays live. If the class itself can't be created,
        // grantPluginCls stays empty and Plugin throws on later use.
        grantPluginCls.emplace(GRANT_PLUGIN_CLASS);
        grantPluginCls->CallStatic("Initialize", Name());
    } catch (const std::exception& error) {
        kiln::debug::Exception(error, this);
    }
}

void Grant::OnDestroy() {
    LiveInstance<Grant>::Destroyed(*this);
}

kiln::Routine Grant::LoadConfig() {
    checkPermissionInfoMap.clear();
    // The shared pointer lives in the routine's frame and keeps the request alive across the
    // yields.
    std::shared_ptr<kiln::net::WebRequest> web =
        kiln::net::WebRequest::Get(GetStreamingAssetPath(CONFIG_FILE));
    web->Send();
    kiln::AsyncOperationRef wait = web;
    while (!web->IsDone()) co_yield wait;
    try {
        // The parentheses are needed: CONFIG_FILE is a plain pointer, and adding a literal to it
        // would not compile, so the std::string part has to be joined first.
        if (!web->Error().empty()) throw std::runtime_error(CONFIG_FILE + (": " + web->Error()));
        const ordered_json config = ordered_json::parse(web->Text());
        for (const ordered_json& entry : config.at("permissionJsonFileEntries")) {
            CheckPermissionInfo info = ReadEntry(entry);
            kiln::debug::Log("Grant: Load Setting:" + info.name, this);
            // A duplicate name stops the loop through the catch below. Entries read before it stay
            // usable, and those after it are not loaded.
            if (checkPermissionInfoMap.contains(info.name))
                throw std::invalid_argument("the permission " + info.name + " is configured twice");
            // The key needs its own copy because info is moved into the map in the same call, and
            // RequestJson later reads the name from the stored entry.
            std::string name = info.name;
            checkPermissionInfoMap.emplace(std::move(name), std::move(info));
        }
    } catch (const std::exception& error) {
        kiln::debug::Exception(error, this);
    }
    // Set outside the try so that a missing or broken file also ends the wait in
    // WaitPlatformUtilInitDone; otherwise the start-up would wait for ever.
    inited = true;
}

const kiln::android::AndroidJavaClass& Grant::Plugin() const {
    if (!grantPluginCls) throw kiln::android::JavaException("java.lang.NullPointerException");
    return *grantPluginCls;
}

void Grant::CheckPermission(const std::string& permission, CheckCallback callback) {
    kiln::debug::Log("CheckPermission:" + permission, this);
    // Ids start at 1 and are not reused when a callback is removed, so a late answer can't reach a
    // newer request.
    const std::int32_t id = ++callbackIndex;
    // Stored before the plugin is called, so an answer that arrives during the call already finds
    // its callback.
    callbackMap[id] = std::move(callback);
    const auto entry = checkPermissionInfoMap.find(permission);
    if (entry == checkPermissionInfoMap.end()) {
        // The callback is moved out and its entry erased before it runs, so it may call
        // CheckPermission again without disturbing this one.
        CheckCallback answer = std::move(callbackMap[id]);
        callbackMap.erase(id);
        if (answer) answer(DENY);
        return;
    }
    const std::string request = RequestJson(entry->second, id);
    kiln::debug::Log("Android Permission Requestion:" + request, this);
    try {
        Plugin().CallStatic("CheckPermission", request);
    } catch (...) {
        // No request went out, so no answer will come for this callback.
        callbackMap.erase(id);
        throw;
    }
}

void Grant::onCheckPermissionResult(std::string_view json) {
    std::int32_t id = 0;
    std::string ret;
    try {
        const ordered_json answer = ordered_json::parse(json);
        id = answer.at("callbackid").get<std::int32_t>();
        // A missing or non-string "ret" leaves the result empty, which counts as DENY below. Only
        // a bad or missing id drops the answer.
        if (const auto found = answer.find("ret"); found != answer.end() && found->is_string())
            ret = found->get<std::string>();
    } catch (const std::exception& error) {
        // An answer that names no request can reach no callback.
        kiln::debug::Exception(error, this);
        return;
    }
    kiln::debug::Log(fmt::format("CheckResult: Callback Id : {0} Result: {1}", id, ret), this);
    // "0" gives 0, "2" gives -2, and "1" or anything else gives -1.
    const std::int32_t state = ret == "0" ? GRANTED : ret == "2" ? DENY_DONT_ASK : DENY;
    const auto waiting = callbackMap.find(id);
    // An id with no entry was already answered or was cleared by Awake, so the answer is ignored.
    if (waiting == callbackMap.end()) return;
    CheckCallback callback = std::move(waiting->second);
    callbackMap.erase(waiting);
    if (callback) callback(state);
}

std::int32_t Grant::GetPermissionState(const std::string& name) {
    const std::string_view id = AndroidPermissionId(name);
    if (id.empty()) return DENY;
    // The plugin's number is returned as it is, and a missing plugin class throws to the caller.
    // ScriptPermissionOf copes with numbers outside the enum by keeping the current value.
    const auto state = Plugin().CallStatic<std::int32_t>("GetPermissionState", id);
    kiln::debug::Log("Grant: GetPermissionStateAndroid:" + name + " RESULT:" + StateName(state), this);
    return state;
}

const char* ScriptPermissionName(ScriptPermission permission) {
    switch (permission) {
        case ScriptPermission::ALLOW: return "ALLOW";
        case ScriptPermission::DENY: return "DENY";
        case ScriptPermission::NOT_CONFIRM: return "NOT_CONFIRM";
    }
    return "";
}

// The two enums use different numbers, so a cast won't do: Grant's DENY is -1 and becomes
// NOT_CONFIRM (2), while DENY_DONT_ASK is -2 and becomes DENY (1).
ScriptPermission ScriptPermissionOf(std::int32_t state, ScriptPermission current) {
    switch (state) {
        case Grant::GRANTED: return ScriptPermission::ALLOW;
        case Grant::DENY: return ScriptPermission::NOT_CONFIRM;
        case Grant::DENY_DONT_ASK: return ScriptPermission::DENY;
        default: return current;
    }
}

void ReadScriptPermission(const std::string& name, ScriptPermission& permission,
                          const kiln::Object* context) {
    Grant* grant = Grant::Instance();
    if (!grant) {
        kiln::debug::Warning("no permission helper to read the permission " + name + " from", context);
        return;
    }
    permission = ScriptPermissionOf(grant->GetPermissionState(name), permission);
}

kiln::Routine WaitPlatformUtilInitDone() {
    kiln::debug::Log("Begin WaitPlatformUtilInitDone");
    for (;;) {
        // Fetched anew on each round, because the instance may appear, go or be replaced between
        // frames. There is no time limit.
        const Grant* grant = Grant::Instance();
        if (grant && grant->inited) break;
        if (!grant) kiln::debug::Log("PlatformUtil.Grant.Instance is null");
        co_yield nullptr;
    }
    kiln::debug::Log("PlatformUtil init done");
}

}  // namespace hbr::PlatformUtil
