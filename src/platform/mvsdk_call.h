#pragma once
// The game's only way into the publisher's native SDK: the library "libmvsdk.so", opened on first use
// (from the path set here, else next to the executable), each entry point looked up by its name the
// first time it is called and kept for the process. A missing library or entry point throws
// MissingEntryPoint naming the entry point; the next call tries again.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "kiln/core/component.h"
#include "native/mvsdk/mvsdk_entries.h"

namespace hbr {

/// A text that may be absent: absent reaches the library as a null pointer.
using Text = std::optional<std::string>;

namespace mvsdk {

/// Every entry point of the library, in the order of its declaration.
enum class Entry : int {
#define HBR_MVSDK_ENTRY_ID(name, result, params) name,
    HBR_MVSDK_ENTRIES(HBR_MVSDK_ENTRY_ID)
#undef HBR_MVSDK_ENTRY_ID
#define HBR_MVSDK_CALLBACK_ID(reg, entry, op, event, params, args) reg,
        HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_ID)
#undef HBR_MVSDK_CALLBACK_ID
            Count
};

/// The C type and the name of each entry point.
template <Entry E>
struct Traits;
#define HBR_MVSDK_TRAITS(entry, result, params)                 \
    template <>                                                 \
    struct Traits<Entry::entry> {                               \
        using Fn = HBR_MVSDK_RESULT_##result(*) params;         \
        static constexpr bool textResult = #result[0] == 'T';   \
        static constexpr bool boolResult = #result[0] == 'B';   \
        static constexpr const char* symbol = "Native_" #entry; \
    };
HBR_MVSDK_ENTRIES(HBR_MVSDK_TRAITS)
#undef HBR_MVSDK_TRAITS
#define HBR_MVSDK_CB_TRAITS(reg, entry, op, event, params, args) \
    template <>                                                  \
    struct Traits<Entry::reg> {                                  \
        using Fn = void (*)(mvsdk_##entry##_fn);                 \
        static constexpr bool textResult = false;                \
        static constexpr bool boolResult = false;                \
        static constexpr const char* symbol = "Native_" #reg;    \
    };
HBR_MVSDK_CALLBACKS(HBR_MVSDK_CB_TRAITS)
#undef HBR_MVSDK_CB_TRAITS

/// The library or one of its entry points could not be found.
class MissingEntryPoint : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where the library is opened from; empty means "libmvsdk.so" next to the executable. Takes effect
/// when the library is next opened (it is opened once a process).
void SetLibraryPath(std::string path);

/// The address of the entry point, looked up now unless known; throws MissingEntryPoint.
void* Resolve(Entry entry, const char* name);

/// A copy of a text the library lent or owns: none for null; bytes that are not UTF-8 become U+FFFD.
Text CopyText(const char* text);

inline const char* ToNative(const Text& text) {
    return text ? text->c_str() : nullptr;
}
inline std::int32_t ToNative(bool value) {
    return value ? 1 : 0;
}
template <class T>
requires std::is_arithmetic_v<T> || std::is_pointer_v<T> T ToNative(T value) {
    return value;
}

/// Calls the entry point with the game's values: texts as lent copies, bools as 0 or 1, text results
/// copied at once, bool results as any non-zero value.
template <Entry E, class... A>
auto Call(const A&... args) {
    using T = Traits<E>;
    auto fn = reinterpret_cast<typename T::Fn>(Resolve(E, T::symbol));
    if constexpr (T::textResult) {
        return CopyText(fn(ToNative(args)...));
    } else if constexpr (T::boolResult) {
        return fn(ToNative(args)...) != 0;
    } else {
        return fn(ToNative(args)...);
    }
}

/// The size of bytes handed to the library with their address: at most what an int holds.
std::int32_t ByteCount(std::span<const std::uint8_t> bytes);

}  // namespace mvsdk

class MVSDKCallBackBase;

/// The SDK's operations: each passes its values to `Native_<Op>`. As a scene component it only makes
/// the log-only callback handler when it starts, which takes the callbacks over.
class MVSDKCall : public kiln::ScriptComponent {
public:
    static constexpr std::string_view TAG = "MVSDKCall: ";
    static constexpr std::string_view MVSDKLIB = "mvsdk";

    using E = mvsdk::Entry;

    /// Nothing to do: the SDK starts and stops itself.
    static void API_Init() {}
    static void API_Destroy() {}

    static Text API_GetDeviceLang(std::int32_t _nMode) { return mvsdk::Call<E::GetDeviceLang>(_nMode); }
    static Text API_GetDeviceID() { return mvsdk::Call<E::GetDeviceID>(); }
    static Text API_GetChannel() { return mvsdk::Call<E::GetChannel>(); }
    static void API_SetSubmittal(std::int32_t v) { mvsdk::Call<E::SetSubmittal>(v); }

