#pragma once
// VoicePlugin: the bridge to the Android-side voice class QNVoice. It starts and stops recordings and
// playbacks, polls the microphone level every half second while recording, stops a recording that
// picks up no signal, keeps the microphone permission as the scripts see it, and raises its own events.
// QNVoice answers with the messages onPlayFinish, errorHandler and onPermissionChange. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kiln/android/java_bridge.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "platform/grant.h"
#include "services/multicast_event.h"

namespace hbr {

class VoicePlugin final : public kiln::ScriptComponent {
public:
    using PermissionState = PlatformUtil::ScriptPermission;
    enum class ErrCode : std::int32_t {
        NoErr = 0,
        InitializeFail = 1,
        RecordStartFail = 2,
        RecordStopFail = 3,
        PlayStartFail = 4,
        PlayStopFail = 5,
    };
    static constexpr const char* PLUGIN_CLASS = "QNVoice";

    /// The code's name ("RecordStartFail"); "" for a value that is none.
    static const char* ErrName(ErrCode code);

    /// Opens QNVoice, reads the permission and sets the voice folder; isReady afterwards.
    void Initialize();
    /// Asks Grant for the microphone; the answer updates the permission.
    void applyPermission();
    const std::string& getVoicePath() const { return dataPath; }
    void setPlayVolume(float volume) { playVolume = volume; }
    float getPlayVolume() const { return playVolume; }
    std::int32_t getRecordRate() const { return recordRate; }

    /// Records into the voice folder's file `name`, replacing a file there.
    void startRecording(const std::string& name);
    /// The same with the Android recorder's options, handed over as they are.
    void startOptRecording(const std::string& name, std::int32_t samplingRate, std::int32_t bitRate,
                           std::int32_t outputFormat, std::int32_t audioEncoder);
    /// Only while recording.
    void stopRecording();
    void stopOptRecording() { stopRecording(); }
    void startPlaying(const std::string& name);
    void startOptPlaying(const std::string& name) { startPlaying(name); }
    void pausePlaying();
    void resumePlaying();
    void stopPlaying();
    /// The last level (0 to 100) while recording, else 0.
    std::int32_t getRecordingAmplitude() const { return isRecording ? amplitudeValue : 0; }

    // Messages from QNVoice.
    void onPlayFinish();
    /// An error code by name or number; NoErr and other texts raise nothing.
    void errorHandler(std::string_view text);
    /// "0" granted, any other integer denied.
    void onPermissionChange(std::string_view text);

    bool isReady = false;
    bool isRecording = false;
    bool isPlaying = false;
    std::int32_t recordFailAmpThreshold = 1;  ///< Silent polls allowed in one recording.
    std::int32_t recordFailAmpCnt = 0;
    float amplitudeMax = 1;  ///< The highest level seen since the component was made; never lowered.
    std::int32_t amplitudeValue = 0;
    float playVolume = 1;
    float elapse = 0;      ///< Seconds since the last poll.
    float duration = 0.5;  ///< Seconds between polls.
    std::int32_t recordRate = 8000;
    PermissionState _permission = PermissionState::NOT_CONFIRM;
    std::string dataPath;  ///< The persistent data folder joined with "voice_dir".
    MulticastEvent<> onStartRecord, onStopRecord, onStartPlay, onStopPlay;
    MulticastEvent<std::int32_t> onAmplitudeChange;
    MulticastEvent<ErrCode> onErrorOccur;
    std::optional<kiln::android::AndroidJavaClass> pluginCls;

    static void Describe(kiln::TypeBuilder<VoicePlugin>& type);

private:
    void Update() override;
    void OnApplicationPause(bool paused) override;
    const kiln::android::AndroidJavaClass& Plugin() const;
    void PollAmplitude();
    void BeginRecording(const std::string& name, const std::function<void(const std::string&)>& start);
};

}  // namespace hbr
