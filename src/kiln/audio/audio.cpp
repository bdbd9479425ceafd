/*
 * Plays clips for audio sources and sound players through one process-wide system that owns the
 * mixer and the output device. Starting a sound takes a voice from the mixer, records its owner
 * and sets its controls through atomics, as the device callback renders on a thread of its own. At
 * the end of each frame the system collects ended voices, telling their owners to drop the
 * pointers, and then publishes the new ones. Without a device the same step renders into a scratch
 * buffer, so sounds still advance and end.
 */
#include "kiln/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <SDL.h>

#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"

namespace kiln {

/// The device, the mixer and the frame's hand-over between them.
class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Get() { return ProcessState<AudioSystem>::Get(); }
    static AudioSystem* Peek() { return ProcessState<AudioSystem>::Peek(); }

    Mixer& mix() { return *mixer; }
    bool HasDevice() const { return device != 0; }

private:
    static void Fill(void* mixer, Uint8* stream, int length);
    // The owner comes back as a void pointer, so it must have been stored as a VoiceOwner*; a
    // pointer to the derived class could have another address.
    static void Forget(void* owner, Voice* voice) { static_cast<VoiceOwner*>(owner)->Forget(voice); }
    /// End of frame: with no device, the mix moves on by the frame's real time; ended voices are let go
    /// and the frame's new ones handed over.
    void EndFrame();

    std::unique_ptr<Mixer> mixer;
    SDL_AudioDeviceID device = 0;
    // Whether SDL_InitSubSystem succeeded and therefore has to be matched by a quit, even when no
    // device could be opened.
    bool subsystem = false;
    int stepKey = 0;
    double owedFrames = 0;       ///< Silent mode: the part of a frame not yet rendered.
    std::vector<float> scratch;  ///< Silent mode: the output nobody hears.
};

