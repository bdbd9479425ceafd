#pragma once
// GameStat: the scripts' face of the vendor. Almost every member fetches the vendor and forwards its
// arguments unchanged; it also carries the restart flags and the two-step scene restart.

#include <cstdint>

#include "platform/vendor.h"

namespace hbr {

namespace HbrGlobal {
/// The process's vendor, made on the first call from HbrGlobal's vendor name: "marvolt" gives the
/// publisher vendor, "inhouse" the build without an SDK; any other name throws "Vendor not valid" and
/// stores nothing. Every later call gives the same instance.
Vendor::IVendor& GetVendor();
}  // namespace HbrGlobal

class GameStat {
public:
    GameStat() = default;

    // ---- state ----
    /// While set, a new scene singleton takes over from a live one (RestartState).
    static bool RestartFlag();
    static void SetRestartFlag(bool value);
    static bool LaunchedLuaSrv();
    static void SetLaunchedLuaSrv(bool value);

    /// Keeps the scene to load afterwards and loads "GameOver".
    static void RestartGame(const Text& _startLevel);
    /// Loads the scene RestartGame kept.
    void OnUnloadResDone();

    // ---- forwarded to the vendor ----
    static void DoAutoLogin();
    static void CallWebView(const Text& title, std::int32_t fullscreen, std::int32_t titleFlag,
                            const Text& action, const Text& customparams);
    static void ClearLocalPushMsg();
    static void LocalPushClearAll();
    static void LocalPushClear(std::int32_t _nPushID);
    static void CustomerIm();
    static void CustomerService();
    static void OnDisablePush();
    static void GameStart(const Text& _kAccountId, const Text& _kCharacterId, const Text& _kServerId,
                          const Text& _kCharacterName, const Text& _kJsonOthers);
    static void DoGetImagePath(std::int32_t type, std::int32_t fromType);
    static void DoInvestigation();
    static void DoOpenRequestReview();
    static void DoPay(const Text& goodsName, std::int32_t goodsNumber, const Text& goodsId,
                      const Text& goodsRegisterId, double goodsPrice, const Text& customparams,
                      const Text& goodsDescribe);
    static void DoPromotingPay(const Text& goodsName, std::int32_t goodsNumber, const Text& goodsId,
                               const Text& goodsRegisterId, double goodsPrice, const Text& customparams,
                               const Text& goodsDescribe);
    static void DoShare(const Text& data);
    static void DoStartQRLogin();
    static void DoStartRecord();
    static void DoStopRecord();
    static void OnEnablePush();
    static void Exit();
    static void FirstView();
    static void FirstViewLogined();
    static void FirstViewPatched();
    static std::int32_t GetBattery();
    static Text GetDeviceId();
    static std::int32_t GetNetworkType();
    static void GetProductsList();
    static void HideLoadingProgress();
    static void IapOrderFinish(const Text& _kItem, const Text& _kPayload);
    static void IapOrderRetry();
    static bool IapOrderStart(const Text& _kItem, const Text& _kPayload, std::int32_t _nSubsType);
    static bool IsFloatingBallShow();
    static bool IsPushEnable();
    static void OpenVendorLogin();
    static void VendorLogout();
    static void OpenStoreComment(bool _bInApp);
    static void OpenUserCenter();
    static void OpenWebView(const Text& _kUrl);
    /// Opens the address in the maker's own web view (the system-utility component), not the vendor's.
    static void OpenWebView2(const Text& _kUrl);
    static void OnShowPayRuleView();
    /// Plays without a subtitle file.
    static void PlayVideo(const Text& _kFile, std::int32_t _nSkipMode, bool _bLoop);
    static void playVideoRect(const Text& _kFile, std::int32_t _nSkipMode, bool _bLoop, std::int32_t _nX,
                              std::int32_t _nY, std::int32_t _nWidth, std::int32_t _nHeight);
    static void LogGameEvent(const Text& tag, const Text& _json_str);
    static void RegLocalPushMsg(std::int32_t Id, const Text& Title, const Text& Content, const Text& Date,
                                const Text& Hour, const Text& Min, bool Daily);
    static void RegLocalPushMsgByTimeStamp(std::int32_t _nPushID, const Text& _kTitle, const Text& _kContent,
                                           const Text& _kTimeStamp, bool _bDaily);
    static void SavePictureToGallery(const Text& path);
    static void SetExtData(const Text& data, const Text& type);
    static void SetLoadingProgressMsg(const Text& _kMsg);
    static void SetNetworkStateListener(bool _bEnable);
    static void SetSubmittal(std::int32_t _nSubmittal);
    static void OnShowAgeView(const Text& _kPaychannel, const Text& _kProductId, const Text& _kLevel);
    static void OnShowAgreeView();
    static void ShowFloatingBall(std::int32_t _nValue, std::int32_t _nPos);
    static void ShowLoadingProgress(const Text& _kMsg);
    static void StopVideo();
    static void SubmitVendorData(const Text& dataType, const Text& dataStr);
    static void WebOrderFinish(const Text& _kItem, const Text& _kPayload);
    static void WebOrderRetry();
    /// Starts a web order; the scripts never see whether the vendor took it.
    static void WebOrderStart(const Text& _kProductName, const Text& _kProductID, const Text& _kPayload);
};

}  // namespace hbr
