#include "platform/voice/voice_wrapper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "kiln/net/form.h"
#include "services/events/event_center.h"
#include "services/http/http_srv.h"
#include "services/log.h"

namespace hbr {
namespace {

/// Empties the voice folder, or makes it.
void PrepareFolder(const std::filesystem::path& folder) {
    if (!std::filesystem::is_directory(folder)) {
        std::filesystem::create_directories(folder);
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

/// The form the voice server takes: the rate, no transform, and the recording as "audio".
kiln::net::Form VoiceUploadForm(std::string bytes, const char* fileName, const std::string& contentType) {
    kiln::net::Form form;
    form.AddField("rate", "8000");
    form.AddField("transform", "0");
    form.AddBinaryData("audio", std::move(bytes), fileName, contentType);
    return form;
}

/// The plugin's events that become voice records without a text, with their log lines.
struct Forwarded {
    MulticastEvent<> VoicePlugin::*event;
    const char* line;
    EventCenter::VoiceEventType type;
};
const Forwarded kForwarded[] = {
    {&VoicePlugin::onStartRecord, "Voice Wrapper:  Start Record", EventCenter::VoiceEventType::StartRecord},
    {&VoicePlugin::onStopRecord, "Voice Wrapper: Stop Record", EventCenter::VoiceEventType::StopRecord},
    {&VoicePlugin::onStartPlay, "Voice Wrapper: Start Play", EventCenter::VoiceEventType::StartPlay},
    {&VoicePlugin::onStopPlay, "Voice Wrapper: Stop Play", EventCenter::VoiceEventType::StopPlay},
};

}  // namespace

void VoiceWrapper::Describe(kiln::TypeBuilder<VoiceWrapper>& type) {
    type.Field<&VoiceWrapper::vp>("vp");
}

VoicePlugin& VoiceWrapper::Plugin() const {
    if (!vp) throw kiln::NullReference("VoiceWrapper: no VoicePlugin on " + Name());
    return *vp;
}

void VoiceWrapper::Start() {
    vp = GetComponent<VoicePlugin>();
    VoicePlugin& plugin = Plugin();
    plugin.Initialize();
    keys[0] = plugin.onErrorOccur.Add([](VoicePlugin::ErrCode code) {
        Log::KilnLine(std::string("VoiceWrapper: Err Occur :") + VoicePlugin::ErrName(code));
        EventCenter::AddVoiceEvent(EventCenter::VoiceEventType::ErrorOccur,
                                   std::to_string(static_cast<std::int32_t>(code)));
    });
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
        const Forwarded& forwarded = kForwarded[i];
        keys[i + 1] = (plugin.*forwarded.event).Add([&forwarded] {
            Log::KilnLine(forwarded.line);
            EventCenter::AddVoiceEvent(forwarded.type, "");
        });
    }
    PrepareFolder(plugin.getVoicePath());
}

void VoiceWrapper::OnDestroy() {
    if (!vp) return;
    vp->onErrorOccur.Remove(keys[0]);
    for (std::size_t i = 0; i < std::size(kForwarded); ++i)
        (vp.Raw()->*kForwarded[i].event).Remove(keys[i + 1]);
}

const std::string& VoiceWrapper::DataPath() const {
    return Plugin().getVoicePath();
}

std::int32_t VoiceWrapper::Permission() const {
    return static_cast<std::int32_t>(Plugin()._permission);
}

std::int32_t VoiceWrapper::Upload(const std::string& url, const std::string& token, const char* fileName,
                                  const std::string& contentType) {
    const std::filesystem::path path = std::filesystem::path(DataPath()) / _myVoiceFileName;
    if (!std::filesystem::is_regular_file(path)) return -1;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const kiln::net::Form form = VoiceUploadForm(bytes.str(), fileName, contentType);
    std::map<std::string, std::string> headers{{"Content-Type", form.ContentType()}};
    headers["quinode-token"] = token;
    return Service::HttpSrv::http_post_custom_form(url, form, std::move(headers));
}

std::int32_t VoiceWrapper::uploadVoice(const std::string& url, const std::string& token) {
    return Upload(url, token, "voice.amr", "audio/amr");
}

std::int32_t VoiceWrapper::uploadOptVoice(const std::string& url, const std::string& token,
                                          const std::string& contentType) {
    return Upload(url, token, "voice.aac", contentType);
}

void VoiceWrapper::applyPermission() {
    Plugin().applyPermission();
}

void VoiceWrapper::setPlayVolume(std::int32_t percent) {
    Plugin().setPlayVolume(std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f));
}

std::int32_t VoiceWrapper::getPlayVolume() const {
    const float percent = Plugin().getPlayVolume() * 100.0f;
    return static_cast<std::int32_t>(std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f);
}

void VoiceWrapper::startRecord() {
    Plugin().startRecording(_myVoiceFileName);
}

void VoiceWrapper::startOptRecord(std::int32_t samplingRate, std::int32_t bitRate, std::int32_t outputFormat,
                                  std::int32_t audioEncoder) {
    Plugin().startOptRecording(_myVoiceFileName, samplingRate, bitRate, outputFormat, audioEncoder);
}

void VoiceWrapper::stopRecord() {
    Plugin().stopRecording();
}

void VoiceWrapper::stopOptRecord() {
    Plugin().stopOptRecording();
}

void VoiceWrapper::startPlay(const std::string& name) {
    Plugin().startPlaying(name);
}

void VoiceWrapper::startOptPlay(const std::string& name) {
    Plugin().startOptPlaying(name);
}

void VoiceWrapper::pausePlay() {
    Plugin().pausePlaying();
}

void VoiceWrapper::resumePlay() {
    Plugin().resumePlaying();
}

void VoiceWrapper::stopPlay() {
    Plugin().stopPlaying();
}

std::int32_t VoiceWrapper::getRecordingAmplitude() const {
    return Plugin().getRecordingAmplitude();
}

}  // namespace hbr