namespace {

constexpr int SilentRate = 48000;
constexpr int SilentBlock = 1024;

/// Stops a voice and forgets it: the mixer frees it once it has ended.
void LetGo(Voice*& voice) {
    // Clearing the owner means no Forget call reaches an object that has let go of the voice,
    // which may be deleted by then.
    if (!voice) return;
    voice->stop.store(true, std::memory_order_relaxed);
    voice->owner = nullptr;
    voice = nullptr;
}

float Clamp01(float value) {
    // The finite check comes first because std::clamp would hand a NaN straight back.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

AudioSystem::AudioSystem() {
    subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem) {
        SDL_AudioSpec wanted{};
        wanted.freq = 48000;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &Fill;
        SDL_AudioSpec got{};
        // Any rate will do, as the mixer resamples; SDL converts the sample format and channels for us.
        mixer = std::make_unique<Mixer>(48000, 2);
        wanted.userdata = mixer.get();
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        // The device may insist on another rate, say 44100. It is then closed before the mixer its
        // callback points to is replaced, and opened again at that rate with no changes allowed.
        // If this second attempt fails, the silent branch below takes over.
        if (device != 0 && got.freq != mixer->Rate()) {
            SDL_CloseAudioDevice(device);
            mixer = std::make_unique<Mixer>(got.freq, 2);
            wanted.freq = got.freq;
            wanted.userdata = mixer.get();
            device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
        }
    }
    if (device == 0) {
        debug::Log(std::string("No sound device (") + SDL_GetError() + "): sound plays silently");
        mixer = std::make_unique<Mixer>(SilentRate, 2);
        // Room for the largest silent block: 1024 frames of 2 channels, 2048 floats.
        scratch.resize(static_cast<std::size_t>(SilentBlock) * 2);
    } else {
        // SDL opens a device paused, so the callback first runs from here on.
        SDL_PauseAudioDevice(device, 0);
    }
    stepKey = Engine::AddStep(FrameStep::EndOfFrame, [this] { EndFrame(); });
}

AudioSystem::~AudioSystem() {
    // The step captures `this`, so it must be gone before the members it uses.
    Engine::RemoveStep(stepKey);
    if (device != 0) SDL_CloseAudioDevice(device);  // Waits for the callback to return.
    // The render side is gone: every voice can go, and its source must forget it.
    mixer->Release(&Forget);
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::Fill(void* mixer, Uint8* stream, int length) {
    auto& mix = *static_cast<Mixer*>(mixer);
    // The length is in bytes: 8192 bytes of stereo floats are 8192 / (4 * 2) = 1024 frames.
    const int frames = length / static_cast<int>(sizeof(float) * mix.Channels());
    mix.Render(reinterpret_cast<float*>(stream), frames);
}

void AudioSystem::EndFrame() {
    if (device == 0) {
        // At 48000 Hz a frame of 0.05 s owes 2400 sample frames, rendered as 1024, 1024 and 352.
        // The fraction below one is carried over, so the clock does not drift from real time.
        owedFrames += static_cast<double>(Time::unscaledDeltaTime()) * mixer->Rate();
        while (owedFrames >= 1) {
            const int frames = static_cast<int>(std::min<double>(owedFrames, SilentBlock));
            mixer->Render(scratch.data(), frames);
            owedFrames -= frames;
        }
    }
    mixer->Collect(&Forget);
    mixer->Publish();
}

// ---- AudioSource ----

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
    type.Field<&AudioSource::clipValue>("clip")
        .Field<&AudioSource::volumeValue>("volume")
        .Field<&AudioSource::pitchValue>("pitch")
        .Field<&AudioSource::loopValue>("loop")
        .Field<&AudioSource::muteValue>("mute")
        .Field<&AudioSource::playOnAwakeValue>("playOnAwake");
}

AudioSource::~AudioSource() = default;

void AudioSource::OnBeforeDelete() {
    // Stopping here takes this source off its voices while it still exists; the destructor itself
    // does nothing about them.
    Stop();
    Behaviour::OnBeforeDelete();
}

void AudioSource::OnEnable() {
    // Applies each time the component is enabled, not just the first.
    if (playOnAwakeValue && clipValue) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::SetClip(Ref<AudioClip> value) {
    if (value == clipValue) return;
    // Only the main voice belongs to the clip; one-shots play on.
    LetGo(voice);
    paused = false;
    stoppedTime = 0;
    clipValue = std::move(value);
}

void AudioSource::SetVolume(float value) {
    volumeValue = Clamp01(value);
    UpdateVoices();
}

void AudioSource::SetPitch(float value) {
    pitchValue = std::isfinite(value) ? std::clamp(value, 0.0f, 3.0f) : 1.0f;
    UpdateVoices();
}

void AudioSource::SetLoop(bool value) {
    loopValue = value;
    // One-shots are left out and do not follow the loop setting.
    if (voice) voice->loop.store(value, std::memory_order_relaxed);
}

void AudioSource::SetMute(bool value) {
    muteValue = value;
    UpdateVoices();
}

// One-shots multiply the source's volume by their own scale: 0.5 with a scale of 0.8 gives 0.4.
// The volume is clamped again, so the gain does not rely on the value having come through
// SetVolume.
float AudioSource::GainOf(const Voice& of) const {
    if (muteValue) return 0;
    const float base = Clamp01(volumeValue);
    if (&of == voice) return base;
    for (std::size_t i = 0; i < shots.size(); ++i)
        if (shots[i] == &of) return base * shotGains[i];
    return base;
}

void AudioSource::UpdateVoices() {
    const float speed = std::isfinite(pitchValue) ? std::clamp(pitchValue, 0.0f, 3.0f) : 1.0f;
    if (voice) {
        voice->gain.store(GainOf(*voice), std::memory_order_relaxed);
        voice->pitch.store(speed, std::memory_order_relaxed);
    }
    for (Voice* shot : shots) {
        shot->gain.store(GainOf(*shot), std::memory_order_relaxed);
        shot->pitch.store(speed, std::memory_order_relaxed);
    }
}

// Replaces the main voice with a new one that starts at `offset` seconds into the clip, once the
// mixer's clock reaches `startFrame`. The offset is passed by value, so callers can hand in
// stoppedTime although it is reset here.
void AudioSource::Begin(double offset, std::int64_t startFrame) {
    if (!clipValue) return;
    LetGo(voice);
    paused = false;
    stoppedTime = 0;
    voice = AudioSystem::Get().mix().Start(clipValue->Data(), offset, startFrame);
    if (!voice) {
        debug::Warning("Too many sounds at once: '" + clipValue->Name() + "' is not played", this);
        return;
    }
    // Owner, loop, gain and pitch are set before EndFrame publishes the voice, so it is not heard
    // with default settings first.
    voice->owner = static_cast<VoiceOwner*>(this);
    voice->loop.store(loopValue, std::memory_order_relaxed);
    UpdateVoices();
}

void AudioSource::Play() {
    // A paused voice carries on where it was. Otherwise the clip starts afresh, even if it is
    // playing, from the time SetTime stored while there was no voice.
    if (voice && paused) {
        UnPause();
        return;
    }
    Begin(stoppedTime, 0);
}

void AudioSource::PlayDelayed(float delay) {
    if (!clipValue) return;
    Mixer& mix = AudioSystem::Get().mix();
    const double seconds = std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0;
    // Counted from the mixer's present clock: 0.5 s at 48000 Hz is 24000 frames ahead. Negative
    // and non-finite delays count as none.
    Begin(stoppedTime, mix.Clock() + static_cast<std::int64_t>(seconds * mix.Rate()));
}

void AudioSource::PlayScheduled(double time) {
    if (!clipValue) return;
    Mixer& mix = AudioSystem::Get().mix();
    const double at = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
    // An absolute time on the clock that dspTime reports: 2 s at 48000 Hz is frame 96000.
    Begin(stoppedTime, static_cast<std::int64_t>(at * mix.Rate()));
}

void AudioSource::Stop() {
    // LetGo clears just the loop's copy of each pointer, so the list has to be emptied afterwards.
    for (Voice* playing : shots) LetGo(playing);
    shots.clear();
    shotGains.clear();
    LetGo(voice);
    paused = false;
    stoppedTime = 0;
}

void AudioSource::Pause() {
    // With nothing to pause the flag stays off; a sound started later would otherwise be reported
    // as not playing.
    if (!voice && shots.empty()) return;
    paused = true;
    if (voice) voice->paused.store(true, std::memory_order_relaxed);
    for (Voice* shot : shots) shot->paused.store(true, std::memory_order_relaxed);
}

void AudioSource::UnPause() {
    paused = false;
    if (voice) voice->paused.store(false, std::memory_order_relaxed);
    for (Voice* shot : shots) shot->paused.store(false, std::memory_order_relaxed);
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    Voice* shot = AudioSystem::Get().mix().Start(clip->Data());
    if (!shot) {
        debug::Warning("Too many sounds at once: '" + clip->Name() + "' is not played", this);
        return;
    }
    shot->owner = static_cast<VoiceOwner*>(this);
    shots.push_back(shot);
    // Must stay in step with `shots`, as GainOf pairs the two by index. The scale has no upper
    // limit, so a shot can be louder than the source's own volume.
    shotGains.push_back(std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f);
    UpdateVoices();
}

bool AudioSource::isPlaying() const {
    if (paused) return false;
    // An ended voice keeps its pointer here until the end-of-frame collection, so the pointer
    // alone does not mean sound.
    if (voice && !voice->Ended()) return true;
    return std::any_of(shots.begin(), shots.end(), [](const Voice* shot) { return !shot->Ended(); });
}

float AudioSource::time() const {
    if (!voice) return stoppedTime;
    // A seek of zero or more is a request still waiting in the voice; returning it lets a caller
    // read back what SetTime has just set. Otherwise the position in clip frames is divided by the
    // clip's rate: 22050 at 44100 Hz is 0.5 s.
    const double seek = voice->seek.load(std::memory_order_relaxed);
    if (seek >= 0) return static_cast<float>(seek);
    if (voice->Ended()) return 0;
    return static_cast<float>(voice->Position() / voice->Clip()->frequency);
}

void AudioSource::SetTime(float seconds) {
    // Without a clip the length is 0, so any time becomes 0.
    const float length = clipValue ? clipValue->length() : 0;
    const float at = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
    if (voice)
        voice->seek.store(at, std::memory_order_relaxed);
    else
        stoppedTime = at;
}

// Reached through the mixer's Collect or Release for a voice it is about to free, so no pointer to
// it may remain. When the main voice goes, the next Play starts from the beginning.
void AudioSource::Forget(Voice* gone) {
    if (gone == voice) {
        voice = nullptr;
        paused = false;
        stoppedTime = 0;
        return;
    }
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (shots[i] != gone) continue;
        shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
        shotGains.erase(shotGains.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    if (!voice && shots.empty()) paused = false;
}

// ---- SoundPlayer ----

SoundPlayer::~SoundPlayer() {
    Stop();
}

bool SoundPlayer::Play(const Ref<AudioClip>& clip, float volume) {
    // Comes before the clip check, so playing a null clip silences the current one.
    Stop();
    if (!clip) return false;
    voice = AudioSystem::Get().mix().Start(clip->Data());
    if (!voice) return false;
    voice->owner = static_cast<VoiceOwner*>(this);
    voice->gain.store(Clamp01(volume), std::memory_order_relaxed);
    return true;
}

void SoundPlayer::Pause() {
    if (!voice) return;
    paused = true;
    voice->paused.store(true, std::memory_order_relaxed);
}

void SoundPlayer::Resume() {
    if (!voice) return;
    paused = false;
    voice->paused.store(false, std::memory_order_relaxed);
}

void SoundPlayer::Stop() {
    // Touches only the voice: a player that outlives the sound system has none left by then.
    LetGo(voice);
    paused = false;
}

bool SoundPlayer::Active() const {
    // A paused sound still counts as active.
    return voice && !voice->Ended();
}

void SoundPlayer::Forget(Voice* gone) {
    if (gone != voice) return;
    voice = nullptr;
    paused = false;
}

// ---- the listener and the settings ----

float AudioListener::volume() {
    return AudioSystem::Get().mix().MasterGain();
}
void AudioListener::SetVolume(float value) {
    AudioSystem::Get().mix().SetMasterGain(Clamp01(value));
}
bool AudioListener::pause() {
    return AudioSystem::Get().mix().Paused();
}
void AudioListener::SetPause(bool value) {
    AudioSystem::Get().mix().SetPaused(value);
}

double AudioSettings::dspTime() {
    Mixer& mix = AudioSystem::Get().mix();
    // Derived from rendered frames, not the wall clock: 96000 frames at 48000 Hz are 2 s. Without
    // a device it moves only at the end of a frame.
    return static_cast<double>(mix.Clock()) / mix.Rate();
}
int AudioSettings::outputSampleRate() {
    return AudioSystem::Get().mix().Rate();
}
bool AudioSettings::HasDevice() {
    // The first call creates the audio system and tries to open the device.
    return AudioSystem::Get().HasDevice();
}

void RegisterAudioTypes() {
    Types::Register<AudioClip, Object>();
    Types::Register<AudioSource, Behaviour>();
    Types::Register<AudioListener, Behaviour>();
}

}  // namespace kiln
