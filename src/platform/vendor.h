/*
 * Lists the operations through which the game logs in, takes payments, schedules push messages,
 * plays video and logs events, and supplies a version of them that runs with no SDK. Most commands
 * return nothing. In the SDK-backed class an answer that comes later is queued as a notify list
 * and reaches the scripts from update, so update has to be called regularly for answers to be
 * seen. VendorInhouse queues nothing, so a script that waits for such an answer gets none from it.
 * Strings travel as Text, which can be absent as well as empty, and some operations tell the two
 * apart.
 */
#pragma once
// The one interface between the game and the publisher's SDK. Exactly one implementation serves a
// process, chosen by HbrGlobal's vendor name: VendorMarvolt over the native SDK, or VendorInhouse, the
// build without an SDK. Call init before anything else, update on the main thread only, exit last.

#include <cstdint>

#include "platform/mvsdk_call.h"

namespace hbr::Vendor {

using hbr::Text;

// Every operation is pure virtual. A new one, or a changed signature, has to be matched in both
// VendorInhouse and VendorMarvolt, or that class stays abstract and can't be created.
class IVendor {
public:
    // Lets an implementation be destroyed correctly through an IVendor pointer.
    virtual ~IVendor() = default;

    virtual void autoLogin() = 0;
    virtual void callWebView(const Text& title, std::int32_t fullscreen_flag, std::int32_t title_flag,
                             const Text& action, const Text& customparams) = 0;
    virtual void changeAccount() = 0;
    virtual void clearLocalPushMsg() = 0;
    virtual void clearLocalPushMsgById(std::int32_t _nPushID) = 0;
    virtual void customerIm() = 0;
    virtual void customerSerivce() = 0;
    virtual void disablePush() = 0;
    virtual void doGameStart(const Text& _kAccountId, const Text& _kCharacterId, const Text& _kServerId,
                             const Text& _kServerName, const Text& _kJsonOthers) = 0;
    // The path isn't returned here. VendorMarvolt queues it as an event once the gallery component
    // has answered.
    virtual void doGetImagePath(std::int32_t type, std::int32_t fromType) = 0;
    virtual void doInvestigation() = 0;
    virtual void doOpenRequestReview() = 0;
    virtual void doPay(const Text& goodsName, std::int32_t goodsNumber, const Text& goodsId,
                       const Text& goodsRegisterId, double goodsPrice, const Text& customparams,
                       const Text& goodsDescribe) = 0;
    virtual void doPromotingPay(const Text& goodsName, std::int32_t goodsNumber, const Text& goodsId,
                                const Text& goodsRegisterId, double goodsPrice, const Text& customparams,
                                const Text& goodsDescribe) = 0;
    // VendorMarvolt expects the text of a JSON object with an integer "Type" and the strings
    // "ImgPath", "LinkUrl", "Caption" and "Description". Absent text, malformed JSON or a value of
    // the wrong type throws; a missing key reads as 0 or as an empty string.
    virtual void doShare(const Text& data) = 0;
    virtual void doStartQRLogin() = 0;
    virtual void doStartRecord() = 0;
    virtual void doStopRecord() = 0;
    virtual void enablePush() = 0;
    // In VendorMarvolt this only tells the SDK to shut down; the queue and the handler stay until
    // the vendor's process state is dropped.
    virtual void exit() = 0;
    virtual void firstView() = 0;
    virtual void firstViewLogined() = 0;
    virtual void firstViewPatched() = 0;
    virtual std::int32_t getBattery() = 0;
    virtual Text getChannel() = 0;
    virtual Text getDeviceId() = 0;
    virtual std::int32_t getNetworkType() = 0;
    virtual void getProductsList() = 0;
    virtual void hideLoadingProgressMsg() = 0;
    virtual void iapOrderFinish(const Text& _kItem, const Text& _kPayload) = 0;
    virtual void iapOrderRetry() = 0;
    virtual bool iapOrderStart(const Text& _kItem, const Text& _kPayload, std::int32_t _nSubsType) = 0;
    // VendorMarvolt makes a new queue and a new handler on each call, so lists still waiting in an
    // earlier queue are not delivered afterwards.
    virtual void init() = 0;
    virtual bool isFloatingBallShow() = 0;
    // Both implementations answer true at any time, so the result doesn't show whether init has
    // been called.
    virtual bool isInitDone() = 0;
    virtual bool isPushEnable() = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    virtual void openStoreComment(bool _bInApp) = 0;
    virtual void openUserCenter() = 0;
    virtual void openWebView(const Text& _kUrl) = 0;
    virtual void onFinishQuestionnaire(const Text& msg) = 0;
    virtual void payRuleView() = 0;
    virtual void playVideo(const Text& _kFile, std::int32_t _nSkipMode, bool _bLoop,
                           const Text& _kSubTitleFile) = 0;
    virtual void playVideoRect(const Text& _kFile, std::int32_t _nSkipMode, bool _bLoop, std::int32_t _nX,
                               std::int32_t _nY, std::int32_t _nWidth, std::int32_t _nHeight,
                               const Text& _kSubTitleFile) = 0;
    // The JSON text is needed for every tag, even one that carries no values: VendorMarvolt parses
    // it before it looks at the tag. For such a tag "{}" is enough.
    virtual void gameEventLog(const Text& tag, const Text& _json_str) = 0;
    // Date, hour and minute travel as text, unlike the numeric id, and VendorMarvolt hands them to
    // the SDK without parsing or checking them.
    virtual void regLocalPushMsg(std::int32_t Id, const Text& Title, const Text& Content, const Text& Date,
                                 const Text& Hour, const Text& Min, bool Daily) = 0;
    virtual void regLocalPushMsgByTimeStamp(std::int32_t _nPushID, const Text& _kTitle, const Text& _kContent,
                                            const Text& _kTimeStamp, bool _bDaily) = 0;
    // The outcome arrives later as the event saveGalleryResult with a bool; a return from this
    // call doesn't mean that the picture has been saved.
    virtual void savePictureToGallery(const Text& path) = 0;
    virtual void setExtData(const Text& data, const Text& type) = 0;
    virtual void setLoadingProgressMsg(const Text& _kMsg) = 0;
    virtual void setNetworkStateListener(bool _bEnable) = 0;
    virtual void setSubmittal(std::int32_t _nSubmittal) = 0;
    virtual void showAgeView(const Text& _kPaychannel, const Text& _kProductId, const Text& _kLevel) = 0;
    virtual void showAgreeView() = 0;
    virtual void showFloatBall(std::int32_t _nValue, std::int32_t _nPos) = 0;
    virtual void showLoadingProgress(const Text& _kMsg) = 0;
    virtual void stopVideo() = 0;
    virtual void submitExtendData(const Text& dataType, const Text& dataStr) = 0;
    // Delivers what was queued before the call. Lists that arrive during a delivery wait for the
    // next call.
    virtual void update() = 0;
    virtual void webPayOrderFinish(const Text& _kItem, const Text& _kPayload) = 0;
    virtual void webPayOrderRetry() = 0;
    virtual bool webPayOrderStart(const Text& _kProductName, const Text& _kProductID,
                                  const Text& _kPayload) = 0;
    virtual void webPayOrderVerify() = 0;
};

/// The build without an SDK: commands do nothing, queries give fixed answers.
class VendorInhouse final : public IVendor {
public:
    // The commands of this class have empty bodies, so they accept any argument, absent Text
    // included, and may be called in any order, before init too.
    void autoLogin() override {}
    void callWebView(const Text&, std::int32_t, std::int32_t, const Text&, const Text&) override {}
    void changeAccount() override {}
    void clearLocalPushMsg() override {}
    void clearLocalPushMsgById(std::int32_t) override {}
    void customerIm() override {}
    void customerSerivce() override {}
    void disablePush() override {}
    void doGameStart(const Text&, const Text&, const Text&, const Text&, const Text&) override {}
    void doGetImagePath(std::int32_t, std::int32_t) override {}
    void doInvestigation() override {}
    void doOpenRequestReview() override {}
    void doPay(const Text&, std::int32_t, const Text&, const Text&, double, const Text&,
               const Text&) override {}
    void doPromotingPay(const Text&, std::int32_t, const Text&, const Text&, double, const Text&,
                        const Text&) override {}
    void doShare(const Text&) override {}
    void doStartQRLogin() override {}
    void doStartRecord() override {}
    void doStopRecord() override {}
    void enablePush() override {}
    void exit() override {}
    void firstView() override {}
    void firstViewLogined() override {}
    void firstViewPatched() override {}
    /// The script utilities' battery level.
    std::int32_t getBattery() override;
    // A present but empty text, not an absent one, so a caller that tests for presence goes on to
    // use the empty string.
    Text getChannel() override { return std::string(); }
    /// The engine's unique device identifier.
    Text getDeviceId() override;
    std::int32_t getNetworkType() override { return 0; }
    void getProductsList() override {}
    void hideLoadingProgressMsg() override {}
    void iapOrderFinish(const Text&, const Text&) override {}
    void iapOrderRetry() override {}
    // False tells the caller that no order was started; no order event follows either.
    bool iapOrderStart(const Text&, const Text&, std::int32_t) override { return false; }
    void init() override {}
    bool isFloatingBallShow() override { return false; }
    // True from the start, because this build has nothing to initialise; code that waits for this
    // answer goes on at once.
    bool isInitDone() override { return true; }
    bool isPushEnable() override { return false; }
    void login() override {}
    void logout() override {}
    void openStoreComment(bool) override {}
    void openUserCenter() override {}
    void openWebView(const Text&) override {}
    void onFinishQuestionnaire(const Text&) override {}
    void payRuleView() override {}
    void playVideo(const Text&, std::int32_t, bool, const Text&) override {}
    void playVideoRect(const Text&, std::int32_t, bool, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, const Text&) override {}
    void gameEventLog(const Text&, const Text&) override {}
    void regLocalPushMsg(std::int32_t, const Text&, const Text&, const Text&, const Text&, const Text&,
                         bool) override {}
    void regLocalPushMsgByTimeStamp(std::int32_t, const Text&, const Text&, const Text&, bool) override {}
    void savePictureToGallery(const Text&) override {}
    void setExtData(const Text&, const Text&) override {}
    void setLoadingProgressMsg(const Text&) override {}
    void setNetworkStateListener(bool) override {}
    void setSubmittal(std::int32_t) override {}
    void showAgeView(const Text&, const Text&, const Text&) override {}
    void showAgreeView() override {}
    void showFloatBall(std::int32_t, std::int32_t) override {}
    void showLoadingProgress(const Text&) override {}
    void stopVideo() override {}
    void submitExtendData(const Text&, const Text&) override {}
    // Nothing is ever queued here, so there is nothing to deliver.
    void update() override {}
    void webPayOrderFinish(const Text&, const Text&) override {}
    void webPayOrderRetry() override {}
    // Answers like iapOrderStart: no order begins, and a caller must not wait for its completion.
    bool webPayOrderStart(const Text&, const Text&, const Text&) override { return false; }
    void webPayOrderVerify() override {}
};

}  // namespace hbr::Vendor
