/*
 * Tests voice from the codec up: AMR encoding and decoding, then the plugin and its wrapper
 * recording, uploading and playing, and last the older chat component on the activity. Most tests
 * feed samples in as the microphone, run frames until the component has moved on, and compare the
 * files and event records left behind. Two tests replace the Java class with a scripted one, so
 * that levels and permission answers are known in advance. Components get their work done during
 * frames, so a result is mostly looked at after Frames() or FramesUntil().
 */
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "kiln/android/java_bridge.h"
#include "kiln/core/log_stream.h"
#include "loopback_server.h"
#include "platform/android_classes.h"
#include "platform/voice/amr.h"
#include "platform/voice/desktop_voice.h"
#include "platform/voice/voice_chat.h"
#include "platform/voice/voice_plugin.h"
#include "platform/voice/voice_wrapper.h"
#include "platform_fixture.h"

namespace hbr::test {
namespace {

using Voice::AmrEncoder;
using Voice::DecodeAmr;
using Permission = VoicePlugin::PermissionState;
using Record = std::pair<int, std::string>;

// Root mean square of the samples from `from` up to but not including `to`. The range must not be
// empty, as its length is the divisor.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// Puts the magic in front and appends one coded frame per 160 samples. One encoder serves the
// whole file, as the codec carries state from frame to frame. A tail shorter than 160 samples is
// dropped: 400 samples give two frames.
std::string Encode(const std::vector<std::int16_t>& speech, int bitRate = 0) {
    AmrEncoder encoder(bitRate);
    std::string file(Voice::AmrMagic);
    for (std::size_t at = 0; at + 160 <= speech.size(); at += 160)
        encoder.Encode(std::span<const std::int16_t, 160>(speech.data() + at, 160), file);
    return file;
}

TEST_F(VoiceTest, AmrSpeechDecodesToItsLengthAndLoudnessAtEveryMode) {
    const std::vector<std::int16_t> tone = Tone(8000);
    const std::vector<std::int16_t> original = tone;
    // The rate chosen is the highest mode not above the one asked; 0 takes the top mode and a rate
    // below all modes takes the lowest. A frame lasts 20 ms and has one header byte: 12200 bits a
    // second make 244 bits, so 31 bytes and the header are 32. For 7950 it is 159 bits, 20 bytes
    // and the header.
    const struct {
        int asked, chosen;
        std::size_t frameBytes;
    } modes[] = {{0, 12200, 32}, {99999, 12200, 32}, {8000, 7950, 21}, {7950, 7950, 21}, {100, 4750, 13}};
    for (const auto& mode : modes) {
        EXPECT_EQ(AmrEncoder(mode.asked).BitRate(), mode.chosen) << mode.asked;
        const std::string file = Encode(tone, mode.asked);
        // 8000 samples are 50 frames, so the top mode adds 1600 bytes to the magic.
        EXPECT_EQ(file.size(), Voice::AmrMagic.size() + 50 * mode.frameBytes) << mode.asked;
        const std::vector<std::int16_t> back = DecodeAmr(file, "tone.amr");
        // Fatal on a mismatch, because Rms below reads up to sample 8000 without a check of its
        // own.
        ASSERT_EQ(back.size(), tone.size());
        // A lossy codec for speech: the loudness survives, past its first frames of warming up.
        EXPECT_NEAR(Rms(back, 1600, 8000) / Rms(tone, 1600, 8000), 1.0, 0.2) << mode.asked;
    }
    EXPECT_EQ(tone, original) << "the speech given is left as it was";
    // Ten frames of zeros. A lossy codec need not give exact zeros back, hence a small limit
    // instead of equality.
    const std::vector<std::int16_t> quiet = DecodeAmr(Encode(std::vector<std::int16_t>(1600)), "quiet.amr");
    EXPECT_LT(Rms(quiet, 0, quiet.size()), 50);
}

TEST_F(VoiceTest, ABrokenAmrFileIsAnErrorThatNamesIt) {
    const std::string good = Encode(Tone(320));
    // In turn: no magic at all, a wrong magic, a last frame three bytes short, and a header whose
    // type field, bits 3 to 6, holds 9, while the speech modes are 0 to 7.
    const std::string cases[] = {"", "RIFF", good.substr(0, good.size() - 3),
                                 std::string(Voice::AmrMagic) + char(9 << 3) + std::string(5, '\0')};
    for (const std::string& bytes : cases) {
        try {
            DecodeAmr(bytes, "bad.amr");
            ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
        } catch (const Voice::AmrFormatError& error) {
            EXPECT_NE(std::string(error.what()).find("bad.amr"), std::string::npos) << error.what();
        }
    }
    // The magic alone is a whole file with no frames, so it gives no samples and no error.
    EXPECT_TRUE(DecodeAmr(Voice::AmrMagic, "empty.amr").empty());
}

/// What the loopback server was sent, copied out of its thread.
struct Upload {
    // Taken by the route for its whole write and by the test for each look, so whoever sees the
    // new count also sees all the fields of that request.
    std::mutex lock;
    std::string token, rate, transform, fileName, contentType, bytes;
    int count = 0;
};

TEST_F(VoiceTest, ARecordingOfTheMicrophoneIsAnAmrFileThatUploadsAndPlaysBack) {
    WakeGrant();
    Microphone(Tone(16000));
    // What an earlier run left in the voice folder goes when the wrapper starts.
    const auto voiceDir = data.Path() / "voice_dir";
    std::filesystem::create_directories(voiceDir / "old");
    std::ofstream(voiceDir / "old" / "a.amr") << "x";
    std::ofstream(voiceDir / "b.amr") << "y";
    auto* object = new kiln::Sceno("Voice");
    auto* plugin = object->AddComponent<VoicePlugin>();
    auto* wrapper = object->AddComponent<VoiceWrapper>();
    plugin->recordFailAmpThreshold = 1000;  // Silence before the first samples arrive stops nothing.
    Frames();
    ASSERT_TRUE(plugin->isReady);
    EXPECT_EQ(wrapper->DataPath(), voiceDir.string());
    EXPECT_TRUE(std::filesystem::is_empty(voiceDir));

    LoopbackServer server;
    Upload upload;
    server.Routes().Post("/voice", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard guard(upload.lock);
        ++upload.count;
        upload.token = request.get_header_value("quinode-token");
        upload.rate = request.get_file_value("rate").content;
        upload.transform = request.get_file_value("transform").content;
        const auto audio = request.get_file_value("audio");
        upload.fileName = audio.filename;
        upload.contentType = audio.content_type;
        upload.bytes = audio.content;
        response.set_content("{\"ok\":1}", "application/json");
    });
    server.Start();
    // A refused upload returns -1; one that is taken up returns a number from 0 upwards, as
    // checked further down.
    EXPECT_EQ(wrapper->uploadVoice(server.Url("/voice"), "secret"), -1) << "nothing recorded yet";

