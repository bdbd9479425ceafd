#pragma once
// Sound sources and the listener, mixed into the sound device.
//
// Sound opens the device on first use (SDL's audio alone; the window's side of SDL is not touched here)
// at the device's rate, in stereo floats; clips of any rate are resampled to it. Where no device can be
// opened, everything behaves as with one, silently: playing sources move on with the frame's real
// (unscaled) time and end when their clip does.
//
// Starts, stops and setting changes of a frame reach the mix together at the end of the frame, so sounds
// started in one frame start on the same output sample.

#include <cstdint>
#include <vector>

#include "kiln/audio/audio_clip.h"
#include "kiln/core/component.h"
#include "kiln/core/object.h"

namespace kiln {

template <class T>
class TypeBuilder;
class Voice;

/// Whoever holds a mixer voice: told, on the main thread, when the voice is freed.
class VoiceOwner {
public:
    virtual void Forget(Voice* voice) = 0;

protected:
    ~VoiceOwner() = default;
};

/// Plays clips: one clip of its own (Play, Stop, Pause, loop, time) and any number of one-shots over it.
/// Volume, pitch and mute apply to both; Stop and Pause too.
class AudioSource : public Behaviour, private VoiceOwner {
public:
    static void Describe(TypeBuilder<AudioSource>& type);
    ~AudioSource() override;

    const Ref<AudioClip>& clip() const { return clipValue; }
    /// A new clip stops the one playing.
    void SetClip(Ref<AudioClip> value);
    /// 0 to 1.
    float volume() const { return volumeValue; }
    void SetVolume(float value);
    /// Playback speed and pitch together: 2 is an octave up and twice as fast; 0 to 3.
    float pitch() const { return pitchValue; }
    void SetPitch(float value);
    bool loop() const { return loopValue; }
    void SetLoop(bool value);
    /// Silences the source while it goes on playing.
    bool mute() const { return muteValue; }
    void SetMute(bool value);
    /// Whether the source plays its clip when it is enabled on an active object.
    bool playOnAwake() const { return playOnAwakeValue; }
    void SetPlayOnAwake(bool value) { playOnAwakeValue = value; }

    /// The clip, from the start (or from the time set while it was stopped); a paused clip resumes.
    void Play();
    /// Play, after `delay` seconds.
    void PlayDelayed(float delay);
    /// Play, when the sound clock (AudioSettings::dspTime) reaches `time`.
    void PlayScheduled(double time);
    /// Stops the clip and every one-shot of this source.
    void Stop();
    void Pause();
    void UnPause();
    /// Plays `clip` once over whatever else plays, at `volumeScale` times the source's volume.
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1);

    /// Whether the clip or a one-shot is playing (paused is not playing).
    bool isPlaying() const;
    /// Seconds into the clip.
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnBeforeDelete() override;

private:
    friend class AudioSystem;
    void Begin(double offset, std::int64_t startFrame);
    void Forget(Voice* voice) override;
    void UpdateVoices();
    float GainOf(const Voice& voice) const;

    Ref<AudioClip> clipValue;
    float volumeValue = 1;
    float pitchValue = 1;
    bool loopValue = false;
    bool muteValue = false;
    bool playOnAwakeValue = true;

    Voice* voice = nullptr;     ///< The clip of its own, while it plays.
    std::vector<Voice*> shots;  ///< One-shots still playing.
    std::vector<float> shotGains;
    float stoppedTime = 0;  ///< Where the next Play starts.
    bool paused = false;
};

/// Plays one clip at a time outside any scene: the platform's own sounds, such as a recorded voice
/// message. Main thread only. The listener's volume and pause apply to it as to every source.
class SoundPlayer final : private VoiceOwner {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    /// Plays `clip` from its start at `volume` (0 to 1) in place of what played; false when the clip is
    /// null or the mix has no room for another sound.
    bool Play(const Ref<AudioClip>& clip, float volume);
    void Pause();
    void Resume();
    void Stop();
    /// Started and not yet at the clip's end (a paused sound is active).
    bool Active() const;
    bool Paused() const { return paused; }

private:
    void Forget(Voice* voice) override;

    Voice* voice = nullptr;
    bool paused = false;
};

/// Hears the mix. The master volume and pause belong to the mix as a whole.
class AudioListener : public Behaviour {
public:
    /// Master volume, 0 to 1 (1 at start).
    static float volume();
    static void SetVolume(float value);
    /// While paused the whole mix is silent and no source moves on.
    static bool pause();
    static void SetPause(bool value);
};

class AudioSettings {
public:
    /// Seconds of sound the mix has produced: the clock of PlayScheduled.
    static double dspTime();
    /// Frames a second of the output.
    static int outputSampleRate();
    /// Whether sound reaches a device (false: it plays silently).
    static bool HasDevice();
};

}  // namespace kiln
