#pragma once
// The publisher SDK's C interface, declared once: the entry points of the native library `mvsdk` and
// the callbacks it reports through. The call layer looks each entry point up by its name; the desktop
// library defines them from the same lists, so the two cannot drift apart.
//
// Conventions: texts are NUL-terminated UTF-8 (null for no text); a text argument is lent for the call
// only; a text result belongs to the library. Bools are 32-bit ints (any non-zero value is true).

#include <cstdint>

using mvsdk_text = const char*;
using mvsdk_bool = std::int32_t;
using mvsdk_int = std::int32_t;
using mvsdk_float = float;
using mvsdk_bytes = const void*;

// The C result type of each result kind.
#define HBR_MVSDK_RESULT_VOID void
#define HBR_MVSDK_RESULT_TEXT mvsdk_text
#define HBR_MVSDK_RESULT_BOOL mvsdk_bool
#define HBR_MVSDK_RESULT_INT mvsdk_int

// X(name, result kind, parameters): the entry point `Native_<name>`.
#define HBR_MVSDK_ENTRIES(X)                                                                                \
    /* language and device */                                                                               \
    X(SetLanguage, VOID, (mvsdk_text _kLangCode))                                                           \
    X(GetDeviceLang, TEXT, (mvsdk_int _nMode))                                                              \
    X(LanguageTranslate, VOID, (mvsdk_text _kText, mvsdk_text _kLang))                                      \
    X(GetDeviceID, TEXT, ())                                                                                \
    X(GetChannel, TEXT, ())                                                                                 \
    X(SetSubmittal, VOID, (mvsdk_int _nValue))                                                              \
    /* login */                                                                                             \
    X(GameStart, VOID,                                                                                      \
      (mvsdk_text _kAccountId, mvsdk_text _kCharacterId, mvsdk_text _kServerId, mvsdk_text _kCharacterName, \
       mvsdk_text _kJsonOthers))                                                                            \
    X(Login, VOID, ())                                                                                      \
    X(AutoLogin, VOID, (mvsdk_int _nMode))                                                                  \
    X(Logout, VOID, ())                                                                                     \
    X(GetLoginState, INT, ())                                                                               \
    X(DMM_Login, VOID, ())                                                                                  \
    /* publisher views */                                                                                   \
    X(FirstView, VOID, ())                                                                                  \
    X(FirstViewPatched, VOID, ())                                                                           \
    X(FirstViewLogined, VOID, ())                                                                           \
    X(PayRuleView, VOID, ())                                                                                \
    X(ShowAgreeView, VOID, ())                                                                              \
    X(ShowAgeView, VOID,                                                                                    \
      (mvsdk_text _kPaychannel, mvsdk_text _kProductId, mvsdk_text _kLevel, mvsdk_text _kPayload))          \
    X(ShowFloatingBall, VOID, (mvsdk_int _nValue, mvsdk_int _nPos))                                         \
    X(IsFloatingBallShow, BOOL, ())                                                                         \
    X(ShowAIHelp, VOID, ())                                                                                 \
    X(OpenWebView, VOID, (mvsdk_text _kUrl))                                                                \
    X(OpenWebViewTarget, VOID, (mvsdk_text _kTarget, mvsdk_text _kQueryString))                             \
    X(OpenStoreComment, VOID, (mvsdk_bool _bInApp))                                                         \
    /* in-app purchase */                                                                                   \
    X(IAP_GetStoreList, TEXT, ())                                                                           \
    X(IAP_OrderStart, BOOL, (mvsdk_text _kItem, mvsdk_text _kPayload, mvsdk_int _nSubsType))                \
    X(IAP_OrderFinish, VOID, (mvsdk_text _kItem, mvsdk_text _kPayload))                                     \
    X(IAP_OrderRetry, VOID, ())                                                                             \
    /* other stores */                                                                                      \
    X(FridayStore_OrderStart, BOOL,                                                                         \
      (mvsdk_text _kProductName, mvsdk_float _fPrice, mvsdk_text _kProductID, mvsdk_text _kPayload))        \
    X(FridayStore_OrderFinish, VOID, (mvsdk_text _kProductID, mvsdk_text _kPayload))                        \
    X(FridayStore_OrderRetry, VOID, ())                                                                     \
    /* web payment */                                                                                       \
    X(Web_OrderStart, BOOL, (mvsdk_text _kProductName, mvsdk_text _kProductID, mvsdk_text _kPayload))       \
    X(Web_OrderFinish, VOID, (mvsdk_text _kProductID, mvsdk_text _kPayload))                                \
    X(Web_OrderRetry, VOID, ())                                                                             \
    X(Web_OrderVerify, VOID, ())                                                                            \
    /* local push */                                                                                        \
    X(LocalPushAdd, VOID,                                                                                   \
      (mvsdk_int _nPushID, mvsdk_text _kTitle, mvsdk_text _kContent, mvsdk_text _kDate, mvsdk_text _kHour,  \
       mvsdk_text _kMin, mvsdk_bool _bDaily))                                                               \
    X(LocalPushAddByTimeStamp, VOID,                                                                        \
      (mvsdk_int _nPushID, mvsdk_text _kTitle, mvsdk_text _kContent, mvsdk_text _kTimeStamp,                \
       mvsdk_bool _bDaily))                                                                                 \
    X(LocalPushClear, VOID, (mvsdk_int _nPushID))                                                           \
    X(LocalPushClearAll, VOID, ())                                                                          \
    X(EnablePush, VOID, ())                                                                                 \
    X(DisablePush, VOID, ())                                                                                \
    X(IsPushEnable, BOOL, ())                                                                               \
    /* social networks */                                                                                   \
    X(fbInvite, VOID, (mvsdk_text _kTitle, mvsdk_text _kMsg))                                               \
    X(fbShare, VOID,                                                                                        \
      (mvsdk_int _nType, mvsdk_text _kImgPath, mvsdk_text _kShareLinkUrl, mvsdk_text _kCaption,             \
       mvsdk_text _kDescrition))                                                                            \
    X(fbIsLogined, BOOL, ())                                                                                \
    X(fbLogout, VOID, ())                                                                                   \
    X(TwitterShare, VOID,                                                                                   \
      (mvsdk_int _nType, mvsdk_text _kContent, mvsdk_text _kLinkUrl, mvsdk_text _kImgPath))                 \
    X(LineShare, VOID, (mvsdk_int _nType, mvsdk_text _kContent, mvsdk_text _kImgPath))                      \
    /* loading overlay */                                                                                   \
    X(ShowLoadingProgress, VOID, (mvsdk_text _kMsg))                                                        \
    X(SetLoadingProgressMsg, VOID, (mvsdk_text _kMsg))                                                      \
    X(HideLoadingProgress, VOID, ())                                                                        \
    /* device state */                                                                                      \
    X(GetNetworkType, INT, ())                                                                              \
    X(SetNetworkStateListener, VOID, (mvsdk_bool _bEnable))                                                 \
    X(SetBatteryStateListener, VOID, (mvsdk_bool _bEnable))                                                 \
    /* video */                                                                                             \
    X(PlayVideo, VOID,                                                                                      \
      (mvsdk_text _kFile, mvsdk_int _nSkipMode, mvsdk_bool _bLoop, mvsdk_text _kSubTitleFile))              \
    X(PlayVideoRect, VOID,                                                                                  \
      (mvsdk_text _kFile, mvsdk_int _nSkipMode, mvsdk_bool _bLoop, mvsdk_int _nX, mvsdk_int _nY,            \
       mvsdk_int _nWidth, mvsdk_int _nHeight, mvsdk_text _kSubTitleFile))                                   \
    X(StopVideo, VOID, ())                                                                                  \
    /* advertising */                                                                                       \
    X(ShowRewardAd, VOID, (mvsdk_text _kADUnitID))                                                          \
    X(ShowBannerAd, VOID, (mvsdk_text _kADUnitID))                                                          \
    X(ShowInterstitialAd, VOID, (mvsdk_text _kADUnitID))                                                    \
    /* cloud storage */                                                                                     \
    X(Storage_UploadData, VOID, (mvsdk_bytes _pcData, mvsdk_int _nLen, mvsdk_text _kFileName))              \
    X(Storage_DownloadData, VOID, (mvsdk_text _kFileName))                                                  \
    X(Storage_Delete, VOID, (mvsdk_text _kFileName))                                                        \
    /* permissions and album */                                                                             \
    X(PermissionStartup, VOID, ())                                                                          \
    X(PermissionRequest, VOID, (mvsdk_text _kPermission))                                                   \
    X(SavePictureToAlbum, VOID, (mvsdk_bytes _pImgData, mvsdk_int _nLen))                                   \
    /* analytics */                                                                                         \
    X(EventLog, VOID, (mvsdk_int _nEventID, mvsdk_text _kJsonArgs, mvsdk_text _kLogPlatform))               \
    X(EventLogS, VOID, (mvsdk_text _kEventID, mvsdk_text _kJsonArgs, mvsdk_text _kLogPlatform))             \
    X(EventLog_TapToStart, VOID, ())                                                                        \
    X(EventLog_ShowAnnounce, VOID, ())                                                                      \
    X(EventLog_ShowServerList, VOID, ())                                                                    \
    X(EventLog_SelectServer, VOID, ())                                                                      \
    X(EventLog_GetCharacterList, VOID, ())                                                                  \
    X(EventLog_ClickCreateCharacter, VOID, ())                                                              \
    X(EventLog_EnterMainScene, VOID, ())                                                                    \
    X(EventLog_ClickEnterWorld, VOID, (mvsdk_text _kServerID))                                              \
    X(EventLog_CreateCharacterSucceed, VOID, (mvsdk_text _kRacetype, mvsdk_text _kHeadPortrait))            \
    X(EventLog_mvTutorial_begin, VOID, (mvsdk_text _kTutoID))                                               \
    X(EventLog_mvTutorial_complete, VOID, (mvsdk_text _kTutoID))                                            \
    X(EventLog_levelup, VOID, (mvsdk_int _nLv))                                                             \
    X(EventLog_SpentCredits, VOID, (mvsdk_int _nGem, mvsdk_text _kGemEventID, mvsdk_text _kItemID))         \
    X(EventLog_purchase_showlist, VOID, (mvsdk_text _kFrom))                                                \
    X(EventLog_purchase_checkout, VOID, (mvsdk_float _fPrice, mvsdk_text _kIAPID, mvsdk_text _kCurrency))   \
    X(EventLog_purchase_complete, VOID, (mvsdk_float _fPrice, mvsdk_text _kIAPID, mvsdk_text _kCurrency))   \
    X(EventLog_patch_start, VOID, (mvsdk_text _kPatchType))                                                 \
    X(EventLog_patch_error, VOID, (mvsdk_text _kPatchType, mvsdk_text _kFileName, mvsdk_text _kErrorType))  \
    X(EventLog_patch_end, VOID, (mvsdk_text _kPatchType, mvsdk_text _kCount, mvsdk_text _kSize))            \
    /* voice chat service */                                                                                \
    X(GVoice_Init, VOID, (mvsdk_text _kOpenID, mvsdk_text _kAppID, mvsdk_text _kAppKey, mvsdk_text _kUrl))  \
    X(GVoice_SetMode, VOID, (mvsdk_int _nMode))                                                             \
    X(GVoice_StartRecord, VOID, ())                                                                         \
    X(GVoice_CancelRecord, VOID, ())                                                                        \
    X(GVoice_FinishRecord, VOID, ())                                                                        \
    X(GVoice_StopPlay, VOID, ())                                                                            \
    X(GVoice_OpenMic, VOID, ())                                                                             \
    X(GVoice_CloseMic, VOID, ())                                                                            \
    X(GVoice_OpenSpeaker, VOID, ())                                                                         \
    X(GVoice_CloseSpeaker, VOID, ())                                                                        \
    X(GVoice_StartPlay, VOID, (mvsdk_text _kRecordID))                                                      \
    X(GVoice_SpeechToText, VOID, (mvsdk_int _nLanguage))                                                    \
    X(GVoice_JoinTeamRoom, VOID, (mvsdk_text _kRoomName))                                                   \
    X(GVoice_QuitRoom, VOID, (mvsdk_text _kRoomName))                                                       \
    X(GVoice_JoinNationalRoom, VOID, (mvsdk_text _kRoomName, mvsdk_int _nRole))                             \
    X(GVoice_ForbidMember, VOID, (mvsdk_int _nMember, mvsdk_bool _bEnable))                                 \
    X(GVoice_GetMicLevel, INT, ())                                                                          \
    /* crash reporting */                                                                                   \
    X(CrashTest, VOID, ())                                                                                  \
    X(CrashReport_GameStart, VOID,                                                                          \
      (mvsdk_text _kAccountId, mvsdk_text _kCharacterId, mvsdk_text _kServerId))                            \
    X(CrashReport_Log, VOID, (mvsdk_text _kKey, mvsdk_text _kValue))

