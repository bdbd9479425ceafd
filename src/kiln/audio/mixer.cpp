/*
 * Mixes voices into output blocks and moves them between threads through four lists. `voices` owns
 * every voice; the others hold bare pointers, which Start puts in `unpublished`, Publish moves to
 * `inbox` and Render takes into `live`. Render drops a finished voice from `live` before Collect
 * may free it, which keeps those pointers valid. The clock advances with each rendered block and
 * decides when scheduled voices begin.
 */
#include "kiln/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace kiln {

// MixVoice divides by the rate, hence at least 1.
Mixer::Mixer(int rate, int channels) : rate(std::max(rate, 1)), channels(std::clamp(channels, 1, 8)) {
    // Both lists hold at most every voice alive; reserving that much keeps the render side from ever
    // allocating.
    voices.reserve(MaxVoices);
    unpublished.reserve(MaxVoices);
    inbox.reserve(MaxVoices);
    live.reserve(MaxVoices);
}

Mixer::~Mixer() = default;

Voice* Mixer::Start(std::shared_ptr<const ClipData> clip, double offset, std::int64_t startFrame) {
    if (!clip || voices.size() >= MaxVoices) return nullptr;
    auto voice = std::make_unique<Voice>();
    const double frames = static_cast<double>(clip->Frames());
    // Seconds become clip frames: 1.5 at 44100 is 66150. An offset past the end is held at the
    // end, where a voice that does not loop ends in its first audible block.
    voice->start = std::clamp(offset * clip->frequency, 0.0, frames);
    voice->position.store(voice->start, std::memory_order_relaxed);
    voice->startFrame = startFrame;
    voice->clip = std::move(clip);
    Voice* made = voice.get();
    voices.push_back(std::move(voice));
    unpublished.push_back(made);
    return made;
}

void Mixer::Publish() {
    if (unpublished.empty()) return;
    std::lock_guard lock(handoff);
    inbox.insert(inbox.end(), unpublished.begin(), unpublished.end());
    unpublished.clear();
}

// Closes the gaps in place: moving a kept voice over an ended one frees the latter, and erase
// frees the rest. `forget` runs while its voice still exists and must not call Start, which would
// append to the list being compacted.
void Mixer::Collect(void (*forget)(void* owner, Voice* voice)) {
    auto kept = voices.begin();
    for (auto& voice : voices) {
        if (!voice->Ended()) {
            *kept++ = std::move(voice);
            continue;
        }
        if (voice->owner && forget) forget(voice->owner, voice.get());
    }
    voices.erase(kept, voices.end());
}

void Mixer::Release(void (*forget)(void* owner, Voice* voice)) {
    // Owners are told before anything is freed. The bare pointers are then cleared without the
    // lock, hence the need for rendering to have stopped.
    for (auto& voice : voices)
        if (voice->owner && forget) forget(voice->owner, voice.get());
    voices.clear();
    unpublished.clear();
    inbox.clear();
    live.clear();
}

void Mixer::TakeHandoff() {
    std::unique_lock lock(handoff, std::try_to_lock);
    // Busy means the main thread is adding voices right now; they are taken at the next block.
    if (!lock.owns_lock() || inbox.empty()) return;
    live.insert(live.end(), inbox.begin(), inbox.end());
    inbox.clear();
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    // MixVoice adds to what is there, so the block must start at zero.
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    TakeHandoff();
    const std::int64_t blockStart = clock.load(std::memory_order_relaxed);
    if (!mixPaused.load(std::memory_order_relaxed)) {
        // Survivors slide to the front, which needs no allocation. The release store below pairs
        // with the acquire in Ended(), so the main thread sees this side's writes before freeing
        // the voice.
        auto kept = live.begin();
        for (Voice* voice : live) {
            if (MixVoice(*voice, out, frames, blockStart))
                *kept++ = voice;
            else
                voice->ended.store(true, std::memory_order_release);  // Its last touch here.
        }
        live.erase(kept, live.end());
        // Applied before clamping, so a low master volume can rescue a loud sum: 0.8 + 0.7 at
        // master 0.5 is 0.75, not a clipped 1.
        const float master = masterGain.load(std::memory_order_relaxed);
        for (float* sample = out; sample != out + static_cast<std::size_t>(frames) * channels; ++sample)
            *sample = std::clamp(*sample * master, -1.0f, 1.0f);
    } else {
        // Stopped voices still end while the mix is paused, so that their owners learn of it.
        auto kept = live.begin();
        for (Voice* voice : live) {
            if (voice->stop.load(std::memory_order_relaxed))
                voice->ended.store(true, std::memory_order_release);
            else
                *kept++ = voice;
        }
        live.erase(kept, live.end());
    }
    // The clock runs on while the mix is paused, so a voice scheduled for a frame passed meanwhile
    // starts as soon as the pause ends.
    clock.store(blockStart + frames, std::memory_order_release);
}

