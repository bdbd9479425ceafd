#include "bindings/core/type.h"
#include "bindings/platform/registrations.h"
#include "platform/voice/voice_chat.h"
#include "platform/voice/voice_wrapper.h"

namespace hbr::bindings {
namespace {

std::string MyVoiceFileName(VoiceWrapper&) {
    return VoiceWrapper::MyVoiceFileName();
}

}  // namespace

void Lua_hbr_VoiceWrapper::reg(lua_State* L) {
    using V = VoiceWrapper;
    Type<VoiceWrapper>(L, "hbr.VoiceWrapper")
        .Method<&V::uploadVoice>("uploadVoice")
        .Method<&V::uploadOptVoice>("uploadOptVoice")
        .Method<&V::applyPermission>("applyPermission")
        .Method<&V::setPlayVolume>("setPlayVolume")
        .Method<&V::getPlayVolume>("getPlayVolume")
        .Method<&V::startRecord>("startRecord")
        .Method<&V::startOptRecord>("startOptRecord")
        .Method<&V::stopRecord>("stopRecord")
        .Method<&V::stopOptRecord>("stopOptRecord")
        .Method<&V::startPlay>("startPlay")
        .Method<&V::startOptPlay>("startOptPlay")
        .Method<&V::pausePlay>("pausePlay")
        .Method<&V::resumePlay>("resumePlay")
        .Method<&V::stopPlay>("stopPlay")
        .Method<&V::getRecordingAmplitude>("getRecordingAmplitude")
        .ReadOnly<&MyVoiceFileName>("MyVoiceFileName")
        .ReadOnly<&V::DataPath>("DataPath")
        .ReadOnly<&V::Permission>("Permission")
        .Finish<kiln::ScriptComponent>();
}

void Lua_hbr_ui_VoiceChat::reg(lua_State* L) {
    using V = VoiceChat;
    Type<VoiceChat>(L, "hbr.ui.VoiceChat")
        .Method<&V::CheckDirs>("CheckDirs")
        .Method<&V::StartRecord>("StartRecord")
        .Method<&V::StopRecord>("StopRecord")
        .Method<&V::PlayVoice>("PlayVoice")
        .Method<&V::FinishRecordCallback>("FinishRecordCallback")
        .Method<&V::FinishPlayCallback>("FinishPlayCallback")
        .Method<&V::GetRecordStatus>("GetRecordStatus")
        .Method<&V::GetPlayStatus>("GetPlayStatus")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