// X(registration, entry, operation, event name, parameters, arguments): the callback that the library
// reports through, registered with `Native_<registration>`, in the order the game registers them. The
// handler's static `entry` receives it and calls its virtual `operation`; the game queues the result
// for the scripts under `event name`.
#define HBR_MVSDK_CALLBACKS(X)                                                                              \
    X(SetIAPPurchaseSuccessCB, CIAPPurchaseSuccessCB, CSIAPPurchaseSuccess, "iAPPurchaseSuccess",           \
      (mvsdk_text _kReceipt, mvsdk_text _kPayload), (_kReceipt, _kPayload))                                 \
    X(SetIAPPurchaseSuccessCBiOS, CIAPPurchaseSuccessCBiOS, CSIAPPurchaseSuccessiOS,                        \
      "iAPPurchaseSuccessiOS",                                                                              \
      (mvsdk_text _kReceipt, mvsdk_text _kPayload, mvsdk_text _kTransID, mvsdk_int _nReceiptLen),           \
      (_kReceipt, _kPayload, _kTransID, _nReceiptLen))                                                      \
    X(SetIAPPurchaseFailCB, CIAPPurchaseFailCB, CSIAPPurchaseFail, "iAPPurchaseFail", (mvsdk_text _kMsg),   \
      (_kMsg))                                                                                              \
    X(SetIAPConsumeSuccessCB, CIAPConsumeSuccessCB, CSIAPConsumeSuccess, "iAPConsumeSuccess",               \
      (mvsdk_text _kPayload), (_kPayload))                                                                  \
    X(SetIAPConsumeFailCB, CIAPConsumeFailCB, CSIAPConsumeFail, "iAPConsumeFail", (mvsdk_text _kMsg),       \
      (_kMsg))                                                                                              \
    X(SetLoginDataCB, CGetLoginDataCB, CSGetLoginData, "getLoginData",                                      \
      (mvsdk_text _kLoginID, mvsdk_text _kLoginToken), (_kLoginID, _kLoginToken))                           \
    X(SetFBInviteDataCB, CGetFBInviteDataCB, CSGetFBInviteData, "getFBInviteData", (mvsdk_text _kFBIDList), \
      (_kFBIDList))                                                                                         \
    X(SetGetFBLoginedCB, CGetFBLoginedCB, CSGetFBLogined, "getFBLogined", (), ())                           \
    X(SetGetFBLogoutCB, CGetFBLogoutCB, CSGetFBLogout, "getFBLogout", (), ())                               \
    X(SetNotifyPauseCB, CNotifyPauseCB, CSNotifyPause, "notifyPause", (), ())                               \
    X(SetNotifyResumeCB, CNotifyResumeCB, CSNotifyResume, "notifyResume", (), ())                           \
    X(SetFirstViewFinishCB, CFirstViewFinishCB, CSFirstViewFinish, "firstViewFinish",                       \
      (mvsdk_text _kGroup, mvsdk_int _nCloseCmd), (_kGroup, _nCloseCmd))                                    \
    X(SetFloatBallHideCB, CFloatBallHideCB, CSFloatBallHideCB, "floatBallHide", (), ())                     \
    X(SetAgreeViewOKCB, CAgreeViewOKCB, CSAgreeViewOK, "agreeViewOk", (), ())                               \
    X(SetAgeViewQuotaCB, CAgeViewQuotaCB, CSAgeViewQuota, "ageViewQuota",                                   \
      (mvsdk_text _kQuota, mvsdk_text _kOrderKey), (_kQuota, _kOrderKey))                                   \
    X(SetNetworkStateCB, CNetworkStateCB, CSNetworkState, "networkState",                                   \
      (mvsdk_int _nType, mvsdk_int _nSignal), (_nType, _nSignal))                                           \
    X(SetBatteryStateCB, CBatteryStateCB, CSBatteryState, "batteryState",                                   \
      (mvsdk_int _nState, mvsdk_float _fLevel), (_nState, _fLevel))                                         \
    X(SetOtherEventsCB, COtherEventsCB, CSOtherEvents, "otherEvents",                                       \
      (mvsdk_text _kEventID, mvsdk_text _kEventData), (_kEventID, _kEventData))                             \
    X(SetStorageCloudCB, CStorageCloudCB, CSStorageCloud, "storageCloud",                                   \
      (mvsdk_int _nMode, mvsdk_int _nSuccess, mvsdk_bytes _kData, mvsdk_int _nSize),                        \
      (_nMode, _nSuccess, _kData, _nSize))                                                                  \
    X(SetGVoiceEventsCB, CGVoiceEventsCB, CSGVoiceEvents, "gVoiceEvents",                                   \
      (mvsdk_text _kEventID, mvsdk_int _nSuccess, mvsdk_text _kEventData),                                  \
      (_kEventID, _nSuccess, _kEventData))

// The C type of each callback: `mvsdk_<entry>_fn`.
#define HBR_MVSDK_CALLBACK_TYPE(reg, entry, op, event, params, args) \
    using mvsdk_##entry##_fn = void(*) params;
HBR_MVSDK_CALLBACKS(HBR_MVSDK_CALLBACK_TYPE)
#undef HBR_MVSDK_CALLBACK_TYPE
