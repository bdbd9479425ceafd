/*
 * Turns SDK callbacks into log lines, message-line reports and delayed changes to the sample
 * window. A callback first shows its text through Show, which touches no state of the handler. The
 * storage and voice callbacks may then queue a function through Post, and the window's Update runs
 * the queue through Deliver. Only the pending list is shared between threads and guarded by the
 * lock; the functions run after the lock is released.
 */
#include "platform/sdk_sample/mvsdk_example_callback.h"

#include <charconv>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "platform/mvsdk_call.h"
#include "platform/sdk_sample/mvsdk_api_example.h"

namespace hbr {
namespace {

// A string_view must not be built from a null pointer, so null becomes an empty view. The view
// only borrows the characters: text needed after the callback returns has to be copied.
std::string_view Shown(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

/// A number the SDK sends as text; 0 for anything else.
std::int32_t NumberIn(const char* text) {
    const std::string_view digits = Shown(text);
    std::int32_t value = 0;
    // The whole text must be a number: "1024" gives 1024 and "7,ok" gives 0. Null arrives as an
    // empty range, which from_chars refuses, so it gives 0 too. A caller cannot tell a sent 0 from
    // an unreadable text.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

/// The picture on the sample's sprite object; none clears it.
void ShowPicture(const std::vector<std::uint8_t>* png) {
    kiln::Sceno* object = kiln::Sceno::Find(MVSDKExampleCallBack::SPRITE_OBJECT);
    auto* renderer = object ? object->GetComponent<kiln::SpriteRenderer>() : nullptr;
    // A missing object and an object without a sprite renderer both end here, with a warning and
    // nothing changed.
    if (!renderer) {
        kiln::debug::Warning(std::string("no sprite renderer on ") + MVSDKExampleCallBack::SPRITE_OBJECT);
        return;
    }
    if (!png) {
        renderer->SetSprite(nullptr);
        return;
    }
    // Callers reach this through a posted change, so a standard exception thrown while decoding
    // ends in Deliver's catch and becomes an error line.
    kiln::Ref<kiln::Texture2D> texture = kiln::Texture2D::Decode(
        std::string_view(reinterpret_cast<const char*>(png->data()), png->size()), "the downloaded data");
    // The sprite covers the whole texture: the 8 by 8 sample picture gives the rectangle 0, 0, 8,
    // 8.
    const kiln::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    renderer->SetSprite(kiln::Sprite::Create(texture.Raw(), whole, {0.5f, 0.5f}).Raw());
}

}  // namespace

// When several callbacks arrive within one frame, the log gets each of them, but the message line
// shows only the last.
void MVSDKExampleCallBack::Show(const std::string& text) {
    kiln::debug::Log(std::string(MVSDKAPIExample::TAG) + text);
    MVSDKAPIExample::ReportLabelMsg(text);
}

// The change runs later and on another thread, so it must own what it captures and not hold
// pointers the SDK passed in.
void MVSDKExampleCallBack::Post(Change change) {
    std::lock_guard guard(lock);
    pending.push_back(std::move(change));
}

void MVSDKExampleCallBack::Deliver(MVSDKAPIExample& window) {
    // Usually empty already. If a change threw something other than a std::exception, the clear at
    // the end was skipped; without this one, the swap would move those old changes into pending
    // and they would run again.
    delivering.clear();
    {
        std::lock_guard guard(lock);
        if (pending.empty()) return;
        // Swapping keeps the lock short and reuses both buffers. The changes then run unlocked, so
        // a change posted meanwhile neither blocks nor joins this round; it waits for the next
        // Deliver.
        delivering.swap(pending);
    }
    for (Change& change : delivering) {
        // The try stands inside the loop, so one failing change does not drop the ones queued
        // behind it.
        try {
            change(window);
        } catch (const std::exception& error) {
            Show(std::string("Error: ") + error.what());
        }
    }
    // Releases what the changes captured, such as a downloaded picture, in this frame, while the
    // vector keeps its capacity.
    delivering.clear();
}

void MVSDKExampleCallBack::Constructed() {
    kiln::debug::Log("Init MVSDKExampleCallBack");
}

// The second text is left unnamed on purpose of the rule that no login token is shown: it reaches
// neither the log nor the message line.
void MVSDKExampleCallBack::CSGetLoginData(mvsdk_text _kLoginID, mvsdk_text) {
    Show(fmt::format("Login ID: {}", Shown(_kLoginID)));
}
void MVSDKExampleCallBack::CSIAPPurchaseSuccess(mvsdk_text, mvsdk_text _kPayload) {
    Show(fmt::format("Purchase Success, Payload: {}", Shown(_kPayload)));
}
// The first text stays unnamed and unprinted; of the receipt, only the length is shown.
void MVSDKExampleCallBack::CSIAPPurchaseSuccessiOS(mvsdk_text, mvsdk_text _kPayload, mvsdk_text _kTransID,
                                                   mvsdk_int _nReceiptLen) {
    Show(fmt::format("Purchase Success, Payload: {} TransID: {} Receipt Length: {}", Shown(_kPayload),
                     Shown(_kTransID), _nReceiptLen));
}
void MVSDKExampleCallBack::CSIAPPurchaseFail(mvsdk_text _kMsg) {
    Show(fmt::format("Purchase Fail: {}", Shown(_kMsg)));
}
void MVSDKExampleCallBack::CSIAPConsumeSuccess(mvsdk_text _kPayload) {
    Show(fmt::format("Consume Success, Payload: {}", Shown(_kPayload)));
}
void MVSDKExampleCallBack::CSIAPConsumeFail(mvsdk_text _kMsg) {
    Show(fmt::format("Consume Fail: {}", Shown(_kMsg)));
}
void MVSDKExampleCallBack::CSNotifyPause() {
    Show("Notify Pause");
}
void MVSDKExampleCallBack::CSNotifyResume() {
    Show("Notify Resume");
}
void MVSDKExampleCallBack::CSGetFBLogined() {
    Show("FB Logined");
}
void MVSDKExampleCallBack::CSGetFBLogout() {
    Show("FB Logout");
}
void MVSDKExampleCallBack::CSGetFBInviteData(mvsdk_text _kFBIDList) {
    Show(fmt::format("FB Invite: {}", Shown(_kFBIDList)));
}
void MVSDKExampleCallBack::CSFirstViewFinish(mvsdk_text _kGroup, mvsdk_int _nCloseCmd) {
    Show(fmt::format("First View Finish: {} Close Command: {}", Shown(_kGroup), _nCloseCmd));
}
void MVSDKExampleCallBack::CSFloatBallHideCB() {
    Show("Floating Ball Hidden");
}
void MVSDKExampleCallBack::CSAgreeViewOK() {
    Show("Agree View OK");
}
void MVSDKExampleCallBack::CSAgeViewQuota(mvsdk_text _kQuota, mvsdk_text _kOrderKey) {
    Show(fmt::format("Age View Quota: {} Order Key: {}", Shown(_kQuota), Shown(_kOrderKey)));
}
void MVSDKExampleCallBack::CSNetworkState(mvsdk_int _nType, mvsdk_int _nSignal) {
    Show(fmt::format("Network State Type: {} Signal: {}", _nType, _nSignal));
}
void MVSDKExampleCallBack::CSBatteryState(mvsdk_int _nState, mvsdk_float _fLevel) {
    Show(fmt::format("Battery State: {} Level: {}", _nState, _fLevel));
}
void MVSDKExampleCallBack::CSOtherEvents(mvsdk_text _kEventID, mvsdk_text _kEventData) {
    Show(fmt::format("Other Event: {} Data: {}", Shown(_kEventID), Shown(_kEventData)));
}

void MVSDKExampleCallBack::CSStorageCloud(mvsdk_int _nMode, mvsdk_int _nSuccess, mvsdk_bytes _kData,
                                          mvsdk_int _nSize) {
    Show(fmt::format("Storage Cloud Mode: {} Success: {} Size: {}", _nMode, _nSuccess, _nSize));
    // Success is 1 here, unlike the voice events, where it is 0. The size and null checks come
    // before the pointer arithmetic below; a result that fails them only updates the message and
    // leaves the shown picture alone.
    if (_nMode == 2 && _nSuccess == 1 && _nSize > 0 && _kData) {
        // The SDK's bytes are lent for the call only.
        const auto* bytes = static_cast<const std::uint8_t*>(_kData);
        // std::function needs a copyable callable. With a shared pointer, copies of the lambda
        // share one buffer instead of duplicating the picture.
        auto png = std::make_shared<std::vector<std::uint8_t>>(bytes, bytes + _nSize);
        Post([png](MVSDKAPIExample&) { ShowPicture(png.get()); });
    } else if (_nMode == 3 && _nSuccess == 1) {
        Post([](MVSDKAPIExample&) { ShowPicture(nullptr); });
    }
}

void MVSDKExampleCallBack::CSGVoiceEvents(mvsdk_text _kEventID, mvsdk_int _nSuccess, mvsdk_text _kEventData) {
    const std::string id(Shown(_kEventID));
    Show(fmt::format("GVoice Event: {} Result: {} Data: {}", id, _nSuccess, Shown(_kEventData)));
    // A nonzero result is a failure here: it has been shown above, and the window's voice state
    // stays as it was.
    if (_nSuccess != 0) return;
    // Copied into a string because the change runs after this callback has returned.
    const std::string data(Shown(_kEventData));
    const std::int32_t number = NumberIn(_kEventData);
    if (id == "Init") {
        Post([](MVSDKAPIExample& window) { window.bGVoiceInit = true; });
    } else if (id == "FinishRecord") {
        // The GVoice Start Play button sends this value, so it plays the recording finished last.
        Post([data](MVSDKAPIExample& window) { window.kFileID = data; });
    } else if (id == "SetMode") {
        // The Set Mode button sends 0 unless the stored mode is 0, when it sends 1. From the
        // initial -1 the first press sends 0; once an event with "0" is delivered, the next press
        // sends 1.
        Post([number](MVSDKAPIExample& window) { window.nGVoiceMode = number; });
    } else if (id == "JoinTeamRoom" || id == "JoinNationalRoom") {
        // Both kinds of room store the number from the event's data, and the Forbid Member button
        // sends it.
        Post([number](MVSDKAPIExample& window) {
            window.bJoinRoom = true;
            window.nRoomMemberID = number;
        });
    } else if (id == "QuitRoom") {
        Post([](MVSDKAPIExample& window) { window.bJoinRoom = false; });
    }
}

}  // namespace hbr
