#pragma once
// The publisher vendor: the interface's operations as calls of the native SDK, analytics events mapped
// onto the SDK's event calls, and the queue through which SDK callbacks (arriving on SDK threads) reach
// the scripts' notify entry as code 108 lists, delivered by update on the main thread.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/mvsdk_callback.h"
#include "platform/vendor.h"
#include "services/script_value.h"

namespace hbr::Vendor {

/// The queue of VendorEvent lists, shared by the vendor and the handler that fills it.
struct VendorEventQueue {
    std::mutex lock;
    std::vector<ScriptArgs> events;

    void Append(ScriptArgs args) {
        std::lock_guard guard(lock);
        events.push_back(std::move(args));
    }
};

class VendorMarvolt final : public IVendor {
public:
    /// The game's SDK handler: each callback becomes a VendorEvent (108, the event's name, its values,
    /// texts and bytes copied before the callback returns), appended to the queue it was made with.
    class VendorMarvoltCallBack final : public MVSDKCallBackBase {
    public:
        explicit VendorMarvoltCallBack(std::shared_ptr<VendorEventQueue> queue) : queue(std::move(queue)) {}

#define HBR_MVSDK_CALLBACK_OVERRIDE(reg, entry, op, event, params, args) void op params override;
        HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_OVERRIDE)
#undef HBR_MVSDK_CALLBACK_OVERRIDE

        void SaveGalleryResult(bool ret);
        void GetImagePath(const Text& path);
        void OnFinishQuestionnaire(const Text& msg);
        /// Appends a ready-made list unchanged.
        void SendMsgToLua(ScriptArgs args) {
            queue->Append(std::move(args));
        }

    private:
        std::shared_ptr<VendorEventQueue> queue;
    };

    /// Appends one list to the current queue, from any thread; dropped before init.
    static void AddToList(ScriptArgs args);

