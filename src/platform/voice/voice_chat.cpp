/*
 * Passes recording and playback calls on to the current activity and turns its finish messages
 * into status codes for polling. Every call to the activity first goes through Ready(), which sets
 * up on first use; without an activity the call does nothing. A recording moves record_status from
 * 0 to 1, and Take() puts a reported 1 back to -1.
 */
#include "platform/voice/voice_chat.h"

#include <filesystem>

#include "kiln/core/application.h"
#include "services/log.h"

namespace hbr {

void VoiceChat::Describe(kiln::TypeBuilder<VoiceChat>& type) {
    type.Message<&VoiceChat::FinishRecordCallback>("FinishRecordCallback")
        .Message<&VoiceChat::FinishPlayCallback>("FinishPlayCallback");
}

// The flag is set before the activity is looked up, so a lookup that finds none is not repeated
// until Uninit clears the flag.
bool VoiceChat::Ready() {
    if (!is_inited) {
        is_inited = true;
        CheckDirs();
        if (auto current = kiln::android::JavaBridge::CurrentActivity()) activity.emplace(std::move(current));
    }
    return activity.has_value();
}

// Folders that already exist are left as they are.
void VoiceChat::CheckDirs() {
    const std::string& data = kiln::Application::persistentDataPath();
    for (const char* folder : {"/MyVoices", "/OtherVoices"})
        std::filesystem::create_directories(data + folder);
    my_voice_path = data + "/MyVoices/qn_p9_record.amr";
}

void VoiceChat::StartRecord() {
    if (!Ready()) return;
    // Set before the call, so that a finish message arriving from then on is not overwritten.
    record_status = 0;
    activity->Call("StartRecord", my_voice_path);
}

void VoiceChat::StopRecord() {
    if (!Ready()) return;
    activity->Call("StopRecord", std::string());
}

void VoiceChat::PlayVoice(const std::string& name) {
    if (!Ready()) return;
    const std::string path = (std::filesystem::path(kiln::Application::persistentDataPath()) / name).string();
    Log::KilnLine("PlayVoice==================" + path);
    activity->Call("PlayVoice", path);
}

// Also sent for a recording that could not be made, so 1 means ended, not succeeded. The path in
// the text is not used.
void VoiceChat::FinishRecordCallback(std::string_view) {
    record_status = 1;
    Log::KilnLine("FinishRecordCallback================");
}

void VoiceChat::FinishPlayCallback(std::string_view) {
    play_status = 1;
    Log::KilnLine("FinishPlayCallback================");
}

namespace {

/// A finished status is reported once, with its log line, and then there is nothing to report.
std::int32_t Take(std::int32_t& status, const char* finishedLine) {
    // With status 1 the first call gives 1 and the next gives -1; a 0 stays 0 however often it is
    // read.
    const std::int32_t reported = status;
    if (reported == 1) {
        Log::KilnLine(finishedLine);
        status = -1;
    }
    return reported;
}

}  // namespace

std::int32_t VoiceChat::GetRecordStatus() {
    return Take(record_status, "GetRecordStatus================11111111111111111111111");
}

std::int32_t VoiceChat::GetPlayStatus() {
    return Take(play_status, "GetPlayStatus================11111111111111111111111");
}

// Clearing is_inited lets the next call set up afresh with the activity current at that time.
void VoiceChat::Uninit() {
    activity.reset();
    is_inited = false;
    record_status = -1;
    play_status = -1;
}

}  // namespace hbr
