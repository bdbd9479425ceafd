/*
 * Carries captured sound through the AMR encoder into a file, and decoded AMR files into the mix.
 * A frame step calls Pump(), which encodes the whole frames captured so far, and then checks
 * whether a playback has run out. A non-null `recording` means one is running; a non-empty
 * `failure` means one broke off and StopRecording has yet to report it.
 */
#include "platform/voice/voice_device.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "kiln/audio/audio_clip.h"
#include "kiln/audio/recorder.h"
#include "kiln/core/engine.h"
#include "kiln/io/file_writer.h"
#include "platform/voice/amr.h"

namespace hbr::Voice {

// All that one recording owns. Only StopRecording commits the file; dropping a Take at any other
// point leaves it uncommitted.
struct VoiceDevice::Take {
    Take(const std::filesystem::path& path, int bitRate) : file(path), encoder(bitRate), recorder(AmrRate) {}

    kiln::io::FileWriter file;
    AmrEncoder encoder;
    kiln::AudioRecorder recorder;
    std::vector<std::int16_t> pending;  ///< Captured, not yet a whole frame.
    std::string frames;                 ///< Encoded this pump, reused.
    int peak = 0;
};

VoiceDevice::VoiceDevice() {
    stepKey = kiln::Engine::AddStep(kiln::FrameStep::Platform, [this] { Step(); });
}

// The step holds `this`, so it must be gone before the object is.
VoiceDevice::~VoiceDevice() {
    kiln::Engine::RemoveStep(stepKey);
}

void VoiceDevice::StartRecording(const std::filesystem::path& path, int bitRate) {
    recording.reset();
    // An error left by an earlier recording must not be reported for the new one.
    failure.clear();
    // Built in a local first: if the file, encoder or recorder throws, `recording` stays null.
    auto made = std::make_unique<Take>(path, bitRate);
    made->file.Write(AmrMagic);
    recording = std::move(made);
}

// Encodes whole frames and keeps the rest for the next call. With 100 samples pending and 500 new
// ones, 480 become three frames and 120 stay.
void VoiceDevice::Encode(Take& r) {
    // Samples before this index were measured by an earlier call and may belong to a level already
    // taken.
    const std::size_t before = r.pending.size();
    r.recorder.Read(r.pending);
    for (std::size_t i = before; i < r.pending.size(); ++i)
        r.peak = std::max(r.peak, std::abs(static_cast<int>(r.pending[i])));
    // The lowest sample, -32768, has the magnitude 32768, one above the promised range.
    r.peak = std::min(r.peak, 32767);
    const std::size_t whole = r.pending.size() / AmrFrameSamples * AmrFrameSamples;
    if (whole == 0) return;
    r.frames.clear();
    for (std::size_t at = 0; at < whole; at += AmrFrameSamples)
        r.encoder.Encode(
            std::span<const std::int16_t, AmrFrameSamples>(r.pending.data() + at, AmrFrameSamples), r.frames);
    r.pending.erase(r.pending.begin(), r.pending.begin() + static_cast<std::ptrdiff_t>(whole));
    r.file.Write(r.frames);
}

void VoiceDevice::Pump() {
    if (!recording) return;
    try {
        Encode(*recording);
    } catch (const std::exception& error) {
        // The file cannot take more: the recording is over, and stopping it reports why.
        failure = error.what();
        recording.reset();
    }
}

bool VoiceDevice::StopRecording() {
    Pump();
    // Emptying the text reports a failure once; another stop then returns false.
    if (!failure.empty()) throw std::runtime_error("the recording failed: " + std::exchange(failure, {}));
    if (!recording) return false;
    // Moved out first, so the recording is over even if a write below throws.
    const std::unique_ptr<Take> r = std::move(recording);
    Encode(*r);
    if (!r->pending.empty()) {
        // The last frame is filled out with silence.
        r->pending.resize(AmrFrameSamples, 0);
        r->frames.clear();
        r->encoder.Encode(std::span<const std::int16_t, AmrFrameSamples>(r->pending.data(), AmrFrameSamples),
                          r->frames);
        r->file.Write(r->frames);
    }
    r->file.Commit();
    return true;
}

int VoiceDevice::TakeAmplitude() {
    // Brings in what was captured since the last frame step before the level is read.
    Pump();
    return recording ? std::exchange(recording->peak, 0) : 0;
}

void VoiceDevice::StartPlaying(const std::filesystem::path& path, float volume) {
    // The old playback ends even if the new file cannot be played, and without a call to
    // onPlayEnd.
    StopPlaying();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::vector<std::int16_t> samples = DecodeAmr(bytes.str(), path.string());
    std::vector<float> sound(samples.size());
    // Scales to -1.0 up to just under 1.0: -32768 gives -1.0 and 16384 gives 0.5.
    std::transform(samples.begin(), samples.end(), sound.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    auto clip = kiln::AudioClip::Create(path.filename().string(), std::move(sound), 1, AmrRate);
    if (!player.Play(clip, volume))
        throw std::runtime_error("too many sounds at once to play " + path.string());
    // Set last, so a start that threw never leads Step() to announce an end.
    playing = true;
}

void VoiceDevice::PausePlaying() {
    player.Pause();
}

void VoiceDevice::ResumePlaying() {
    player.Resume();
}

bool VoiceDevice::StopPlaying() {
    const bool was = playing;
    player.Stop();
    playing = false;
    return was;
}

void VoiceDevice::Step() {
    Pump();
    if (playing && !player.Active()) {
        // Cleared before the callback, which may itself start another playback.
        playing = false;
        if (onPlayEnd) onPlayEnd();
    }
}

}  // namespace hbr::Voice
