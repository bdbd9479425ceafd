/*
 * Draws a scrolling window from one table of rows, whose buttons mostly call the SDK through
 * MVSDKCall. OnGUI fits the window to the screen, and Body draws the message line and then the
 * rows: a text row edits a string member in place, and a button row runs a function that can read
 * those strings. An answer known at once goes to the message line through Say, while a callback's
 * report waits in a second slot until Update moves it over. Both slots sit in one locked Message
 * outside the window, so the static label methods need no window object.
 */
#include "platform/sdk_sample/mvsdk_api_example.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "kiln/core/application.h"
#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/render/graphics.h"
#include "kiln/render/texture.h"
#include "platform/mvsdk_call.h"
#include "platform/sdk_sample/mvsdk_example_callback.h"

namespace hbr {
namespace {

using M = MVSDKCall;
using W = MVSDKAPIExample;

// The lock covers both strings, since the window's thread and the SDK's threads use them. text is
// what Body draws; reported holds a value only between a callback's report and the next Update.
struct Message {
    std::mutex lock;
    std::string text = "message";
    /// What a callback reported since the last frame: callbacks come on the SDK's threads, often
    /// before the press that caused them has written its own answer, which would then hide theirs.
    std::optional<std::string> reported;
};

// The reference comes back unlocked, so each caller takes the lock before it touches a string.
Message& Label() {
    return kiln::ProcessState<Message>::Get();
}

// Writes the line at once instead of waiting for Update. A report that is already waiting still
// replaces this text at the next Update.
void Say(const std::string& text) {
    W::SetLabelMsg(text);
}

std::string YesNo(bool value) {
    return value ? "true" : "false";
}

// A Text that tests false is written out as "(none)", so the line does not end right after its
// prefix.
std::string TextOr(const Text& text) {
    return text ? *text : "(none)";
}

/// A number typed into a field; 0 for anything else.
std::int32_t Number(const std::string& text) {
    std::int32_t value = 0;
    // from_chars skips no leading spaces and takes no plus sign, and the end check refuses
    // trailing characters. So "12" gives 12 and "-3" gives -3, while "12a", " 12", "+5" and an
    // empty field give 0. A number too large for 32 bits, such as "3000000000", reports an error
    // and gives 0 as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

/// A small picture for the uploads: a red and white check.
std::vector<std::uint8_t> SamplePicture() {
    kiln::Texture2D picture(8, 8);
    // Neighbours differ in the parity of x + y: pixel (0,0) has sum 0 and is white, pixel (1,0)
    // has sum 1 and is red.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.SetPixel(x, y, (x + y) % 2 ? kiln::Color{1, 0, 0, 1} : kiln::Color{1, 1, 1, 1});
    const std::string png = picture.EncodeToPNG();
    // The encoder hands its bytes over in a std::string. Copying by range keeps zero bytes, which
    // PNG data contains and a copy by C string would stop at.
    return {png.begin(), png.end()};
}

// The buttons, family by family as the SDK lists its entry points. Each is a plain function of the
// window, so the table below is all the window's behaviour.
const W::Row kRows[] = {
    // language and device
    {"Get Device ID", [](W&) { Say("Device ID: " + TextOr(M::API_GetDeviceID())); }},
    {"Get Channel", [](W&) { Say("Channel: " + TextOr(M::API_GetChannel())); }},
    {"Language Code", nullptr, &W::kLangCode},
    {"Set Language", [](W& w) { M::API_SetLanguage(w.kLangCode); }},
    {"Get Device Lang", [](W&) { Say("Device Lang: " + TextOr(M::API_GetDeviceLang(0))); }},
    {"Translation", nullptr, &W::kTranslate},
    {"Language Translate", [](W& w) { M::API_LanguageTranslate(w.kTranslate, w.kLangCode); }},
    {"Set Submittal", [](W&) { M::API_SetSubmittal(1); }},
    // login
    {"Game Start",
     [](W&) { M::API_GameStart("10001", "20001", "1", "Tester", ObjGameStartJsonOthers{}.ToJson()); }},
    {"Login", [](W&) { M::API_Login(); }},
    {"Auto Login Mode", nullptr, &W::kAutoLoginMode},
    {"Auto Login", [](W& w) { M::API_AutoLogin(Number(w.kAutoLoginMode)); }},
    {"Logout", [](W&) { M::API_Logout(); }},
    {"Get Login State", [](W&) { Say("Login State: " + std::to_string(M::API_GetLoginState())); }},
    {"DMM Login", [](W&) { M::API_DMM_Login(); }},
    // publisher views
    {"First View", [](W&) { M::API_FirstView(); }},
    {"First View Patched", [](W&) { M::API_FirstViewPatched(); }},
    {"First View Logined", [](W&) { M::API_FirstViewLogined(); }},
    {"Pay Rule View", [](W&) { M::API_PayRuleView(); }},
    {"Show Agree View", [](W&) { M::API_ShowAgreeView(); }},
    {"Age Check Channel", nullptr, &W::kAgeCheckChannel},
    {"Show Age View", [](W& w) { M::API_ShowAgeView(w.kAgeCheckChannel, w.kIAPItems, "10", "payload"); }},
    {"Show Floating Ball", [](W&) { M::API_ShowFloatingBall(1, 0); }},
    {"Hide Floating Ball", [](W&) { M::API_ShowFloatingBall(0, 0); }},
    {"Is Floating Ball Show", [](W&) { Say("Floating Ball Show: " + YesNo(M::API_IsFloatingBallShow())); }},
    {"Show AI Help", [](W&) { M::API_ShowAIHelp(); }},
    {"URL", nullptr, &W::kUrl},
    {"Open Web View", [](W& w) { M::API_OpenWebView(w.kUrl); }},
    {"Open Web View Target", [](W&) { M::API_OpenWebViewTarget("notice", ""); }},
    {"Open Store Comment", [](W&) { M::API_OpenStoreComment(true); }},
    // in-app purchase and other stores
    {"Get Store List", [](W&) { Say("Store List: " + TextOr(M::API_IAP_GetStoreList())); }},
    {"Purchase Items", nullptr, &W::kIAPItems},
    {"IAP Order Start",
     [](W& w) { Say("IAP Order Start: " + YesNo(M::API_IAP_OrderStart(w.kIAPItems, "payload", 0))); }},
    {"IAP Order Finish", [](W& w) { M::API_IAP_OrderFinish(w.kIAPItems, "payload"); }},
    {"IAP Order Retry", [](W&) { M::API_IAP_OrderRetry(); }},
    {"FridayStore Order Start",
     [](W& w) {
         // The SDK call runs while the text is being built. If it throws, Say is not reached, and
         // Press writes its error line instead.
         Say("FridayStore Order Start: " +
             YesNo(M::API_FridayStore_OrderStart("Sample", 30, w.kIAPItems, "payload")));
     }},
    {"FridayStore Order Finish", [](W& w) { M::API_FridayStore_OrderFinish(w.kIAPItems, "payload"); }},
    {"FridayStore Order Retry", [](W&) { M::API_FridayStore_OrderRetry(); }},
    {"Web Pay Item", nullptr, &W::kWebPayItem},
    {"Web Order Start",
     [](W& w) {
         Say("Web Order Start: " + YesNo(M::API_WebPay_OrderStart("Sample", w.kWebPayItem, "payload")));
     }},
    {"Web Order Finish", [](W& w) { M::API_WebPay_OrderFinish(w.kWebPayItem, "payload"); }},
    {"Web Order Retry", [](W&) { M::API_WebPay_OrderRetry(); }},
    {"Web Order Verify", [](W&) { M::API_WebPay_OrderVerify(); }},
    // local push
    {"Local Push Add", [](W&) { M::API_LocalPushAdd(1, "Sample", "A daily push", "", "12", "00", true); }},
    {"Local Push Add By TimeStamp",
     [](W&) { M::API_LocalPushAddByTimeStamp(2, "Sample", "A push", "1900000000", false); }},
    {"Local Push Clear", [](W&) { M::API_LocalPushClear(1); }},
    {"Local Push Clear All", [](W&) { M::API_LocalPushClearAll(); }},
    {"Enable Push", [](W&) { M::API_EnablePush(); }},
    {"Disable Push", [](W&) { M::API_DisablePush(); }},
    {"Is Push Enable", [](W&) { Say("Push Enable: " + YesNo(M::API_IsPushEnable())); }},
    // social networks
    {"FB Invite", [](W&) { M::API_FBInvite("Sample", "Come and play"); }},
    {"Share", nullptr, &W::kShare},
    {"FB Share", [](W& w) { M::API_FBShare(0, "", w.kShare, "Sample", "A shared link"); }},
    {"FB Is Logined", [](W&) { Say("FB Logined: " + YesNo(M::API_fbIsLogined())); }},
    {"FB Logout", [](W&) { M::API_fbLogout(); }},
    {"Twitter Share", [](W& w) { M::API_TwitterShare(0, "Sample", w.kShare, ""); }},
    {"Line Share", [](W&) { M::API_LineShare(0, "Sample", ""); }},
    // loading overlay
    {"Show Loading Progress", [](W&) { M::API_ShowLoadingProgress("Loading"); }},
    {"Set Loading Progress Msg", [](W&) { M::API_SetLoadingProgressMsg("Still loading"); }},
    {"Hide Loading Progress", [](W&) { M::API_HideLoadingProgress(); }},
    // device state
    {"Get Network Type", [](W&) { Say("Network Type: " + std::to_string(M::API_GetNetworkType())); }},
    {"Network State Listener",
     [](W& w) {
         // The flag holds the value the next press will send, not the current state. It starts as
         // true, so the first press sends true and the second sends false.
         M::API_SetNetworkStateListener(w.bNetListenEnable);
         Say("Network State Listener: " + YesNo(w.bNetListenEnable));
         // Flipped last, so that the message shows the value just sent. If the SDK call throws,
         // this line is skipped and the next press sends the same value again.
         w.bNetListenEnable = !w.bNetListenEnable;
     }},
    {"Battery State Listener",
     [](W& w) {
         // Works like the network listener's row but with a flag of its own, so the two listeners
         // switch independently.
         M::API_SetBatteryStateListener(w.bBatteryListenEnable);
         Say("Battery State Listener: " + YesNo(w.bBatteryListenEnable));
         w.bBatteryListenEnable = !w.bBatteryListenEnable;
     }},
    // video and advertising
    {"Play Video", [](W&) { M::API_PlayVideo("sample.mp4", 1, false, ""); }},
    {"Play Video Rect", [](W&) { M::API_PlayVideoRect("sample.mp4", 1, false, 0, 0, 640, 360, ""); }},
    {"Stop Video", [](W&) { M::API_StopVideo(); }},
    {"Show Reward Ad", [](W&) { M::API_ShowRewardAd("reward"); }},
    {"Show Banner Ad", [](W&) { M::API_ShowBannerAd("banner"); }},
    {"Show Interstitial Ad", [](W&) { M::API_ShowInterstitialAd("interstitial"); }},
    // cloud storage, permissions and album
    {"Storage Upload", [](W&) { M::API_Storage_UploadData(SamplePicture(), "sample.png"); }},
    {"Storage Download", [](W&) { M::API_Storage_DownloadData("sample.png"); }},
    {"Storage Delete", [](W&) { M::API_Storage_Delete("sample.png"); }},
    {"Permission Startup", [](W&) { M::API_PermissionStartup(); }},
    {"Permission Request", [](W&) { M::API_PermissionRequest("android.permission.CAMERA"); }},
    {"Save Picture To Album", [](W&) { M::API_SavePictureToAlbum(SamplePicture()); }},
    // analytics
    {"Event Log", [](W&) { M::API_EventLog(1, "{}", ""); }},
    {"Event Log S", [](W&) { M::API_EventLogS("sample", "{}", ""); }},
    {"Tap To Start", [](W&) { M::API_EventLog_TapToStart(); }},
    {"Show Announce", [](W&) { M::API_EventLog_ShowAnnounce(); }},
    {"Show Server List", [](W&) { M::API_EventLog_ShowServerList(); }},
    {"Select Server", [](W&) { M::API_EventLog_SelectServer(); }},
    {"Get Character List", [](W&) { M::API_EventLog_GetCharacterList(); }},
    {"Click Create Character", [](W&) { M::API_EventLog_ClickCreateCharacter(); }},
    {"Enter Main Scene", [](W&) { M::API_EventLog_EnterMainScene(); }},
    {"Click Enter World", [](W&) { M::API_EventLog_ClickEnterWorld("1"); }},
    {"Create Character Succeed", [](W&) { M::API_EventLog_CreateCharacterSucceed("1", "1"); }},
    {"Tutorial Begin", [](W&) { M::API_EventLog_mvTutorial_begin("1"); }},
    {"Tutorial Complete", [](W&) { M::API_EventLog_mvTutorial_complete("1"); }},
    {"Level Up", [](W&) { M::API_EventLog_levelup(10); }},
    {"Spent Credits", [](W&) { M::API_EventLog_SpentCredits(100, "shop", "item01"); }},
    {"Purchase Show List", [](W&) { M::API_EventLog_purchase_showlist("shop"); }},
    {"Purchase Checkout", [](W& w) { M::API_EventLog_purchase_checkout(0.99f, w.kIAPItems, "USD"); }},
    {"Purchase Complete", [](W& w) { M::API_EventLog_purchase_complete(0.99f, w.kIAPItems, "USD"); }},
    {"Patch Start", [](W&) { M::API_EventLog_patch_start("full"); }},
    {"Patch Error", [](W&) { M::API_EventLog_patch_error("full", "a.j", "checksum"); }},
    {"Patch End", [](W&) { M::API_EventLog_patch_end("full", "1", "1024"); }},
    // voice chat service
    {"GVoice Init", [](W&) { M::API_GVoice_Init("10001", "sample-app", "sample-key", ""); }},
    {"GVoice Set Mode", [](W& w) { M::API_GVoice_SetMode(w.nGVoiceMode == 0 ? 1 : 0); }},
    {"GVoice Start Record", [](W&) { M::API_GVoice_StartRecord(); }},
    {"GVoice Cancel Record", [](W&) { M::API_GVoice_CancelRecord(); }},
    {"GVoice Finish Record", [](W&) { M::API_GVoice_FinishRecord(); }},
    {"GVoice Start Play", [](W& w) { M::API_GVoice_StartPlay(w.kFileID); }},
    {"GVoice Stop Play", [](W&) { M::API_GVoice_StopPlay(); }},
    {"GVoice Speech To Text", [](W&) { M::API_GVoice_SpeechToText(0); }},
    {"GVoice Open Mic", [](W&) { M::API_GVoice_OpenMic(); }},
    {"GVoice Close Mic", [](W&) { M::API_GVoice_CloseMic(); }},
    {"GVoice Open Speaker", [](W&) { M::API_GVoice_OpenSpeaker(); }},
    {"GVoice Close Speaker", [](W&) { M::API_GVoice_CloseSpeaker(); }},
    {"GVoice Join Team Room", [](W& w) { M::API_GVoice_JoinTeamRoom(w.kRoomName); }},
    {"GVoice Join National Room", [](W& w) { M::API_GVoice_JoinNationalRoom(w.kRoomName, 1); }},
    {"GVoice Quit Room", [](W& w) { M::API_GVoice_QuitRoom(w.kRoomName); }},
    {"GVoice Forbid Member", [](W& w) { M::API_GVoice_ForbidMember(w.nRoomMemberID, true); }},
    {"GVoice Get Mic Level", [](W&) { Say("Mic Level: " + std::to_string(M::API_GVoice_GetMicLevel())); }},
    // crash reporting
    {"Crash Test", [](W&) { M::API_CrashTest(); }},
    {"Exit Example", [](W&) { kiln::Engine::Quit(); }},
};

}  // namespace

// ordered_json keeps the keys in the order they are added here, where the plain json type would
// sort them by name. Every value is a string, so the level is written as "10" in quotes and not as
// a number.
std::string ObjGameStartJsonOthers::ToJson() const {
    nlohmann::ordered_json json;
    json["RoleName"] = RoleName;
    json["RoleLevel"] = RoleLevel;
    json["Balance"] = Balance;
    json["PartyName"] = PartyName;
    json["VipLevel"] = VipLevel;
    json["PushInfo"] = PushInfo;
    json["RoleCreateTime"] = RoleCreateTime;
    // dump throws when a string is not valid UTF-8. For the Game Start row such an exception ends
    // in Press, before the SDK is called.
    return json.dump();
}

// Returns a copy made under the lock, so the caller can draw it while an SDK thread writes a new
// report.
std::string MVSDKAPIExample::LabelMsg() {
    Message& message = Label();
    std::lock_guard guard(message.lock);
    return message.text;
}

void MVSDKAPIExample::SetLabelMsg(std::string text) {
    Message& message = Label();
    std::lock_guard guard(message.lock);
    message.text = std::move(text);
}

void MVSDKAPIExample::ReportLabelMsg(std::string text) {
    Message& message = Label();
    std::lock_guard guard(message.lock);
    // There is one slot, not a queue: a second report before the next Update replaces the first.
    message.reported = std::move(text);
}

// The span views a table with static lifetime, so it and its rows stay valid for the whole run. A
// caller can hand a row to Press without the window being drawn.
std::span<const MVSDKAPIExample::Row> MVSDKAPIExample::Rows() {
    return kRows;
}

void MVSDKAPIExample::Start() {
    kiln::debug::Log(std::string(TAG) + "Start", this);
    // Sized for a phone: half the display density (dpi / 160), with an unknown density taken as 2 and
    // small ones held at a half so that the text stays readable.
    const float dpi = kiln::Screen::dpi();
    // A density of 480 gives 480 / 160 / 2 = 1.5. A density of 96 gives 0.3 and is raised to 0.5,
    // and 0 gives 1.
    const float scale = std::max(dpi > 0 ? dpi / 160.0f / 2.0f : 1.0f, 0.5f);
    // The sizes are scaled in place, so this must run once per window; a second pass would
    // multiply already scaled values.
    scrollBarWidth *= scale;
    buttonHeight *= scale;
    // Font sizes are whole numbers and the cast drops the fraction: at scale 1.5 the button font
    // goes from 27 to 40, not 40.5.
    buttonFontSize = static_cast<int>(static_cast<float>(buttonFontSize) * scale);
    msgFontSize = static_cast<int>(static_cast<float>(msgFontSize) * scale);
    textFieldHeight *= scale;
    // The styles hold their own copies of the font sizes, so they are filled only after the
    // scaling above. A later change to buttonFontSize or msgFontSize would not reach them.
    buttonStyle.fontSize = buttonFontSize;
    fieldStyle.fontSize = buttonFontSize;
    msgStyle.fontSize = msgFontSize;
    msgStyle.textColor = {1, 1, 1, 1};
    msgStyle.wordWrap = true;
    // Comes last, when the sizes and styles are ready. Until this line callBack is null, which
    // Update allows for.
    callBack = MVSDKCallBackBase::Create<MVSDKExampleCallBack>();
}

void MVSDKAPIExample::Update() {
    // Must come before the lock below is taken: a change that fails in Deliver reports its error
    // through ReportLabelMsg, which takes the same non-recursive mutex. Running first also lets
    // that error reach the message line in this same Update.
    if (callBack) callBack->Deliver(*this);
    Message& message = Label();
    std::lock_guard guard(message.lock);
    if (message.reported) {
        message.text = std::move(*message.reported);
        // Moving the string out leaves the optional holding a moved-from value. Without the reset,
        // the next Update would copy that leftover over the message line.
        message.reported.reset();
    }
}

void MVSDKAPIExample::OnGUI() {
    const auto width = static_cast<float>(kiln::Graphics::ScreenWidth());
    const auto height = static_cast<float>(kiln::Graphics::ScreenHeight());
    // The screen less 40 pixels on the right and at the bottom, never outside it.
    windowRect.x = std::clamp(windowRect.x, 0.0f, std::max(width - 40, 0.0f));
    // The inner max keeps the upper bound at 0 or more. On a screen under 40 pixels high the bound
    // would otherwise be negative, and std::clamp is undefined when its upper bound lies below its
    // lower one.
    windowRect.y = std::clamp(windowRect.y, 0.0f, std::max(height - 40, 0.0f));
    // The size follows from the position, so x and y have to be clamped first. On a 1920 by 1080
    // screen with the window at (15, 15) this gives 1865 by 1025, which replaces the size the
    // rectangle started with.
    windowRect.width = std::max(width - 40 - windowRect.x, 0.0f);
    windowRect.height = std::max(height - 40 - windowRect.y, 0.0f);
    // The rectangle that comes back is kept as the start for the next OnGUI, which clamps it again
    // before using it.
    windowRect = kiln::GUI::Window(
        0, windowRect, [this](int) { Body(); }, "MVSDK API Sample");
}

void MVSDKAPIExample::Body() {
    scrollPosition = kiln::GUILayout::BeginScrollView(scrollPosition, scrollBarWidth);
    // Drawn before the buttons, so an answer written by a press further down shows when Body next
    // runs.
    kiln::GUILayout::Label(LabelMsg(), &msgStyle);
    for (const Row& row : kRows) {
        // The member pointer decides what a row is: when it is set, the row is an editable text
        // and its press function is not looked at.
        if (row.field) {
            kiln::GUILayout::Label(row.label, &fieldStyle);
            // The member pointer picks the string inside this window and the field edits it
            // directly, so a later press reads the new text with no step to commit it.
            kiln::GUILayout::TextField(this->*row.field, &fieldStyle, textFieldHeight);
        } else if (kiln::GUILayout::Button(row.label, &buttonStyle, buttonHeight)) {
            Press(row);
        }
    }
    // Has to pair with BeginScrollView in every pass. Press runs inside the loop and catches
    // standard exceptions, so a failing SDK call does not skip this line.
    kiln::GUILayout::EndScrollView();
}

void MVSDKAPIExample::Press(const Row& row) {
    // Press is public and Rows also hands out the text rows, whose function is null; for those,
    // nothing happens.
    if (!row.press) return;
    try {
        row.press(*this);
    } catch (const std::exception& error) {
        // This replaces the message line at once, yet a callback's report from the same press can
        // still cover it at the next Update. The log entry below keeps the error in that case.
        Say(std::string("Error: ") + error.what());
        kiln::debug::Exception(error, this);
    }
}

}  // namespace hbr
