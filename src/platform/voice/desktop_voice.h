#pragma once
// The maker's Android-side voice code as the desktop build has it, over the desktop's microphone and
// speaker (VoiceDevice): recordings are AMR files, and answers come back as messages to scene objects.

#include "kiln/android/java_bridge.h"

namespace hbr::Android {

/// "QNVoice": Initialize names the scene object that receives the answers; StartRecording and
/// StartOptRecording record into the given path (the option's bit rate picks the AMR mode; its rate,
/// output format and encoder are fixed by AMR), StopRecording finishes the file, GetRecordingAmplitude
/// gives the highest level since the last call (0 to 32767), StartPlaying plays a file at a volume,
/// PausePlaying, ResumePlaying and StopPlaying control it. CheckPermission answers the kept microphone
/// state (0 granted, -1 denied, -2 denied for good). Answers: onPlayFinish when a playback ends or is
/// stopped; errorHandler with the code name when a recording or playback cannot start or stop.
void RegisterVoiceClass();

/// The scene object that the activity's voice methods answer.
inline constexpr const char* VoiceChatReceiver = "VoiceChat";

/// Adds the activity's voice methods: StartRecord (a path) records there, StopRecord finishes it and
/// answers FinishRecordCallback with the path, PlayVoice (a path) plays it and answers
/// FinishPlayCallback with the path when it ends. A recording or playback that cannot be made is
/// logged and answered all the same, so that nobody waits for it.
void AddActivityVoiceMethods(kiln::android::JavaMethodTable& activity);

}  // namespace hbr::Android
