#pragma once
// MVSDKAPIExample: a developer's test window for the publisher's SDK, with a button for nearly every
// entry point and a message line that shows what the SDK answered or reported. Nothing in the game
// makes it; a developer adds it to a scene. Its callback handler takes the SDK's callbacks over when
// it starts, so it must never run beside the game's own vendor.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "kiln/core/type.h"
#include "kiln/gui/gui.h"
#include "kiln/math/math.h"

namespace hbr {

class MVSDKExampleCallBack;

/// The sample of a game start's extra JSON.
struct ObjGameStartJsonOthers {
    std::string RoleName = "Tester";
    std::string RoleLevel = "10";
    std::string Balance = "100";
    std::string PartyName = "Guild";
    std::string VipLevel = "1";
    std::string PushInfo = "";
    std::string RoleCreateTime = "1700000000";
    std::string ToJson() const;
};

class MVSDKAPIExample final : public kiln::GuiBehaviour {
public:
    static constexpr const char* TAG = "MVSDKAPIExample: ";

    /// The message line: the last answer or report. The handler writes it from the SDK's threads.
    static std::string LabelMsg();
    static void SetLabelMsg(std::string text);
    /// Sets the message line at the window's next frame, after the answers of that frame's presses.
    static void ReportLabelMsg(std::string text);

    /// One button, or one editable text above the buttons that use it.
    struct Row {
        const char* label;
        void (*press)(MVSDKAPIExample& window);  ///< Null for a text field.
        std::string MVSDKAPIExample::*field = nullptr;
    };
    /// The window's rows, in the order they are drawn.
    static std::span<const Row> Rows();
    /// What a click on the row's button does: a failure (a missing entry point, say) goes to the
    /// message line and the log, and the window goes on.
    void Press(const Row& row);

    kiln::Rect windowRect{15, 15, 800, 800};
    kiln::Vector2 scrollPosition{0, 0};
    float scrollBarWidth = 80;
    float buttonHeight = 80;
    int buttonFontSize = 27;
    int msgFontSize = 23;
    float textFieldHeight = 50;

    std::string kUrl = "https://www.example.com/";
    std::string kLangCode = "zh-TW";
    std::string kShare = "https://www.example.com/share";
    std::string kTranslate = "Hello";
    std::string kAutoLoginMode = "0";
    std::string kIAPItems = "com.example.sample.item01";
    std::string kWebPayItem = "web.item01";
    std::string kAgeCheckChannel = "google";

    bool bGVoiceInit = false;
    std::int32_t nGVoiceMode = -1;
    std::string kFileID;
    bool bJoinRoom = false;
    std::int32_t nRoomMemberID = 0;
    std::string kRoomName = "gvoice";
    bool bNetListenEnable = true;
    bool bBatteryListenEnable = true;

    std::shared_ptr<MVSDKExampleCallBack> callBack;

    void OnGUI() override;

private:
    void Start() override;
    void Update() override;
    void Body();

    kiln::GUIStyle buttonStyle;
    kiln::GUIStyle msgStyle;
    kiln::GUIStyle fieldStyle;
};

}  // namespace hbr
