#pragma once
// VoiceChat ("hbr.ui.VoiceChat"): the older voice component. It calls the recording and playback
// methods of the app's current activity and lets the scripts poll two status codes: -1 nothing to
// report, 0 recording, 1 finished (reported once). The activity answers with the messages
// FinishRecordCallback and FinishPlayCallback. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kiln/android/java_bridge.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr {

class VoiceChat final : public kiln::ScriptComponent {
public:
    /// Makes "/MyVoices" and "/OtherVoices" under the persistent data folder and sets my_voice_path.
    void CheckDirs();
    void StartRecord();
    void StopRecord();
    /// Plays the file `name` of the persistent data folder.
    void PlayVoice(const std::string& name);
    void FinishRecordCallback(std::string_view text);
    void FinishPlayCallback(std::string_view text);
    /// The status; a 1 is reported once and then becomes -1.
    std::int32_t GetRecordStatus();
    std::int32_t GetPlayStatus();
    /// Forgets the activity; both statuses -1.
    void Uninit();

    std::optional<kiln::android::AndroidJavaObject> activity;
    bool is_inited = false;
    std::int32_t record_status = -1;
    std::int32_t play_status = -1;
    std::string my_voice_path;

    static void Describe(kiln::TypeBuilder<VoiceChat>& type);

private:
    void OnDestroy() override { Uninit(); }
    /// Sets up on first use; false while no activity could be taken.
    bool Ready();
};

}  // namespace hbr
