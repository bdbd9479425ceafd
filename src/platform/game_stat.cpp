/*
 * Gives the scripts one static call per vendor feature and passes it on to the process's single
 * vendor object. V() fetches that object through HbrGlobal::GetVendor, which builds it on first
 * use from the configured name, so a bad name shows up as an exception from whichever forwarding
 * call comes first. Two pieces of state live beside it in process state: the Lua server flag and
 * the scene kept for a restart. A restart takes two steps in order: RestartGame stores the scene
 * and loads "GameOver", then OnUnloadResDone loads the stored scene. OpenWebView2 goes to SysUtil
 * instead of the vendor.
 */
#include "platform/game_stat.h"

#include <memory>
#include <stdexcept>

#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "platform/sys_util.h"
#include "platform/vendor_marvolt.h"
#include "services/global/hbr_global.h"
#include "services/scene/restart_state.h"

namespace hbr {
namespace {

// Owns the vendor for the process. An empty pointer means that none has been built yet, which is
// the test GetVendor makes.
struct VendorState {
    std::unique_ptr<Vendor::IVendor> vendor;
};

// Kept in process state rather than in a GameStat object, because the setters are static and the
// kept scene must outlive the scene change between RestartGame and OnUnloadResDone.
struct GameStatState {
    bool LaunchedLuaSrv = false;
    Text startLevel;
};

GameStatState& Flags() {
    return kiln::ProcessState<GameStatState>::Get();
}

// Shorthand for the forwarding methods below. It may build the vendor, so it can throw as
// GetVendor does.
Vendor::IVendor& V() {
    return HbrGlobal::GetVendor();
}

}  // namespace

Vendor::IVendor& HbrGlobal::GetVendor() {
    VendorState& state = kiln::ProcessState<VendorState>::Get();
    // The configured name is read only while no vendor exists. Changing HbrGlobal's name after the
    // first successful call therefore has no effect here, while after a throw the next call reads
    // the name again.
    if (!state.vendor) {
        const std::string& name = HbrGlobal::State().Vendor;
        if (name == "marvolt")
            state.vendor = std::make_unique<Vendor::VendorMarvolt>();
        else if (name == "inhouse")
            state.vendor = std::make_unique<Vendor::VendorInhouse>();
        else
            throw std::invalid_argument("Vendor not valid");
    }
    // The caller gets a reference and owns nothing; the process state keeps the object.
    return *state.vendor;
}

// The flag is held by RestartState, not by GameStatState, so code that asks RestartState directly
// sees the same value.
bool GameStat::RestartFlag() {
    return RestartState::Get().RestartFlag;
}
void GameStat::SetRestartFlag(bool value) {
    RestartState::Get().RestartFlag = value;
}
bool GameStat::LaunchedLuaSrv() {
    return Flags().LaunchedLuaSrv;
}
void GameStat::SetLaunchedLuaSrv(bool value) {
    Flags().LaunchedLuaSrv = value;
}

// The scene name must be stored before the load, since OnUnloadResDone reads it from there later.
// A second call before that point replaces the first name.
void GameStat::RestartGame(const Text& _startLevel) {
    Flags().startLevel = _startLevel;
    kiln::Scenes::LoadScene("GameOver");
}

// The kept name is not cleared after use, so another call without a new RestartGame loads the same
// scene again.
void GameStat::OnUnloadResDone() {
    const Text& level = Flags().startLevel;
    // Text is optional: this tests for an absent name, not an empty one. An empty string passes
    // and goes to LoadScene.
    if (!level) throw std::logic_error("GameStat: no scene to load; RestartGame was not called");
    kiln::Scenes::LoadScene(*level);
}

void GameStat::DoAutoLogin() {
    V().autoLogin();
}
void GameStat::CallWebView(const Text& t, std::int32_t f, std::int32_t tf, const Text& a, const Text& c) {
    V().callWebView(t, f, tf, a, c);
}
void GameStat::ClearLocalPushMsg() {
    V().clearLocalPushMsg();
}
// Makes the same vendor call as ClearLocalPushMsg, so a change to one of them usually belongs in
// both.
void GameStat::LocalPushClearAll() {
    V().clearLocalPushMsg();
}
void GameStat::LocalPushClear(std::int32_t id) {
    V().clearLocalPushMsgById(id);
}
void GameStat::CustomerIm() {
    V().customerIm();
}
void GameStat::CustomerService() {
    V().customerSerivce();
}
void GameStat::OnDisablePush() {
    V().disablePush();
}
void GameStat::GameStart(const Text& a, const Text& c, const Text& s, const Text& n, const Text& o) {
    V().doGameStart(a, c, s, n, o);
}
// Returns nothing to the caller, despite the name; the call only hands the request to the vendor.
void GameStat::DoGetImagePath(std::int32_t type, std::int32_t from) {
    V().doGetImagePath(type, from);
}
void GameStat::DoInvestigation() {
    V().doInvestigation();
}
void GameStat::DoOpenRequestReview() {
    V().doOpenRequestReview();
}
void GameStat::DoPay(const Text& n, std::int32_t c, const Text& id, const Text& r, double p, const Text& cp,
                     const Text& d) {
    V().doPay(n, c, id, r, p, cp, d);
}
void GameStat::DoPromotingPay(const Text& n, std::int32_t c, const Text& id, const Text& r, double p,
                              const Text& cp, const Text& d) {
    V().doPromotingPay(n, c, id, r, p, cp, d);
}
void GameStat::DoShare(const Text& data) {
    V().doShare(data);
}
void GameStat::DoStartQRLogin() {
    V().doStartQRLogin();
}
void GameStat::DoStartRecord() {
    V().doStartRecord();
}
void GameStat::DoStopRecord() {
    V().doStopRecord();
}
void GameStat::OnEnablePush() {
    V().enablePush();
}
void GameStat::Exit() {
    V().exit();
}
void GameStat::FirstView() {
    V().firstView();
}
void GameStat::FirstViewLogined() {
    V().firstViewLogined();
}
void GameStat::FirstViewPatched() {
    V().firstViewPatched();
}
// The value is asked of the vendor on each call; nothing is cached on this side.
std::int32_t GameStat::GetBattery() {
    return V().getBattery();
}
Text GameStat::GetDeviceId() {
    return V().getDeviceId();
}
std::int32_t GameStat::GetNetworkType() {
    return V().getNetworkType();
}
// No list comes back from this call, so a caller can't use it as a getter.
void GameStat::GetProductsList() {
    V().getProductsList();
}
void GameStat::HideLoadingProgress() {
    V().hideLoadingProgressMsg();
}
void GameStat::IapOrderFinish(const Text& i, const Text& p) {
    V().iapOrderFinish(i, p);
}
void GameStat::IapOrderRetry() {
    V().iapOrderRetry();
}
// The vendor's answer is passed back, unlike in IapOrderFinish and IapOrderRetry, which report
// nothing.
bool GameStat::IapOrderStart(const Text& i, const Text& p, std::int32_t s) {
    return V().iapOrderStart(i, p, s);
}
bool GameStat::IsFloatingBallShow() {
    return V().isFloatingBallShow();
}
bool GameStat::IsPushEnable() {
    return V().isPushEnable();
}
void GameStat::OpenVendorLogin() {
    V().login();
}
void GameStat::VendorLogout() {
    V().logout();
}
void GameStat::OpenStoreComment(bool inApp) {
    V().openStoreComment(inApp);
}
void GameStat::OpenUserCenter() {
    V().openUserCenter();
}
void GameStat::OpenWebView(const Text& url) {
    V().openWebView(url);
}

// Does not touch the vendor, so it works without a valid vendor name but needs a live SysUtil.
void GameStat::OpenWebView2(const Text& url) {
    PlatformUtil::SysUtil* util = PlatformUtil::SysUtil::Instance();
    if (!util) throw std::runtime_error("[GameStat] no SysUtil instance");
    // An absent address becomes an empty string here, whereas OpenWebView passes the absent value
    // on to the vendor.
    util->openWebView(url.value_or(std::string()));
}
void GameStat::OnShowPayRuleView() {
    V().payRuleView();
}
void GameStat::PlayVideo(const Text& f, std::int32_t s, bool l) {
    V().playVideo(f, s, l, std::string());
}
// The rectangle goes through unchecked, as x, y, width and height in that order, and the last
// argument is fixed to empty text as in PlayVideo.
void GameStat::playVideoRect(const Text& f, std::int32_t s, bool l, std::int32_t x, std::int32_t y,
                             std::int32_t w, std::int32_t h) {
    V().playVideoRect(f, s, l, x, y, w, h, std::string());
}
void GameStat::LogGameEvent(const Text& tag, const Text& json) {
    V().gameEventLog(tag, json);
}
void GameStat::RegLocalPushMsg(std::int32_t id, const Text& t, const Text& c, const Text& d, const Text& h,
                               const Text& m, bool daily) {
    V().regLocalPushMsg(id, t, c, d, h, m, daily);
}
// Takes the time as one text, where RegLocalPushMsg takes date, hour and minute as three.
void GameStat::RegLocalPushMsgByTimeStamp(std::int32_t id, const Text& t, const Text& c, const Text& s,
                                          bool daily) {
    V().regLocalPushMsgByTimeStamp(id, t, c, s, daily);
}
void GameStat::SavePictureToGallery(const Text& path) {
    V().savePictureToGallery(path);
}
void GameStat::SetExtData(const Text& d, const Text& t) {
    V().setExtData(d, t);
}
void GameStat::SetLoadingProgressMsg(const Text& m) {
    V().setLoadingProgressMsg(m);
}
void GameStat::SetNetworkStateListener(bool e) {
    V().setNetworkStateListener(e);
}
void GameStat::SetSubmittal(std::int32_t s) {
    V().setSubmittal(s);
}
void GameStat::OnShowAgeView(const Text& c, const Text& p, const Text& l) {
    V().showAgeView(c, p, l);
}
void GameStat::OnShowAgreeView() {
    V().showAgreeView();
}
void GameStat::ShowFloatingBall(std::int32_t v, std::int32_t p) {
    V().showFloatBall(v, p);
}
void GameStat::ShowLoadingProgress(const Text& m) {
    V().showLoadingProgress(m);
}
void GameStat::StopVideo() {
    V().stopVideo();
}
// Reaches the vendor's submitExtendData with the type first. SetExtData is a different vendor call
// and takes the data first, so the two are easy to mix up.
void GameStat::SubmitVendorData(const Text& t, const Text& d) {
    V().submitExtendData(t, d);
}
void GameStat::WebOrderFinish(const Text& i, const Text& p) {
    V().webPayOrderFinish(i, p);
}
void GameStat::WebOrderRetry() {
    V().webPayOrderRetry();
}
void GameStat::WebOrderStart(const Text& n, const Text& id, const Text& p) {
    V().webPayOrderStart(n, id, p);
}

}  // namespace hbr
