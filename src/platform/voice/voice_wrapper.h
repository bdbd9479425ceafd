#pragma once
// VoiceWrapper ("hbr.VoiceWrapper"): the voice component the scripts use. It owns the one recording
// file "MY_VOICE.amr" in the voice folder, uploads it as a multipart form, and turns the plugin's events
// into records on the scripts' voice queue. It empties the voice folder each time it starts, so
// recordings never outlive the game scene. Main thread only.

#include <cstdint>
#include <string>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "platform/voice/voice_plugin.h"

namespace hbr {

class VoiceWrapper final : public kiln::ScriptComponent {
public:
    static constexpr const char* _myVoiceFileName = "MY_VOICE.amr";

    static std::string MyVoiceFileName() { return _myVoiceFileName; }
    const std::string& DataPath() const;
    std::int32_t Permission() const;

    /// Posts the recording to `url` with the token in the header "quinode-token"; the request number,
    /// or -1 (nothing sent) when there is no recording.
    std::int32_t uploadVoice(const std::string& url, const std::string& token);
    /// The same, sent as "voice.aac" with the given content type.
    std::int32_t uploadOptVoice(const std::string& url, const std::string& token,
                                const std::string& contentType);
    void applyPermission();
    /// Percent, clamped to 0..100.
    void setPlayVolume(std::int32_t percent);
    std::int32_t getPlayVolume() const;
    void startRecord();
    void startOptRecord(std::int32_t samplingRate, std::int32_t bitRate, std::int32_t outputFormat,
                        std::int32_t audioEncoder);
    void stopRecord();
    void stopOptRecord();
    void startPlay(const std::string& name);
    void startOptPlay(const std::string& name);
    void pausePlay();
    void resumePlay();
    void stopPlay();
    std::int32_t getRecordingAmplitude() const;

    kiln::Ref<VoicePlugin> vp;

    static void Describe(kiln::TypeBuilder<VoiceWrapper>& type);

private:
    void Start() override;
    void OnDestroy() override;
    VoicePlugin& Plugin() const;
    std::int32_t Upload(const std::string& url, const std::string& token, const char* fileName,
                        const std::string& contentType);

    int keys[5] = {};  ///< The plugin event subscriptions, dropped with this component.
};

}  // namespace hbr