    wrapper->startRecord();
    EXPECT_EQ(wrapper->getRecordingAmplitude(), 0) << "no poll yet";
    const auto file = voiceDir / VoiceWrapper::_myVoiceFileName;
    // Two seconds of tone reach the recording, then silence.
    ASSERT_TRUE(FramesUntil([&] { return plugin->amplitudeValue > 0; }));
    EXPECT_GT(wrapper->getRecordingAmplitude(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Frames();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the file appears when the recording ends";
    wrapper->stopRecord();
    EXPECT_EQ(wrapper->getRecordingAmplitude(), 0) << "not recording";
    const std::vector<std::int16_t> recorded = DecodeAmr(Contents(file), file.string());
    // At least the two seconds of tone at 8000 samples a second. The silence that follows may make
    // it longer.
    ASSERT_GE(recorded.size(), 16000u);
    std::size_t loud = 0;
    // Loudness is judged per 20 ms frame, since one figure for the whole recording would sink with
    // the length of the silence after the tone. Asking for 90 of 100 frames leaves room for the
    // codec's warm-up and the edges of the tone.
    for (std::size_t at = 0; at + 160 <= recorded.size(); at += 160)
        if (Rms(recorded, at, at + 160) > 4000) ++loud;
    EXPECT_GE(loud, 90u) << "most of the tone's 100 frames";

    const auto uploads = [&](int count) {
        // The lock is taken anew for each look and let go while frames run, so the server's thread
        // can get in to write.
        return FramesUntil([&] {
            std::lock_guard guard(upload.lock);
            return upload.count == count;
        });
    };
    const int request = wrapper->uploadVoice(server.Url("/voice"), "secret");
    EXPECT_GE(request, 0);
    ASSERT_TRUE(uploads(1));
    {
        std::lock_guard guard(upload.lock);
        EXPECT_EQ(upload.token, "secret");
        EXPECT_EQ(upload.rate, "8000");
        EXPECT_EQ(upload.transform, "0");
        EXPECT_EQ(upload.fileName, "voice.amr");
        EXPECT_EQ(upload.contentType, "audio/amr");
        EXPECT_EQ(upload.bytes, Contents(file));
    }
    EXPECT_GE(wrapper->uploadOptVoice(server.Url("/voice"), "t2", "audio/aac"), 0);
    ASSERT_TRUE(uploads(2));
    {
        std::lock_guard guard(upload.lock);
        // The content type given also sets the ending of the uploaded name: audio/aac makes it
        // voice.aac.
        EXPECT_EQ(upload.fileName, "voice.aac");
        EXPECT_EQ(upload.contentType, "audio/aac");
    }

    // The wrapper counts volume from 0 to 100 and the plugin from 0 to 1. 150 is cut to the top,
    // so it reads as 1.0 in one and 100 in the other.
    wrapper->setPlayVolume(150);
    EXPECT_EQ(plugin->getPlayVolume(), 1.0f);
    EXPECT_EQ(wrapper->getPlayVolume(), 100);
    wrapper->startPlay(VoiceWrapper::_myVoiceFileName);
    EXPECT_TRUE(plugin->isPlaying);
    ASSERT_TRUE(FramesUntil([&] { return !plugin->isPlaying; }));
    // The first number is the event: 0 a recording started, 1 it stopped, 2 playback started, 3
    // playback ended. Event 4, seen in later tests, is an error with its code as text.
    EXPECT_EQ(VoiceRecords(), (std::vector<Record>{{0, ""}, {1, ""}, {2, ""}, {3, ""}}));

    kiln::ProcessStates::DropAll();  // Closes the speaker's file.
    const std::string speaker = Contents(disk.Speaker());
    std::vector<float> mix(speaker.size() / sizeof(float));
    // Copied instead of cast, since the bytes of a string are neither aligned nor typed as floats.
    std::memcpy(mix.data(), speaker.data(), mix.size() * sizeof(float));
    const auto heard = std::count_if(mix.begin(), mix.end(), [](float s) { return std::abs(s) > 0.2f; });
    // A second of two channels at 48 kHz is 96000 floats. A tone passes near zero in each cycle,
    // so only part of them exceed 0.2, and half is enough here.
    EXPECT_GT(heard, 48000) << "a second of the tone, both sides, at 48 kHz or more";
}

TEST_F(VoiceTest, ARecordingThatHearsNothingStopsAtItsSecondPollWithErrorTwo) {
    WakeGrant();
    // Ten seconds of zeros, far more than the recording lasts, so it is the silence that ends it
    // and not a lack of input.
    Microphone(std::vector<std::int16_t>(80000));
    auto* object = new kiln::Sceno("Voice");
    auto* plugin = object->AddComponent<VoicePlugin>();
    auto* wrapper = object->AddComponent<VoiceWrapper>();
    Frames();
    wrapper->startRecord();
    // A poll each time half a second has passed; the second silent one stops the recording.
    int frames = 0;
    while (plugin->recordFailAmpCnt < 1 && frames < 100) Frames(), ++frames;
    // One silent poll is only counted; the recording goes on until the second.
    EXPECT_TRUE(plugin->isRecording);
    while (plugin->isRecording && frames < 100) Frames(), ++frames;
    EXPECT_EQ(plugin->recordFailAmpCnt, 2);
    // frames runs on through both loops, so these bounds cover the two half-second waits together.
    EXPECT_GE(frames, 11) << "about a second";
    EXPECT_LE(frames, 13);
    // The stop is recorded before the error that explains it, and the file checked below is still
    // written.
    EXPECT_EQ(VoiceRecords(), (std::vector<Record>{{0, ""}, {1, ""}, {4, "2"}}));
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "voice_dir" / VoiceWrapper::_myVoiceFileName));
}

TEST_F(VoiceTest, FailuresOfTheDesktopDevicesComeBackAsErrorCodes) {
    // SDL takes its audio driver from this variable, and an unknown name makes opening the audio
    // fail. It has to be set before anything starts SDL's audio.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    WakeGrant();
    auto* object = new kiln::Sceno("Voice");
    object->AddComponent<VoicePlugin>();
    auto* wrapper = object->AddComponent<VoiceWrapper>();
    Frames();
    wrapper->startRecord();
    Frames();
    // Written only after the first frames, because the wrapper empties the voice folder when it
    // starts. The temporary stream closes at the end of the statement, so the bytes are on disk
    // before playback asks for them. 0x60 shifted right by 3 is 12.
    std::ofstream(data.Path() / "voice_dir" / "broken.amr") << "#!AMR\n\x60";  // frame type 12
    wrapper->startPlay("broken.amr");
    wrapper->startPlay("missing.amr");
    Frames();
    // No frame runs between the two startPlay calls, and both starts are recorded ahead of both
    // errors. A broken file and a missing one share code 4.
    EXPECT_EQ(VoiceRecords(), (std::vector<Record>{{0, ""}, {4, "2"}, {2, ""}, {2, ""}, {4, "4"}, {4, "4"}}));
}

/// An Android side that answers levels from a list and counts permission checks.
struct ScriptedVoice {
    // The lambdas keep a pointer to this object, so it must stay in place for as long as the
    // plugin may call the class.
    ScriptedVoice() {
        auto table = std::make_shared<kiln::android::JavaMethodTable>("QNVoice");
        for (const char* name :
             {"Initialize", "StartRecording", "StopRecording", "StartPlaying", "StopPlaying"})
            table->Method(name, [](auto&) -> kiln::android::JavaValue { return {}; });
        table->Method("CheckPermission", [this](auto&) -> kiln::android::JavaValue {
            ++checks;
            return std::int32_t(0);
        });
        table->Method("GetRecordingAmplitude", [this](auto&) -> kiln::android::JavaValue {
            // Each call uses up one level; once the list is empty the answer is 0.
            const std::int32_t level = levels.empty() ? 0 : levels.front();
            if (!levels.empty()) levels.erase(levels.begin());
            return level;
        });
        kiln::android::JavaBridge::RegisterClass("QNVoice", table);
    }
    std::vector<std::int32_t> levels;
    int checks = 0;
};

TEST_F(VoiceTest, LevelsAreSharesOfTheLoudestYetAndReadOnlyWhileRecording) {
    ScriptedVoice android;
    android.levels = {100, 50, 400, 100};
    auto* plugin = (new kiln::Sceno("Voice"))->AddComponent<VoicePlugin>();
    plugin->Initialize();
    std::vector<std::int32_t> raised;
    plugin->onAmplitudeChange.Add([&](std::int32_t level) { raised.push_back(level); });
    plugin->startRecording("a.amr");
    for (int i = 0; i < 100 && raised.size() < 4; ++i) Frames();
    // Each level is a percentage of the loudest so far, itself included: 100 of 100 is 100, 50 of
    // 100 is 50, 400 becomes the new maximum and gives 100, and 100 of 400 is 25.
    EXPECT_EQ(raised, (std::vector<std::int32_t>{100, 50, 100, 25}));
    EXPECT_EQ(plugin->amplitudeMax, 400);
    EXPECT_EQ(plugin->getRecordingAmplitude(), 25);
    plugin->stopRecording();
    EXPECT_EQ(plugin->getRecordingAmplitude(), 0);
    // Stopping keeps the last level in the field; only the getter answers 0 when nothing is
    // recorded.
    EXPECT_EQ(plugin->amplitudeValue, 25);
}

TEST_F(VoiceTest, ErrorTextsAndPermissionChangesAreReadAsTheirCodes) {
    ScriptedVoice android;
    auto* plugin = (new kiln::Sceno("Voice"))->AddComponent<VoicePlugin>();
    plugin->Initialize();
    std::vector<VoicePlugin::ErrCode> raised;
    plugin->onErrorOccur.Add([&](VoicePlugin::ErrCode code) { raised.push_back(code); });
    // A code may come as its name or its number. Only "PlayStartFail" and "3" raise an event:
    // "NoErr" and "0" mean no error, and numbers out of range, a trailing space, empty text and
    // unknown words are ignored.
    for (const char* text : {"PlayStartFail", "3", "NoErr", "0", "9", "-1", "RecordStartFail ", "", "bogus"})
        plugin->errorHandler(text);
    EXPECT_EQ(raised, (std::vector<VoicePlugin::ErrCode>{VoicePlugin::ErrCode::PlayStartFail,
                                                         VoicePlugin::ErrCode::RecordStopFail}));

    // Only "0" allows; any other text denies, even one that is no number. The second "0" restores
    // ALLOW, so that "-7" has something to change.
    const struct {
        const char* text;
        Permission after;
    } changes[] = {{"0", Permission::ALLOW},
                   {"1", Permission::DENY},
                   {"x", Permission::DENY},
                   {"0", Permission::ALLOW},
                   {"-7", Permission::DENY}};
    for (const auto& change : changes) {
        plugin->onPermissionChange(change.text);
        EXPECT_EQ(plugin->_permission, change.after) << change.text;
    }
    // Back from the background: only a permission that is not allowed is asked again.
    const int before = android.checks;
    kiln::Engine::SetPaused(false);
    Frames();
    EXPECT_EQ(android.checks, before + 1);
    plugin->onPermissionChange("0");
    kiln::Engine::SetPaused(true);
    kiln::Engine::SetPaused(false);
    Frames();
    EXPECT_EQ(android.checks, before + 1);
}

TEST_F(VoiceTest, ThePermissionFollowsGrantsKeptAnswerAndAnApplication) {
    PlatformUtil::Grant* grant = WakeGrant();
    const struct {
        int kept;
        Permission seen;
    } cases[] = {{0, Permission::ALLOW}, {-1, Permission::NOT_CONFIRM}, {-2, Permission::DENY}};
    const std::string key = Android::PermissionKey("android.permission.RECORD_AUDIO");
    // A new plugin for each case, as the kept answer is read in Initialize().
    for (const auto& c : cases) {
        kiln::PlayerPrefs::SetInt(key, c.kept);
        auto* plugin = (new kiln::Sceno("Voice"))->AddComponent<VoicePlugin>();
        plugin->Initialize();
        EXPECT_EQ(plugin->_permission, c.seen) << c.kept;
    }
    kiln::PlayerPrefs::DeleteKey(key);
    auto* plugin = (new kiln::Sceno("Voice"))->AddComponent<VoicePlugin>();
    plugin->Initialize();
    // With no kept answer the state is the same as for a kept -1.
    EXPECT_EQ(plugin->_permission, Permission::NOT_CONFIRM);
    plugin->applyPermission();
    Frames();
    EXPECT_EQ(plugin->_permission, Permission::ALLOW) << "the desktop grants what is asked";
    EXPECT_EQ(grant->GetPermissionState("record_audio"), PlatformUtil::Grant::GRANTED);
}

TEST_F(VoiceTest, TheActivityRecordsAndPlaysForVoiceChatAndEachFinishIsReportedOnce) {
    Microphone(Tone(4000));
    auto* chat = (new kiln::Sceno(Android::VoiceChatReceiver))->AddComponent<VoiceChat>();
    EXPECT_EQ(chat->GetRecordStatus(), -1);
    chat->StartRecord();
    EXPECT_EQ(chat->my_voice_path, data.Path().string() + "/MyVoices/qn_p9_record.amr");
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() / "OtherVoices"));
    EXPECT_EQ(chat->GetRecordStatus(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Frames();
    chat->StopRecord();
    Frames();
    EXPECT_EQ(chat->GetRecordStatus(), 1);
    // Reading the finish uses it up: 1 is given once, then -1 until the next recording.
    EXPECT_EQ(chat->GetRecordStatus(), -1);
    EXPECT_GT(DecodeAmr(Contents(chat->my_voice_path), "record").size(), 0u);

    chat->PlayVoice("MyVoices/qn_p9_record.amr");
    EXPECT_EQ(chat->GetPlayStatus(), -1);
    // Watches the field itself, because GetPlayStatus() would take the finish away before the
    // check below.
    ASSERT_TRUE(FramesUntil([&] { return chat->play_status == 1; }));
    EXPECT_EQ(chat->GetPlayStatus(), 1);
    EXPECT_EQ(chat->GetPlayStatus(), -1);
    // A file that cannot be played is over at once.
    chat->PlayVoice("nothing.amr");
    Frames();
    EXPECT_EQ(chat->GetPlayStatus(), 1);

    // Without an activity nothing happens.
    chat->Uninit();
    // Uninit() goes first, so that StartRecord() has to set itself up again, now with no activity
    // to find. It still counts as inited, but holds no activity and starts nothing.
    kiln::android::JavaBridge::SetCurrentActivity(nullptr);
    chat->StartRecord();
    EXPECT_EQ(chat->GetRecordStatus(), -1);
    EXPECT_TRUE(chat->is_inited);
    EXPECT_FALSE(chat->activity);
}

}  // namespace
}  // namespace hbr::test
