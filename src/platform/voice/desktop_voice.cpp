/*
 * Answers the calls that the QNVoice class and the activity make for voice, using two VoiceDevice
 * objects kept in one process-wide state. Each registered method unpacks its arguments with Arg,
 * fetches the state through Voices() and drives a device. Results travel back as posted messages:
 * QNVoice answers the object named by Initialize, the activity's methods answer VoiceChat. Errors
 * from starting or stopping a device are caught and become a message, a log line or both, while a
 * wrong argument leaves the method as a JavaException.
 */
#include "platform/voice/desktop_voice.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "platform/android_classes.h"
#include "platform/voice/voice_device.h"

namespace hbr::Android {
namespace {

using kiln::android::JavaException;
using kiln::android::JavaValue;

/// The two voice users of the Android side, each with a device of its own. Made on first use, after
/// the frame loop's state, so that it goes first.
struct DesktopVoices {
    // The callbacks hold `this`, so the object must stay where it was made. They read target and
    // chatPlaying when a playback ends, not when they are set up here. The device calls them only
    // for a playback that ran out by itself.
    DesktopVoices() {
        voice.onPlayEnd = [this] { kiln::Sceno::PostMessage(target, "onPlayFinish", std::string()); };
        chat.onPlayEnd = [this] {
            kiln::Sceno::PostMessage(VoiceChatReceiver, "FinishPlayCallback", chatPlaying);
        };
    }
    // Empty until Initialize is called; later calls replace it.
    std::string target;  ///< QNVoice's receiver.
    Voice::VoiceDevice voice;
    Voice::VoiceDevice chat;  ///< The activity's.
    // A chatRecording that is not empty marks a recording that still owes a FinishRecordCallback.
    std::string chatRecording, chatPlaying;
};

// Both devices come into being at the first call from here, not when the classes are registered.
DesktopVoices& Voices() {
    return kiln::ProcessState<DesktopVoices>::Get();
}

// The argument must hold exactly the type asked for. The one exception is a float, which also
// accepts a double and narrows it; an integer in its place is refused. An index past the end
// throws the same exception as a wrong type.
template <class T>
T Arg(const std::vector<JavaValue>& arguments, std::size_t at, const char* method) {
    if (at < arguments.size()) {
        if (const auto* value = std::get_if<T>(&arguments[at])) return *value;
        if constexpr (std::is_same_v<T, float>)
            if (const auto* value = std::get_if<double>(&arguments[at])) return static_cast<float>(*value);
    }
    throw JavaException(std::string("java.lang.IllegalArgumentException: ") + method +
                        " takes another argument");
}

// The script side gets only the code name, which VoicePlugin::errorHandler matches by name; the
// reason in `error` goes to the log alone.
void Fail(const std::string& target, const char* code, const std::exception& error) {
    kiln::debug::Warning(std::string("QNVoice: ") + code + ": " + error.what());
    kiln::Sceno::PostMessage(target, "errorHandler", std::string(code));
}

// Shared by both QNVoice start methods. A bit rate of 0 picks the highest AMR mode.
void StartRecording(const std::string& path, int bitRate) {
    DesktopVoices& voices = Voices();
    try {
        voices.voice.StartRecording(path, bitRate);
    } catch (const std::exception& error) {
        Fail(voices.target, "RecordStartFail", error);
    }
}

}  // namespace

// The handlers capture nothing and look up the state on each call, so the table can outlive this
// function.
void RegisterVoiceClass() {
    auto voice = std::make_shared<kiln::android::JavaMethodTable>("QNVoice");
    voice->Method("Initialize", [](std::vector<JavaValue>& arguments) -> JavaValue {
        Voices().target = Arg<std::string>(arguments, 0, "Initialize");
        return {};
    });
    // Until a state has been stored under the key, the answer is -1, denied.
    voice->Method("CheckPermission", [](std::vector<JavaValue>&) -> JavaValue {
        return std::int32_t(kiln::PlayerPrefs::GetInt(PermissionKey("android.permission.RECORD_AUDIO"), -1));
    });
    // Reading the level also resets it, so each poll covers only the time since the one before.
    voice->Method("GetRecordingAmplitude", [](std::vector<JavaValue>&) -> JavaValue {
        return std::int32_t(Voices().voice.TakeAmplitude());
    });
    voice->Method("StartRecording", [](std::vector<JavaValue>& arguments) -> JavaValue {
        StartRecording(Arg<std::string>(arguments, 0, "StartRecording"), 0);
        return {};
    });
    // Argument 0 is the path and argument 2 the bit rate; the sampling rate, output format and
    // encoder at 1, 3 and 4 are not read. A bit rate of 6000, for example, records in the 5900
    // mode.
    voice->Method("StartOptRecording", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string path = Arg<std::string>(arguments, 0, "StartOptRecording");
        StartRecording(path, Arg<std::int32_t>(arguments, 2, "StartOptRecording"));
        return {};
    });
    // Success posts nothing, and neither does a stop with no recording under way. A write error
    // met in an earlier frame also surfaces here.
    voice->Method("StopRecording", [](std::vector<JavaValue>&) -> JavaValue {
        DesktopVoices& voices = Voices();
        try {
            voices.voice.StopRecording();
        } catch (const std::exception& error) {
            Fail(voices.target, "RecordStopFail", error);
        }
        return {};
    });
    // Both arguments are read before the try block, so a wrong one throws instead of being
    // answered with PlayStartFail.
    voice->Method("StartPlaying", [](std::vector<JavaValue>& arguments) -> JavaValue {
        const std::string path = Arg<std::string>(arguments, 0, "StartPlaying");
        const float volume = Arg<float>(arguments, 1, "StartPlaying");
        DesktopVoices& voices = Voices();
        try {
            voices.voice.StartPlaying(path, volume);
        } catch (const std::exception& error) {
            Fail(voices.target, "PlayStartFail", error);
        }
        return {};
    });
    voice->Method("PausePlaying", [](std::vector<JavaValue>&) -> JavaValue {
        Voices().voice.PausePlaying();
        return {};
    });
    voice->Method("ResumePlaying", [](std::vector<JavaValue>&) -> JavaValue {
        Voices().voice.ResumePlaying();
        return {};
    });
    // The device does not call onPlayEnd when it is stopped, so the message is posted here. If the
    // playback had already ended by itself, StopPlaying gives false and no second message follows.
    voice->Method("StopPlaying", [](std::vector<JavaValue>&) -> JavaValue {
        DesktopVoices& voices = Voices();
        if (voices.voice.StopPlaying())
            kiln::Sceno::PostMessage(voices.target, "onPlayFinish", std::string());
        return {};
    });
    kiln::android::JavaBridge::RegisterClass("QNVoice", std::move(voice));
}

