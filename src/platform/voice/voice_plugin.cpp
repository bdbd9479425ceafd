/*
 * Gives scripts a voice recorder and player by calling static methods of QNVoice and raising
 * events from its answers. Initialize must come first, because it opens the class and names this
 * object as the receiver of its messages. While recording, Update polls the level at intervals and
 * ends a recording that stays silent. Playback ends through onPlayFinish, and errors from QNVoice
 * and from the silence check both pass through errorHandler.
 */
#include "platform/voice/voice_plugin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>

#include <fmt/format.h>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "platform/grant.h"

namespace hbr {
namespace {

using PlatformUtil::Grant;

constexpr const char* kRecordAudio = "record_audio";

// The whole text has to be one integer that fits 32 bits: "2" and "-1" parse, while "", "2x", " 2"
// and "+2" give nothing.
std::optional<std::int32_t> ParseInt(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The codes ParseErrCode can recognize; a new enum value needs an entry here and a case in
// ErrName.
constexpr VoicePlugin::ErrCode kCodes[] = {
    VoicePlugin::ErrCode::NoErr,           VoicePlugin::ErrCode::InitializeFail,
    VoicePlugin::ErrCode::RecordStartFail, VoicePlugin::ErrCode::RecordStopFail,
    VoicePlugin::ErrCode::PlayStartFail,   VoicePlugin::ErrCode::PlayStopFail,
};

/// The code a text names, by name or by number.
std::optional<VoicePlugin::ErrCode> ParseErrCode(std::string_view text) {
    // Names are tried before numbers, so "RecordStartFail" and "2" give the same code, while "9"
    // gives none.
    for (VoicePlugin::ErrCode code : kCodes)
        if (text == VoicePlugin::ErrName(code)) return code;
    if (const auto number = ParseInt(text))
        for (VoicePlugin::ErrCode code : kCodes)
            if (static_cast<std::int32_t>(code) == *number) return code;
    return std::nullopt;
}

}  // namespace

const char* VoicePlugin::ErrName(ErrCode code) {
    switch (code) {
        case ErrCode::NoErr: return "NoErr";
        case ErrCode::InitializeFail: return "InitializeFail";
        case ErrCode::RecordStartFail: return "RecordStartFail";
        case ErrCode::RecordStopFail: return "RecordStopFail";
        case ErrCode::PlayStartFail: return "PlayStartFail";
        case ErrCode::PlayStopFail: return "PlayStopFail";
    }
    // Reached only by a value cast from a number outside the enum.
    return "";
}

// The message names must match the strings that QNVoice posts, such as "onPlayFinish" and
// "errorHandler".
void VoicePlugin::Describe(kiln::TypeBuilder<VoicePlugin>& type) {
    type.Field<&VoicePlugin::recordFailAmpThreshold>("recordFailAmpThreshold")
        .Field<&VoicePlugin::duration>("duration")
        .Field<&VoicePlugin::recordRate>("recordRate")
        .Message<&VoicePlugin::onPlayFinish>("onPlayFinish")
        .Message<&VoicePlugin::errorHandler>("errorHandler")
        .Message<&VoicePlugin::onPermissionChange>("onPermissionChange");
}

// Turns a call made before Initialize into a JavaException instead of reading an empty optional.
const kiln::android::AndroidJavaClass& VoicePlugin::Plugin() const {
    if (!pluginCls) throw kiln::android::JavaException("java.lang.NullPointerException: QNVoice is not open");
    return *pluginCls;
}

void VoicePlugin::Initialize() {
    pluginCls.emplace(PLUGIN_CLASS);
    // The object's name at this moment becomes the address for QNVoice's messages.
    pluginCls->CallStatic("Initialize", sceno().Name());
    kiln::debug::Log(fmt::format("MAX AMP LEVEL:{}", amplitudeMax), this);
    // The returned state is dropped; _permission is filled by ReadScriptPermission on the next
    // line.
    pluginCls->CallStatic<std::int32_t>("CheckPermission", std::int32_t(0));
    PlatformUtil::ReadScriptPermission(kRecordAudio, _permission, this);
    kiln::debug::Log(
        std::string("Voice: Record Permission State ") + PlatformUtil::ScriptPermissionName(_permission),
        this);
    dataPath = (std::filesystem::path(kiln::Application::persistentDataPath()) / "voice_dir").string();
    kiln::debug::Log("Voice: Initialize with data path" + dataPath, this);
    isReady = true;
    kiln::debug::Log("Voice: Initialized", this);
}

// Returns before the answer is in; _permission changes only when the callback runs. Throws when
// there is no Grant instance.
void VoicePlugin::applyPermission() {
    Grant* grant = Grant::Instance();
    if (!grant) throw std::runtime_error("Voice: no permission helper to ask for the microphone");
    // The callback holds a Ref instead of a bare `this`, so it can tell whether the component
    // still exists.
    kiln::Ref<VoicePlugin> self(this);
    grant->CheckPermission(kRecordAudio, [self](std::int32_t state) {
        if (!self) return;  // The answer came after the component went.
        self->Plugin().CallStatic<std::int32_t>("CheckPermission", std::int32_t(0));
        self->_permission = PlatformUtil::ScriptPermissionOf(state, self->_permission);
    });
}

// On return to the foreground the permission is read again, as it may have been changed meanwhile.
// This is skipped once it is ALLOW, and before Initialize has opened the class.
void VoicePlugin::OnApplicationPause(bool paused) {
    if (paused || _permission == PermissionState::ALLOW || !pluginCls) return;
    pluginCls->CallStatic<std::int32_t>("CheckPermission", std::int32_t(0));
    PlatformUtil::ReadScriptPermission(kRecordAudio, _permission, this);
}

// The time is added after the check, so a poll falls in the frame after the limit is passed.
// Starting from 0 with frames of 0.2 s and a duration of 0.5, elapse reaches 0.6 in the third
// frame and the fourth one polls.
void VoicePlugin::Update() {
    if (!isRecording) return;
    if (elapse > duration) {
        elapse = 0;
        PollAmplitude();
        // With the threshold at 1, the second silent poll ends the recording. A poll that hears
        // something does not reset the count, so the silent ones need not follow each other.
        if (recordFailAmpCnt > recordFailAmpThreshold) {
            // Nothing was heard: the microphone gives no signal.
            stopRecording();
            // "2" is parsed as RecordStartFail. Since the stop comes first, listeners get
            // onStopRecord before onErrorOccur.
            errorHandler("2");
        }
    }
    elapse += kiln::Time::deltaTime();
}

// The level is reported as a percentage of the highest one seen so far: 3000 against a maximum of
// 12000 gives 25. A level that sets a new maximum gives 100, so early values run high.
void VoicePlugin::PollAmplitude() {
    const auto level = Plugin().CallStatic<std::int32_t>("GetRecordingAmplitude");
    // The maximum starts at 1 and only rises here, which keeps the division below from dividing by
    // zero.
    amplitudeMax = std::max(static_cast<float>(level), amplitudeMax);
    if (level <= 0) ++recordFailAmpCnt;
    kiln::debug::Log(fmt::format("Voice: Cur Recording Amplitude->{}", level), this);
    const float share = static_cast<float>(level) / amplitudeMax * 100;
    amplitudeValue = std::clamp(static_cast<std::int32_t>(std::trunc(share)), 0, 100);
    kiln::debug::Log(fmt::format("Voice: Cur Recording Amplitude Com->{}", amplitudeValue), this);
    onAmplitudeChange.Raise(amplitudeValue);
}

// Common part of both start methods; `start` makes the actual QNVoice call with the full path.
void VoicePlugin::BeginRecording(const std::string& name,
                                 const std::function<void(const std::string&)>& start) {
    const std::string path = (std::filesystem::path(dataPath) / name).string();
    std::error_code ignored;
    // The error is discarded because having no old file is the normal case.
    std::filesystem::remove(path, ignored);
    kiln::debug::Log("Voice: Start recording@" + path, this);
    // If this throws, isRecording stays as it was and onStartRecord is not raised.
    start(path);
    isRecording = true;
    recordFailAmpCnt = 0;
    onStartRecord.Raise();
}

void VoicePlugin::startRecording(const std::string& name) {
    BeginRecording(name, [this](const std::string& path) { Plugin().CallStatic("StartRecording", path); });
}

void VoicePlugin::startOptRecording(const std::string& name, std::int32_t samplingRate, std::int32_t bitRate,
                                    std::int32_t outputFormat, std::int32_t audioEncoder) {
    // Capturing by reference is sound because BeginRecording runs the function before it returns
    // and does not keep it.
    BeginRecording(name, [&](const std::string& path) {
        Plugin().CallStatic("StartOptRecording", path, samplingRate, bitRate, outputFormat, audioEncoder);
    });
}

void VoicePlugin::stopRecording() {
    // Makes a repeated stop do nothing, so onStopRecord is raised once per recording.
    if (!isRecording) return;
    kiln::debug::Log("Voice: Stop recording", this);
    Plugin().CallStatic("StopRecording");
    isRecording = false;
    onStopRecord.Raise();
}

void VoicePlugin::startPlaying(const std::string& name) {
    const std::string path = (std::filesystem::path(dataPath) / name).string();
    kiln::debug::Log("Start Playing@" + path, this);
    // The volume is handed over at the start; a later setPlayVolume counts from the next playback.
    Plugin().CallStatic("StartPlaying", path, playVolume);
    isPlaying = true;
    onStartPlay.Raise();
}

void VoicePlugin::pausePlaying() {
    Plugin().CallStatic("PausePlaying");
}

void VoicePlugin::resumePlaying() {
    Plugin().CallStatic("ResumePlaying");
}

// isPlaying and onStopPlay are left to the onPlayFinish message, so a stopped playback and one
// that ran out finish the same way.
void VoicePlugin::stopPlaying() {
    Plugin().CallStatic("StopPlaying");
}

void VoicePlugin::onPlayFinish() {
    kiln::debug::Log("Voice: onPlayFinish", this);
    isPlaying = false;
    onStopPlay.Raise();
}

// Every text is logged, but only a known code other than NoErr raises the event: "PlayStartFail"
// and "4" do, "0" and "abc" do not.
void VoicePlugin::errorHandler(std::string_view text) {
    kiln::debug::Warning("Voice: Err" + std::string(text), this);
    const auto code = ParseErrCode(text);
    if (code && *code != ErrCode::NoErr) onErrorOccur.Raise(*code);
}

// A text that is not an integer leaves the permission unchanged; "-1" and "-2" both become DENY.
void VoicePlugin::onPermissionChange(std::string_view text) {
    kiln::debug::Log("Permission Change:" + std::string(text), this);
    if (const auto value = ParseInt(text))
        _permission = *value == 0 ? PermissionState::ALLOW : PermissionState::DENY;
}

}  // namespace hbr