bool Mixer::MixVoice(Voice& voice, float* out, int frames, std::int64_t blockStart) {
    if (voice.stop.load(std::memory_order_relaxed)) return false;
    const ClipData& clip = *voice.clip;
    const std::int64_t length = clip.Frames();
    // Also keeps fmod below from dividing by zero.
    if (length == 0) return false;
    double position = voice.position.load(std::memory_order_relaxed);
    if (const double seek = voice.seek.exchange(-1, std::memory_order_relaxed); seek >= 0)
        position = std::min(seek * clip.frequency, static_cast<double>(length));
    const float target = voice.gain.load(std::memory_order_relaxed);
    if (voice.paused.load(std::memory_order_relaxed)) {
        // Leaves no old gain to ramp from when the voice resumes.
        voice.lastGain = target;
        return true;
    }
    // A scheduled voice waits for its output frame.
    const int skip = static_cast<int>(std::clamp<std::int64_t>(voice.startFrame - blockStart, 0, frames));
    if (skip == frames) return true;

    const bool loop = voice.loop.load(std::memory_order_relaxed);
    // Clip frames per output frame: 44100 into 48000 at pitch 1 steps 0.91875. At pitch 0 the
    // voice holds its place and does not reach its end.
    const double step = static_cast<double>(clip.frequency) / rate *
                        std::max(voice.pitch.load(std::memory_order_relaxed), 0.0f);
    // A changed gain is ramped over the block, so that a volume change does not click.
    const float from = voice.lastGain < 0 ? target : voice.lastGain;
    const float rampStep = (target - from) / static_cast<float>(frames - skip);
    const float* data = clip.samples.data();
    const int clipChannels = clip.channels;
    const double end = static_cast<double>(length);
    float gain = from;
    bool playing = true;
    for (int frame = skip; frame < frames; ++frame) {
        // Checked before reading, so `at` stays inside the clip. fmod keeps the fraction, so a
        // loop of 100 frames goes from 100.5 to 0.5 without a jump, even when a step exceeds the
        // clip.
        if (position >= end) {
            if (!loop) {
                playing = false;
                break;
            }
            position = std::fmod(position, end);
        }
        const auto at = static_cast<std::int64_t>(position);
        const auto fraction = static_cast<float>(position - static_cast<double>(at));
        std::int64_t next = at + 1;
        // The last frame blends into the first when looping and otherwise into itself.
        if (next >= length) next = loop ? 0 : at;
        const float* a = data + at * clipChannels;
        const float* b = data + next * clipChannels;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        const float right = clipChannels > 1 ? a[1] + (b[1] - a[1]) * fraction : left;
        float* sample = out + static_cast<std::size_t>(frame) * channels;
        // Wider outputs get only their first two channels filled; the others stay silent.
        if (channels == 1) {
            sample[0] += (left + right) * 0.5f * gain;
        } else {
            sample[0] += left * gain;
            sample[1] += right * gain;
        }
        gain += rampStep;
        position += step;
    }
    voice.lastGain = target;
    // A voice reaching its end on the block's last frame still counts as playing and is ended by
    // the next block.
    voice.position.store(std::min(position, end), std::memory_order_relaxed);
    return playing;
}

}  // namespace kiln