    static void API_GameStart(const Text& account, const Text& character, const Text& server,
                              const Text& characterName, const Text& others) {
        mvsdk::Call<E::GameStart>(account, character, server, characterName, others);
    }
    static void API_Login() { mvsdk::Call<E::Login>(); }
    static void API_AutoLogin(std::int32_t _nMode) { mvsdk::Call<E::AutoLogin>(_nMode); }
    static void API_Logout() { mvsdk::Call<E::Logout>(); }

    static void API_FirstView() { mvsdk::Call<E::FirstView>(); }
    static void API_FirstViewPatched() { mvsdk::Call<E::FirstViewPatched>(); }
    static void API_FirstViewLogined() { mvsdk::Call<E::FirstViewLogined>(); }
    static void API_PayRuleView() { mvsdk::Call<E::PayRuleView>(); }
    static void API_ShowAgreeView() { mvsdk::Call<E::ShowAgreeView>(); }
    static void API_ShowAgeView(const Text& paychannel, const Text& productId, const Text& level,
                                const Text& payload) {
        mvsdk::Call<E::ShowAgeView>(paychannel, productId, level, payload);
    }
    static void API_ShowFloatingBall(std::int32_t value, std::int32_t pos) {
        mvsdk::Call<E::ShowFloatingBall>(value, pos);
    }
    static bool API_IsFloatingBallShow() { return mvsdk::Call<E::IsFloatingBallShow>(); }
    static void API_OpenWebView(const Text& url) { mvsdk::Call<E::OpenWebView>(url); }
    static void API_OpenStoreComment(bool inApp) { mvsdk::Call<E::OpenStoreComment>(inApp); }

    /// Logs the item and the order's payload (never a receipt), then starts the order.
    static bool API_IAP_OrderStart(const Text& _kItem, const Text& _kPayload, std::int32_t _nSubsType);
    static void API_IAP_OrderFinish(const Text& _kItem, const Text& _kPayload);
    static void API_IAP_OrderRetry();
    static Text API_IAP_GetStoreList() { return mvsdk::Call<E::IAP_GetStoreList>(); }

    static bool API_WebPay_OrderStart(const Text& name, const Text& id, const Text& payload) {
        return mvsdk::Call<E::Web_OrderStart>(name, id, payload);
    }
    static void API_WebPay_OrderFinish(const Text& id, const Text& payload) {
        mvsdk::Call<E::Web_OrderFinish>(id, payload);
    }
    static void API_WebPay_OrderRetry() { mvsdk::Call<E::Web_OrderRetry>(); }
    static void API_WebPay_OrderVerify() { mvsdk::Call<E::Web_OrderVerify>(); }

    static void API_LocalPushAdd(std::int32_t id, const Text& title, const Text& content, const Text& date,
                                 const Text& hour, const Text& min, bool daily) {
        mvsdk::Call<E::LocalPushAdd>(id, title, content, date, hour, min, daily);
    }
    static void API_LocalPushAddByTimeStamp(std::int32_t id, const Text& title, const Text& content,
                                            const Text& timeStamp, bool daily) {
        mvsdk::Call<E::LocalPushAddByTimeStamp>(id, title, content, timeStamp, daily);
    }
    static void API_LocalPushClear(std::int32_t id) { mvsdk::Call<E::LocalPushClear>(id); }
    static void API_LocalPushClearAll() { mvsdk::Call<E::LocalPushClearAll>(); }
    static void API_EnablePush() { mvsdk::Call<E::EnablePush>(); }
    static void API_DisablePush() { mvsdk::Call<E::DisablePush>(); }
    static bool API_IsPushEnable() { return mvsdk::Call<E::IsPushEnable>(); }

    static void API_FBShare(std::int32_t type, const Text& img, const Text& link, const Text& caption,
                            const Text& description) {
        mvsdk::Call<E::fbShare>(type, img, link, caption, description);
    }

    static void API_ShowLoadingProgress(const Text& msg) { mvsdk::Call<E::ShowLoadingProgress>(msg); }
    static void API_SetLoadingProgressMsg(const Text& msg) { mvsdk::Call<E::SetLoadingProgressMsg>(msg); }
    static void API_HideLoadingProgress() { mvsdk::Call<E::HideLoadingProgress>(); }

    static std::int32_t API_GetNetworkType() { return mvsdk::Call<E::GetNetworkType>(); }
    static void API_SetNetworkStateListener(bool enable) { mvsdk::Call<E::SetNetworkStateListener>(enable); }

    static void API_PlayVideo(const Text& file, std::int32_t skip, bool loop, const Text& subtitles) {
        mvsdk::Call<E::PlayVideo>(file, skip, loop, subtitles);
    }
    static void API_PlayVideoRect(const Text& file, std::int32_t skip, bool loop, std::int32_t x,
                                  std::int32_t y, std::int32_t w, std::int32_t h, const Text& subtitles) {
        mvsdk::Call<E::PlayVideoRect>(file, skip, loop, x, y, w, h, subtitles);
    }
    static void API_StopVideo() { mvsdk::Call<E::StopVideo>(); }

