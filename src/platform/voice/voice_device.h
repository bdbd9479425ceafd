#pragma once
// The desktop's microphone and speaker as the Android-side voice classes use them: a recording from
// the default capture device goes into an AMR file, and AMR files are played into the mix.
//
// Main thread only. A frame step encodes what was captured since the last frame and notices the end of
// a playback. A recording's file is written under a temporary name and appears whole when it stops.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kiln/audio/audio.h"

namespace kiln::io {
class FileWriter;
}
namespace kiln {
class AudioRecorder;
}

namespace hbr::Voice {

class AmrEncoder;

class VoiceDevice {
public:
    VoiceDevice();
    ~VoiceDevice();
    VoiceDevice(const VoiceDevice&) = delete;
    VoiceDevice& operator=(const VoiceDevice&) = delete;

    /// Starts recording into `path` at the AMR mode for `bitRate` (0: the highest); a recording under
    /// way is dropped. Throws when there is no capture device or the file cannot be made.
    void StartRecording(const std::filesystem::path& path, int bitRate = 0);
    /// Encodes the rest and puts the file in place; false when nothing was recording. Throws when the
    /// file cannot be written (the recording is then dropped).
    bool StopRecording();
    /// A recording runs (one whose file failed has ended; stopping it reports the failure).
    bool Recording() const { return recording != nullptr; }
    /// The highest level captured since the last call, 0 to 32767; 0 while not recording.
    int TakeAmplitude();

    /// Plays the AMR file at `path` at `volume` (0 to 1) in place of what played. Throws when the file
    /// cannot be read or decoded, or the mix has no room.
    void StartPlaying(const std::filesystem::path& path, float volume);
    void PausePlaying();
    void ResumePlaying();
    /// Ends the playback; false when nothing played.
    bool StopPlaying();
    bool Playing() const { return playing; }
    /// Called when a playback reaches its end by itself.
    std::function<void()> onPlayEnd;

private:
    struct Take;
    static void Encode(Take& take);
    /// Encodes what was captured; a failure ends the recording and is kept for StopRecording.
    void Pump();
    void Step();

    std::unique_ptr<Take> recording;  ///< The recording under way.
    std::string failure;
    kiln::SoundPlayer player;
    bool playing = false;
    int stepKey = 0;
};

}  // namespace hbr::Voice
