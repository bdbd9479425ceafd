// KilnEngine.AudioClip, KilnEngine.AudioSource, KilnEngine.AudioListener and KilnEngine.AudioSettings.
// The source's Play, PlayOneShot and Stop belong to the game's audio manager, not to the engine: they take
// clip paths and music slots, and the engine's own members of those names are not registered.

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/audio/audio.h"
#include "res/audio/audio_mgr.h"

namespace hbr::bindings {
namespace {

using kiln::AudioClip;
using kiln::AudioListener;
using kiln::AudioSettings;
using kiln::AudioSource;

AudioClip* Clip(AudioSource& source) {
    return source.clip().Raw();
}
void SetClip(AudioSource& source, AudioClip* clip) {
    source.SetClip(clip);
}
/// The clip at `path` as the music of slot `channel`.
void Play(AudioSource& source, std::string path, std::int32_t channel) {
    hbr::res::AudioMgr::PlayBGM(source, path, channel);
}
void PlayOneShot(AudioSource& source, std::string path, float volume) {
    hbr::res::AudioMgr::PlayOneShot(&source, path, volume);
}
/// Empties music slot `channel`.
void Stop(AudioSource& source, std::int32_t channel) {
    hbr::res::AudioMgr::Stop(source, channel);
}
/// Stops the source itself, one-shots included.
void RealStop(AudioSource& source) {
    source.Stop();
}
void PlayDelayed(AudioSource& source, float delay) {
    source.PlayDelayed(delay);
}
void PlayScheduled(AudioSource& source, double time) {
    source.PlayScheduled(time);
}

}  // namespace

void BindAudio(lua_State* L) {
    Type<AudioClip>(L, "KilnEngine.AudioClip")
        .ReadOnly<&AudioClip::length>("length")
        .ReadOnly<&AudioClip::samples>("samples")
        .ReadOnly<&AudioClip::channels>("channels")
        .ReadOnly<&AudioClip::frequency>("frequency")
        .Finish<kiln::Object>();
    Type<AudioSource>(L, "KilnEngine.AudioSource")
        .Property<&Clip, &SetClip>("clip")
        .Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
        .Property<&AudioSource::pitch, &AudioSource::SetPitch>("pitch")
        .Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
        .Property<&AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake>("playOnAwake")
        .Property<&AudioSource::time, &AudioSource::SetTime>("time")
        .ReadOnly<&AudioSource::isPlaying>("isPlaying")
        .Method<&PlayDelayed>("PlayDelayed")
        .Method<&PlayScheduled>("PlayScheduled")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause")
        // The makers' own: music and cues through the audio manager, stopping without it, and looping
        // that can only be set.
        .Method<&Play>("Play")
        .Method<&PlayOneShot>("PlayOneShot")
        .Method<&Stop>("Stop")
        .Method<&RealStop>("RealStop")
        .Static<&hbr::res::AudioMgr::Mute>("Mute")
        .Property<nullptr, &AudioSource::SetLoop>("loop")
        .Finish<kiln::Behaviour>(Constructor::Default);
    Type<AudioListener>(L, "KilnEngine.AudioListener")
        .StaticProperty<&AudioListener::volume, &AudioListener::SetVolume>("volume")
        .StaticProperty<&AudioListener::pause, &AudioListener::SetPause>("pause")
        .Finish<kiln::Behaviour>(Constructor::Default);
    Type<AudioSettings>(L, "KilnEngine.AudioSettings")
        .StaticProperty<&AudioSettings::dspTime>("dspTime")
        .StaticProperty<&AudioSettings::outputSampleRate>("outputSampleRate")
        .Finish();
}

}  // namespace hbr::bindings
