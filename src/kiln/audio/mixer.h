#pragma once
// The mixer: sums the playing voices into the output, resampled to the output's rate.
//
// Two threads meet here. The main thread starts voices and changes their settings; the render side
// (the sound device's callback thread, or the main thread itself when there is no device) mixes them.
// Voices started on the main thread wait in a list of its own until Publish() hands them over under a
// lock that the render side only ever tries: it never waits, and it never allocates or frees. Settings
// are atomics that the render side reads once per block. A voice that ends (or is stopped) is marked
// ended by the render side, which never touches it again; the main thread frees it in Collect().

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kiln {

/// Decoded sound: interleaved samples in [-1, 1]. Immutable once made, so both threads may read it.
struct ClipData {
    std::vector<float> samples;
    int channels = 1;
    int frequency = 44100;
    /// Frames (samples per channel).
    std::int64_t Frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
};

/// One sound being played. Made and freed by the mixer; the main thread holds it until it has ended.
class Voice {
public:
    /// Volume, mute and the source's volume folded into one factor.
    std::atomic<float> gain{1};
    std::atomic<float> pitch{1};
    std::atomic<bool> loop{false};
    std::atomic<bool> paused{false};
    /// Set by the main thread; the render side ends the voice at its next block.
    std::atomic<bool> stop{false};
    /// A new place in the clip, in seconds; negative when none is asked for.
    std::atomic<double> seek{-1};

    /// The place in the clip, in clip frames; written by the render side after each block.
    double Position() const { return position.load(std::memory_order_relaxed); }
    /// True once the render side has let the voice go.
    bool Ended() const { return ended.load(std::memory_order_acquire); }
    const std::shared_ptr<const ClipData>& Clip() const { return clip; }

    /// Main thread only: who to tell when the voice is freed.
    void* owner = nullptr;

private:
    friend class Mixer;
    std::shared_ptr<const ClipData> clip;
    std::int64_t startFrame = 0;  ///< Output frame (on the mixer's clock) at which it starts.
    double start = 0;             ///< First place in the clip, in clip frames.
    float lastGain = -1;          ///< Render side: the gain of the last block, ramped from.
    std::atomic<double> position{0};
    std::atomic<bool> ended{false};
};

class Mixer {
public:
    /// Voices alive at once; a start beyond this is refused.
    static constexpr std::size_t MaxVoices = 256;

    Mixer(int rate, int channels);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int Rate() const { return rate; }
    int Channels() const { return channels; }

    // ---- main thread ----

    /// A new voice of `clip` from `offset` seconds, starting at output frame `startFrame` (or at once when
    /// that has passed). Null when too many voices are alive. It plays from the next Publish().
    Voice* Start(std::shared_ptr<const ClipData> clip, double offset = 0, std::int64_t startFrame = 0);
    /// Hands the voices started since the last call to the render side.
    void Publish();
    /// Frees the voices that have ended, first calling `forget(owner, voice)` for each that has an owner.
    void Collect(void (*forget)(void* owner, Voice* voice));
    /// Frees every voice, telling its owner; only once nothing renders any more.
    void Release(void (*forget)(void* owner, Voice* voice));
    std::size_t VoiceCount() const { return voices.size(); }

    /// Multiplies the whole mix (the listener's volume).
    void SetMasterGain(float gain) { masterGain.store(gain, std::memory_order_relaxed); }
    float MasterGain() const { return masterGain.load(std::memory_order_relaxed); }
    /// While paused the output is silent and no voice moves.
    void SetPaused(bool paused) { mixPaused.store(paused, std::memory_order_relaxed); }
    bool Paused() const { return mixPaused.load(std::memory_order_relaxed); }

    /// Output frames rendered so far: the mixer's clock. Safe from any thread.
    std::int64_t Clock() const { return clock.load(std::memory_order_acquire); }

    // ---- render side ----

    /// Mixes `frames` frames into `out` (interleaved, `Channels()` wide), overwriting it.
    void Render(float* out, int frames);

private:
    void TakeHandoff();
    /// Adds one voice into the block; false when it has ended.
    bool MixVoice(Voice& voice, float* out, int frames, std::int64_t blockStart);

    const int rate;
    const int channels;
    std::atomic<float> masterGain{1};
    std::atomic<bool> mixPaused{false};
    std::atomic<std::int64_t> clock{0};

    // Main thread.
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<Voice*> unpublished;

    // Shared, under `handoff`.
    std::mutex handoff;
    std::vector<Voice*> inbox;

    // Render side.
    std::vector<Voice*> live;
};

}  // namespace kiln
