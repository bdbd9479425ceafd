// KilnEngine.AudioClip, KilnEngine.AudioSource, KilnEngine.AudioListener and KilnEngine.AudioSettings.
// The source's Play, PlayOneShot and Stop belong to the game's audio manager, not to the engine, so the
// engine's own members of those names are not registered here.

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/audio/audio.h"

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
        // The makers' own: stopping without the audio manager, and looping that can only be set.
        .Method<&RealStop>("RealStop")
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