    void autoLogin() override;
    void callWebView(const Text&, std::int32_t, std::int32_t, const Text&, const Text&) override {}
    void changeAccount() override {}
    void clearLocalPushMsg() override {
        MVSDKCall::API_LocalPushClearAll();
    }
    void clearLocalPushMsgById(std::int32_t id) override {
        MVSDKCall::API_LocalPushClear(id);
    }
    void customerIm() override {}
    void customerSerivce() override {}
    void disablePush() override {
        MVSDKCall::API_DisablePush();
    }
    void doGameStart(const Text& a, const Text& c, const Text& s, const Text& n, const Text& o) override {
        MVSDKCall::API_GameStart(a, c, s, n, o);
    }
    /// Through the gallery component; its answer queues onGetImagePathSuccess or onGetImagePathFailed.
    /// Throws without a gallery component.
    void doGetImagePath(std::int32_t type, std::int32_t fromType) override;
    void doInvestigation() override {}
    void doOpenRequestReview() override {}
    void doPay(const Text&, std::int32_t, const Text&, const Text&, double, const Text&,
               const Text&) override {}
    void doPromotingPay(const Text&, std::int32_t, const Text&, const Text&, double, const Text&,
                        const Text&) override {}
    void doShare(const Text& data) override;
    void doStartQRLogin() override {}
    void doStartRecord() override {}
    void doStopRecord() override {}
    void enablePush() override {
        MVSDKCall::API_EnablePush();
    }
    void exit() override {
        MVSDKCall::API_Destroy();
    }
    void firstView() override {
        MVSDKCall::API_FirstView();
    }
    void firstViewLogined() override {
        MVSDKCall::API_FirstViewLogined();
    }
    void firstViewPatched() override {
        MVSDKCall::API_FirstViewPatched();
    }
    /// The system-utility component's battery level; throws without one.
    std::int32_t getBattery() override;
    Text getChannel() override {
        return MVSDKCall::API_GetChannel();
    }
    Text getDeviceId() override {
        return MVSDKCall::API_GetDeviceID();
    }
    std::int32_t getNetworkType() override {
        return MVSDKCall::API_GetNetworkType();
    }
    void getProductsList() override {}
    void hideLoadingProgressMsg() override {
        MVSDKCall::API_HideLoadingProgress();
    }
    void iapOrderFinish(const Text& item, const Text& payload) override {
        MVSDKCall::API_IAP_OrderFinish(item, payload);
    }
    void iapOrderRetry() override {
        MVSDKCall::API_IAP_OrderRetry();
    }
    bool iapOrderStart(const Text& item, const Text& payload, std::int32_t subs) override {
        return MVSDKCall::API_IAP_OrderStart(item, payload, subs);
    }
    void init() override;
    bool isFloatingBallShow() override {
        return MVSDKCall::API_IsFloatingBallShow();
    }
    bool isInitDone() override {
        return true;
    }
    bool isPushEnable() override {
        return MVSDKCall::API_IsPushEnable();
    }
    void login() override {
        MVSDKCall::API_Login();
    }
    void logout() override {
        MVSDKCall::API_Logout();
    }
    void openStoreComment(bool inApp) override {
        MVSDKCall::API_OpenStoreComment(inApp);
    }
    void openUserCenter() override {}
    void openWebView(const Text& url) override {
        MVSDKCall::API_OpenWebView(url);
    }
    void onFinishQuestionnaire(const Text& msg) override;
    void payRuleView() override {
        MVSDKCall::API_PayRuleView();
    }
    void playVideo(const Text& file, std::int32_t skip, bool loop, const Text& subtitles) override {
        MVSDKCall::API_PlayVideo(file, skip, loop, subtitles);
    }
    void playVideoRect(const Text& file, std::int32_t skip, bool loop, std::int32_t x, std::int32_t y,
                       std::int32_t w, std::int32_t h, const Text& subtitles) override {
        MVSDKCall::API_PlayVideoRect(file, skip, loop, x, y, w, h, subtitles);
    }
    void gameEventLog(const Text& tag, const Text& _json_str) override;
    void regLocalPushMsg(std::int32_t id, const Text& title, const Text& content, const Text& date,
                         const Text& hour, const Text& min, bool daily) override {
        MVSDKCall::API_LocalPushAdd(id, title, content, date, hour, min, daily);
    }
    void regLocalPushMsgByTimeStamp(std::int32_t id, const Text& title, const Text& content,
                                    const Text& stamp, bool daily) override {
        MVSDKCall::API_LocalPushAddByTimeStamp(id, title, content, stamp, daily);
    }
    /// Through the gallery component; its answer queues saveGalleryResult. Throws without one.
    void savePictureToGallery(const Text& path) override;
    void setExtData(const Text&, const Text&) override {}
    void setLoadingProgressMsg(const Text& msg) override {
        MVSDKCall::API_SetLoadingProgressMsg(msg);
    }
    void setNetworkStateListener(bool enable) override {
        MVSDKCall::API_SetNetworkStateListener(enable);
    }
    void setSubmittal(std::int32_t value) override {
        MVSDKCall::API_SetSubmittal(value);
    }
    void showAgeView(const Text& paychannel, const Text& productId, const Text& level) override {
        MVSDKCall::API_ShowAgeView(paychannel, productId, level, std::string());
    }
    void showAgreeView() override {
        MVSDKCall::API_ShowAgreeView();
    }
    void showFloatBall(std::int32_t value, std::int32_t pos) override {
        MVSDKCall::API_ShowFloatingBall(value, pos);
    }
    void showLoadingProgress(const Text& msg) override {
        MVSDKCall::API_ShowLoadingProgress(msg);
    }
    void stopVideo() override {
        MVSDKCall::API_StopVideo();
    }
    void submitExtendData(const Text&, const Text&) override {}
    void update() override;
    void webPayOrderFinish(const Text& id, const Text& payload) override {
        MVSDKCall::API_WebPay_OrderFinish(id, payload);
    }
    void webPayOrderRetry() override {
        MVSDKCall::API_WebPay_OrderRetry();
    }
    bool webPayOrderStart(const Text& name, const Text& id, const Text& payload) override {
        return MVSDKCall::API_WebPay_OrderStart(name, id, payload);
    }
    void webPayOrderVerify() override {
        MVSDKCall::API_WebPay_OrderVerify();
    }
};

}  // namespace hbr::Vendor