    static void API_EventLog(std::int32_t id, const Text& args, const Text& platform) {
        mvsdk::Call<E::EventLog>(id, args, platform);
    }
    static void API_EventLogS(const Text& id, const Text& args, const Text& platform) {
        mvsdk::Call<E::EventLogS>(id, args, platform);
    }
    static void API_EventLog_TapToStart() { mvsdk::Call<E::EventLog_TapToStart>(); }
    static void API_EventLog_ShowAnnounce() { mvsdk::Call<E::EventLog_ShowAnnounce>(); }
    static void API_EventLog_ShowServerList() { mvsdk::Call<E::EventLog_ShowServerList>(); }
    static void API_EventLog_SelectServer() { mvsdk::Call<E::EventLog_SelectServer>(); }
    static void API_EventLog_GetCharacterList() { mvsdk::Call<E::EventLog_GetCharacterList>(); }
    static void API_EventLog_ClickCreateCharacter() { mvsdk::Call<E::EventLog_ClickCreateCharacter>(); }
    static void API_EventLog_EnterMainScene() { mvsdk::Call<E::EventLog_EnterMainScene>(); }
    static void API_EventLog_ClickEnterWorld(const Text& server) {
        mvsdk::Call<E::EventLog_ClickEnterWorld>(server);
    }
    static void API_EventLog_CreateCharacterSucceed(const Text& race, const Text& portrait) {
        mvsdk::Call<E::EventLog_CreateCharacterSucceed>(race, portrait);
    }
    static void API_EventLog_mvTutorial_begin(const Text& id) {
        mvsdk::Call<E::EventLog_mvTutorial_begin>(id);
    }
    static void API_EventLog_mvTutorial_complete(const Text& id) {
        mvsdk::Call<E::EventLog_mvTutorial_complete>(id);
    }
    static void API_EventLog_levelup(std::int32_t lv) { mvsdk::Call<E::EventLog_levelup>(lv); }
    static void API_EventLog_SpentCredits(std::int32_t gem, const Text& eventId, const Text& itemId) {
        mvsdk::Call<E::EventLog_SpentCredits>(gem, eventId, itemId);
    }
    static void API_EventLog_purchase_showlist(const Text& from) {
        mvsdk::Call<E::EventLog_purchase_showlist>(from);
    }
    static void API_EventLog_purchase_checkout(float price, const Text& iap, const Text& currency) {
        mvsdk::Call<E::EventLog_purchase_checkout>(price, iap, currency);
    }
    static void API_EventLog_purchase_complete(float price, const Text& iap, const Text& currency) {
        mvsdk::Call<E::EventLog_purchase_complete>(price, iap, currency);
    }
    static void API_EventLog_patch_start(const Text& type) { mvsdk::Call<E::EventLog_patch_start>(type); }
    static void API_EventLog_patch_error(const Text& type, const Text& file, const Text& error) {
        mvsdk::Call<E::EventLog_patch_error>(type, file, error);
    }
    static void API_EventLog_patch_end(const Text& type, const Text& count, const Text& size) {
        mvsdk::Call<E::EventLog_patch_end>(type, count, size);
    }

    /// The desktop store has no entry point in this build.
    static bool API_Steam_Init() { return false; }
    static void API_Steam_Poll() {}
    static void API_Steam_GetAuthSessionTicket() {}
    static std::string API_Steam_GetSteamID() { return {}; }
    static std::string API_Steam_GetAppID() { return {}; }

