#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "core_fixture.h"
#include "kiln/audio/audio.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "temp_folder.h"

namespace {

using kiln::AudioClip;
using kiln::AudioSource;
using kiln::Ref;

/// Sound with no device: SDL is asked for a driver it does not have.
class SilentAudioTest : public test::CoreTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        CoreTest::SetUp();
        kiln::RegisterAudioTypes();
        kiln::Time::SetFixedFrameTime(0.1f);
    }
    void TearDown() override {
        CoreTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
    }
    static Ref<AudioClip> Steady(float seconds, int rate = 48000) {
        return AudioClip::Decode(test::SteadyWav(rate, static_cast<int>(seconds * rate), 8192), "steady.wav");
    }
    static AudioSource* Source() { return (new kiln::Sceno("speaker"))->AddComponent<AudioSource>(); }
};

TEST_F(SilentAudioTest, WithoutADeviceTimeStillMovesAndSoundsEnd) {
    AudioSource* source = Source();
    source->SetClip(Steady(0.25f));
    source->Play();
    EXPECT_FALSE(kiln::AudioSettings::HasDevice());
    EXPECT_TRUE(source->isPlaying());
    // Each frame lasts 0.1 s; the first hands the sound over, the next ones play it.
    Frames(3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    EXPECT_NEAR(kiln::AudioSettings::dspTime(), 0.3, 1e-4);
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(SilentAudioTest, AOneShotEndsAndALoopWraps) {
    AudioSource* source = Source();
    source->SetClip(Steady(0.25f));
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(Steady(0.15f), 0.5f);
    Frames(3);  // The loop is 0.2 s in, the one-shot has ended.
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    // A one-shot alone keeps the source playing until it ends.
    source->PlayOneShot(Steady(0.15f), 0.5f);
    Frames(2);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    Frames(4);  // 0.3 s into a 0.25 s loop.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.05f, 1e-4f);
}

TEST_F(SilentAudioTest, PauseHoldsThePlaceAndPlayFromATimeStartsThere) {
    AudioSource* source = Source();
    source->SetClip(Steady(1.0f));
    source->SetTime(0.5f);
    source->Play();
    Frames(2);
    EXPECT_NEAR(source->time(), 0.6f, 1e-4f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    Frames(3);
    EXPECT_NEAR(source->time(), 0.6f, 1e-4f);
    source->UnPause();
    Frames(1);
    EXPECT_NEAR(source->time(), 0.7f, 1e-4f);
    // A delayed start waits out its delay before its time moves.
    source->Stop();
    source->PlayDelayed(0.2f);
    Frames(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0f, 1e-4f);
    Frames(1);
    EXPECT_NEAR(source->time(), 0.1f, 1e-4f);
}

TEST_F(SilentAudioTest, ASceneSourceWithAClipAssetPlaysOnAwake) {
    kiln::AudioClips::SetReader([](std::string_view path) -> std::optional<std::string> {
        if (path == "sounds/theme.wav") return test::SteadyWav(22050, 22050, 100);
        return std::nullopt;
    });
    kiln::Scenes::SetAssetResolver(&kiln::AudioClips::Resolve);
    const auto roots = kiln::Scenes::BuildFromText(
        R"({ "objects": [ { "name": "Music", "components": [ { "type": "AudioSource",
             "clip": { "asset": "sounds/theme.wav" }, "volume": 0.5, "loop": true } ] } ] })",
        "music.scene");
    ASSERT_EQ(roots.size(), 1u);
    auto* source = roots[0]->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->Name(), "theme");
    EXPECT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());
    roots[0]->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudioTest, ASoundPlayerOutsideAnySceneEndsWithItsClipAndHoldsWhilePaused) {
    kiln::SoundPlayer player;
    EXPECT_FALSE(player.Play(nullptr, 1));
    ASSERT_TRUE(player.Play(Steady(0.25f, 8000), 0.5f));
    Frames(2);
    EXPECT_TRUE(player.Active());
    player.Pause();
    Frames(5);
    EXPECT_TRUE(player.Active()) << "a paused sound does not move on";
    EXPECT_TRUE(player.Paused());
    player.Resume();
    Frames(1);
    EXPECT_TRUE(player.Active());
    Frames(1);
    EXPECT_FALSE(player.Active());

    // A new clip replaces the one playing; Stop ends it at once.
    ASSERT_TRUE(player.Play(Steady(1.0f), 1));
    ASSERT_TRUE(player.Play(Steady(1.0f), 1));
    Frames(1);
    player.Stop();
    EXPECT_FALSE(player.Active());
    Frames(1);
}

/// Reads a whole file.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// SDL's disk driver writes what it is given to a file, from its own thread.
TEST(AudioDeviceThreads, TheDiskDriverGetsTheMixOfEverySource) {
    hbr::test::TempFolder folder;
    const auto file = folder.Path() / "mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    kiln::RegisterCoreTypes();
    kiln::RegisterAudioTypes();
    int rate = 0;
    {
        ASSERT_TRUE(kiln::AudioSettings::HasDevice());
        rate = kiln::AudioSettings::outputSampleRate();
        // Each 0.2 s at a steady level: a quarter; half at half volume; half but muted.
        auto steady = [&](std::int16_t level) {
            return AudioClip::Decode(test::SteadyWav(rate, rate / 5, level), "steady.wav");
        };
        const struct {
            std::int16_t level;
            float volume;
            bool mute;
        } sources[] = {{8192, 1, false}, {16384, 0.5f, false}, {16384, 1, true}};
        std::vector<AudioSource*> playing;
        for (const auto& s : sources) {
            AudioSource* source = (new kiln::Sceno("speaker"))->AddComponent<AudioSource>();
            source->SetClip(steady(s.level));
            source->SetVolume(s.volume);
            source->SetMute(s.mute);
            source->Play();
            playing.push_back(source);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto anyPlaying = [&] {
            return std::any_of(playing.begin(), playing.end(), [](AudioSource* s) { return s->isPlaying(); });
        };
        do {
            kiln::Engine::RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (anyPlaying() && std::chrono::steady_clock::now() < deadline);
        EXPECT_FALSE(anyPlaying());
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();  // Closes the device, which closes the file.
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    const std::string bytes = Contents(file);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::map<float, int> levels;
    for (float sample : samples) ++levels[sample];
    // Every sample is silence or the sum, and the sum lasts exactly as long as the clips, on both sides.
    EXPECT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0.5f], rate / 5 * 2);
}

}  // namespace
