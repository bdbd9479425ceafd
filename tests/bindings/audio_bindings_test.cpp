/*
 * Sets up and plays an audio source from scripts with no sound device behind it. The fixture names
 * a driver that does not exist and fixes the frame time, so playback depends on the frames the
 * test runs and not on the machine.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/audio/audio.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "vm_fixture.h"

namespace {

class AudioBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        // Set ahead of the rest of the set-up, so that it is in place before audio starts.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // Silent: time moves with the frames.
        VmTest::SetUp();
        kiln::RegisterAudioTypes();
        kiln::Time::SetFixedFrameTime(0.1f);
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindAudio(L);
    }
    // The variable belongs to the whole process, so it is removed for the tests that run later.
    void TearDown() override {
        VmTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AudioBindingsTest, ScriptsSetASourceUpAndWatchItPlay) {
    auto* speaker = new kiln::Sceno("speaker");
    auto* source = speaker->AddComponent<kiln::AudioSource>();
    Global("source", source);
    Global("clip", kiln::AudioClip::Create("beep", std::vector<float>(6000, 0.1f), 1, 24000).Raw());

    // The length is derived: 6000 samples at 24000 a second on one channel make 0.25 seconds.
    EXPECT_EQ(Run("return clip.length, clip.samples, clip.channels, clip.frequency, clip.name"),
              "0.25 6000 1 24000 beep");
    EXPECT_EQ(Run("source.clip = clip source.volume = 0.25 source.mute = true source.loop = true "
                  "source.time = 0.125 return source.clip == clip, source.volume, source.mute, source.time"),
              "true 0.25 true 0.125");
    EXPECT_TRUE(source->loop());
    // Run returns the error's text when a script fails; loop cannot be read from a script, so its
    // value is checked in C++ above.
    EXPECT_NE(Run("return source.loop").find("write only"), std::string::npos);

    source->SetLoop(false);
    source->Play();
    Frames(2);
    EXPECT_EQ(Run("return source.isPlaying"), "true");
    EXPECT_EQ(Run("source:Pause() return source.isPlaying"), "false");
    // RealStop also rewinds the source to 0.
    EXPECT_EQ(Run("source:UnPause() source:RealStop() return source.isPlaying, source.time"), "false 0.0");
    // No frame passes here, so a source still waiting out its delay already counts as playing.
    EXPECT_EQ(Run("source:PlayDelayed(0.5) return source.isPlaying"), "true");

    EXPECT_EQ(Run("KilnEngine.AudioListener.volume = 0.5 return KilnEngine.AudioListener.volume, "
                  "KilnEngine.AudioSettings.outputSampleRate, KilnEngine.AudioSettings.dspTime > 0"),
              "0.5 48000 true");
    EXPECT_EQ(Run("return KilnEngine.AudioSource()"), "nil");  // Components come from their objects.
}

}  // namespace