    // What only the SDK sample window reaches.
    static void API_SetLanguage(const Text& lang) { mvsdk::Call<E::SetLanguage>(lang); }
    static void API_LanguageTranslate(const Text& text, const Text& lang) {
        mvsdk::Call<E::LanguageTranslate>(text, lang);
    }
    static std::int32_t API_GetLoginState() { return mvsdk::Call<E::GetLoginState>(); }
    static void API_DMM_Login() { mvsdk::Call<E::DMM_Login>(); }
    static void API_ShowAIHelp() { mvsdk::Call<E::ShowAIHelp>(); }
    static void API_OpenWebViewTarget(const Text& target, const Text& query) {
        mvsdk::Call<E::OpenWebViewTarget>(target, query);
    }
    static bool API_FridayStore_OrderStart(const Text& name, float price, const Text& id,
                                           const Text& payload) {
        return mvsdk::Call<E::FridayStore_OrderStart>(name, price, id, payload);
    }
    static void API_FridayStore_OrderFinish(const Text& id, const Text& payload) {
        mvsdk::Call<E::FridayStore_OrderFinish>(id, payload);
    }
    static void API_FridayStore_OrderRetry() { mvsdk::Call<E::FridayStore_OrderRetry>(); }
    static void API_FBInvite(const Text& title, const Text& msg) { mvsdk::Call<E::fbInvite>(title, msg); }
    static bool API_fbIsLogined() { return mvsdk::Call<E::fbIsLogined>(); }
    static void API_fbLogout() { mvsdk::Call<E::fbLogout>(); }
    static void API_TwitterShare(std::int32_t type, const Text& content, const Text& link, const Text& img) {
        mvsdk::Call<E::TwitterShare>(type, content, link, img);
    }
    static void API_LineShare(std::int32_t type, const Text& content, const Text& img) {
        mvsdk::Call<E::LineShare>(type, content, img);
    }
    static void API_SetBatteryStateListener(bool enable) { mvsdk::Call<E::SetBatteryStateListener>(enable); }
    static void API_ShowRewardAd(const Text& unit) { mvsdk::Call<E::ShowRewardAd>(unit); }
    static void API_ShowBannerAd(const Text& unit) { mvsdk::Call<E::ShowBannerAd>(unit); }
    static void API_ShowInterstitialAd(const Text& unit) { mvsdk::Call<E::ShowInterstitialAd>(unit); }
    /// The bytes go with their address and length; the library must not keep them.
    static void API_Storage_UploadData(std::span<const std::uint8_t> data, const Text& file) {
        mvsdk::Call<E::Storage_UploadData>(static_cast<const void*>(data.data()), mvsdk::ByteCount(data),
                                           file);
    }
    static void API_Storage_DownloadData(const Text& file) { mvsdk::Call<E::Storage_DownloadData>(file); }
    static void API_Storage_Delete(const Text& file) { mvsdk::Call<E::Storage_Delete>(file); }
    static void API_PermissionStartup() { mvsdk::Call<E::PermissionStartup>(); }
    static void API_PermissionRequest(const Text& permission) {
        mvsdk::Call<E::PermissionRequest>(permission);
    }
    static void API_SavePictureToAlbum(std::span<const std::uint8_t> image) {
        mvsdk::Call<E::SavePictureToAlbum>(static_cast<const void*>(image.data()), mvsdk::ByteCount(image));
    }
    static void API_GVoice_Init(const Text& openId, const Text& appId, const Text& appKey, const Text& url) {
        mvsdk::Call<E::GVoice_Init>(openId, appId, appKey, url);
    }
    static void API_GVoice_SetMode(std::int32_t mode) { mvsdk::Call<E::GVoice_SetMode>(mode); }
    static void API_GVoice_StartRecord() { mvsdk::Call<E::GVoice_StartRecord>(); }
    static void API_GVoice_CancelRecord() { mvsdk::Call<E::GVoice_CancelRecord>(); }
    static void API_GVoice_FinishRecord() { mvsdk::Call<E::GVoice_FinishRecord>(); }
    static void API_GVoice_StopPlay() { mvsdk::Call<E::GVoice_StopPlay>(); }
    static void API_GVoice_OpenMic() { mvsdk::Call<E::GVoice_OpenMic>(); }
    static void API_GVoice_CloseMic() { mvsdk::Call<E::GVoice_CloseMic>(); }
    static void API_GVoice_OpenSpeaker() { mvsdk::Call<E::GVoice_OpenSpeaker>(); }
    static void API_GVoice_CloseSpeaker() { mvsdk::Call<E::GVoice_CloseSpeaker>(); }
    static void API_GVoice_StartPlay(const Text& record) { mvsdk::Call<E::GVoice_StartPlay>(record); }
    static void API_GVoice_SpeechToText(std::int32_t language) {
        mvsdk::Call<E::GVoice_SpeechToText>(language);
    }
    static void API_GVoice_JoinTeamRoom(const Text& room) { mvsdk::Call<E::GVoice_JoinTeamRoom>(room); }
    static void API_GVoice_QuitRoom(const Text& room) { mvsdk::Call<E::GVoice_QuitRoom>(room); }
    static void API_GVoice_JoinNationalRoom(const Text& room, std::int32_t role) {
        mvsdk::Call<E::GVoice_JoinNationalRoom>(room, role);
    }
    static void API_GVoice_ForbidMember(std::int32_t member, bool enable) {
        mvsdk::Call<E::GVoice_ForbidMember>(member, enable);
    }
    static std::int32_t API_GVoice_GetMicLevel() { return mvsdk::Call<E::GVoice_GetMicLevel>(); }
    static void API_CrashTest() { mvsdk::Call<E::CrashTest>(); }

    /// The log-only handler made at start, kept for as long as this component.
    std::shared_ptr<MVSDKCallBackBase> callBack;

private:
    void Start() override;
};

}  // namespace hbr