void AddActivityVoiceMethods(kiln::android::JavaMethodTable& activity) {
    activity.Method("StartRecord", [](std::vector<JavaValue>& arguments) -> JavaValue {
        DesktopVoices& voices = Voices();
        // Kept before the attempt, so that StopRecord has a path to answer with even when the
        // start fails.
        voices.chatRecording = Arg<std::string>(arguments, 0, "StartRecord");
        try {
            voices.chat.StartRecording(voices.chatRecording);
        } catch (const std::exception& error) {
            kiln::debug::Warning("StartRecord: " + std::string(error.what()));
        }
        return {};
    });
    activity.Method("StopRecord", [](std::vector<JavaValue>&) -> JavaValue {
        DesktopVoices& voices = Voices();
        // No answer is owed: nothing was started, or an earlier StopRecord has already answered
        // and emptied the path.
        if (voices.chatRecording.empty()) return {};
        try {
            voices.chat.StopRecording();
        } catch (const std::exception& error) {
            kiln::debug::Warning("StopRecord: " + std::string(error.what()));
        }
        // The scripts wait for the end of the recording, also of one that could not be made.
        kiln::Sceno::PostMessage(VoiceChatReceiver, "FinishRecordCallback",
                                 std::exchange(voices.chatRecording, {}));
        return {};
    });
    activity.Method("PlayVoice", [](std::vector<JavaValue>& arguments) -> JavaValue {
        DesktopVoices& voices = Voices();
        // Stored before the start, since both the end callback and the failure branch below send
        // this path.
        voices.chatPlaying = Arg<std::string>(arguments, 0, "PlayVoice");
        try {
            voices.chat.StartPlaying(voices.chatPlaying, 1);
        } catch (const std::exception& error) {
            // The scripts wait for the end of the playback; one that cannot start ends at once.
            kiln::debug::Warning("PlayVoice: " + std::string(error.what()));
            kiln::Sceno::PostMessage(VoiceChatReceiver, "FinishPlayCallback", voices.chatPlaying);
        }
        return {};
    });
}

}  // namespace hbr::Android
