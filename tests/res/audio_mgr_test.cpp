// The audio manager over clips from real bundles: music slots, cues and their two generations, and
// what reaches the sound device.

#include "res/audio/audio_mgr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "audio_fixture.h"
#include "bundle_fixture.h"
#include "disk_audio.h"
#include "kiln/audio/audio.h"
#include "kiln/core/engine.h"
#include "kiln/core/sceno.h"

namespace hbr::test {
namespace {

namespace AudioMgr = res::AudioMgr;
using kiln::AudioSource;

class AudioBundles : public Bundles {
protected:
    void SetUp() override {
        // Silent unless a test's fixture set a driver: time then moves with the frames.
        if (!std::getenv("SDL_AUDIODRIVER")) {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            silent = true;
        }
        Bundles::SetUp();
    }
    void TearDown() override {
        Bundles::TearDown();
        if (silent) unsetenv("SDL_AUDIODRIVER");
    }

    /// One bundle of clips "sound/<name>", each `seconds` long at a steady level, listed in the manifest.
    void PutSounds(const std::vector<std::string>& names, float seconds = 1, int rate = 22050,
                   std::int16_t level = 8192) {
        Entries entries;
        for (const std::string& name : names)
            entries["assets/resources/sound/" + name + ".wav"] =
                ::test::SteadyWav(rate, static_cast<int>(seconds * static_cast<float>(rate)), level);
        const int bundle = PutBundle("sound.j", entries);
        for (const std::string& name : names) List("sound/" + name, bundle, ".wav");
    }
    /// Loads the keys and drops their load references, as the scripts do once a batch is in.
    void Preload(const std::vector<std::string>& keys) {
        ResMgr::PreloadAssetsAsync(1, keys, false);
        ASSERT_TRUE(WaitForEvents(1));
        TakeAssetEvents();
        ResMgr::OnPreloadDone(keys, static_cast<std::int32_t>(keys.size()));
    }
    static AudioSource* Source() { return (new kiln::Sceno("speaker"))->AddComponent<AudioSource>(); }
    /// Whether the key is still loaded once a hand-back had its frames.
    bool StillLoaded(const std::string& key) {
        Frames(4);
        return ResMgr::IsAssetLoaded(key);
    }

    bool silent = false;
};

TEST_F(AudioBundles, AMusicSlotOutsideZeroToFourIsAnError) {
    PutSounds({"theme"});
    Start();
    AudioSource* source = Source();
    for (int slot : {-1, 5, 99}) {
        EXPECT_THROW(AudioMgr::PlayBGM(*source, "sound/theme", slot), std::out_of_range) << slot;
        EXPECT_THROW(AudioMgr::Stop(*source, slot), std::out_of_range) << slot;
    }
    EXPECT_TRUE(AudioMgr::Get().bgmQueue.empty()) << "nothing was asked for";
    AudioMgr::PlayBGM(*source, "sound/theme", 4);
    ASSERT_TRUE(FramesUntil([&] { return source->isPlaying(); }));
    EXPECT_EQ(AudioMgr::Get().bgms[4], "sound/theme");
}

TEST_F(AudioBundles, MusicStartsWhenItsClipArrivesAndStopCancelsAStartThatWaits) {
    PutSounds({"theme", "battle"});
    Start();
    AudioSource* first = Source();
    AudioSource* second = Source();
    AudioMgr::PlayBGM(*first, "Sound/Theme", 0);
    AudioMgr::PlayBGM(*second, "sound/battle", 1);
    EXPECT_FALSE(first->isPlaying());
    AudioMgr::Stop(*second, 1);
    ASSERT_TRUE(FramesUntil([&] { return first->isPlaying(); }));
    ASSERT_TRUE(FramesUntil([&] { return ResMgr::IsAssetLoaded("sound/battle"); }));
    Frames(2);
    EXPECT_EQ(first->clip()->Name(), "theme");
    EXPECT_FALSE(second->isPlaying()) << "its start was cancelled";
    EXPECT_EQ(AudioMgr::Get().bgms[0], "sound/theme");
    EXPECT_EQ(AudioMgr::Get().bgms[1], "");
    EXPECT_TRUE(AudioMgr::Get().bgmQueue.empty());

    // The restart stops the music; the slots keep their paths.
    AudioMgr::Clear();
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(AudioMgr::Get().bgms[0], "sound/theme");
    EXPECT_FALSE(AudioMgr::Get().bgmSrcs[0]);
}

TEST_F(AudioBundles, ASlotHandsItsMusicBackOnlyWhenNoOtherSlotHoldsItAndNotWhenItPlaysItAgain) {
    PutSounds({"theme", "battle"});
    Start();
    Preload({"sound/theme", "sound/battle"});
    AudioSource* first = Source();
    AudioSource* second = Source();
    AudioMgr::PlayBGM(*first, "sound/theme", 0);
    AudioMgr::PlayBGM(*first, "sound/theme", 0);
    EXPECT_TRUE(StillLoaded("sound/theme")) << "played again by its own slot";
    AudioMgr::PlayBGM(*second, "sound/theme", 1);

    AudioMgr::Stop(*first, 0);
    EXPECT_TRUE(first->isPlaying()) << "slot 1 still holds the clip";
    EXPECT_TRUE(StillLoaded("sound/theme"));
    EXPECT_EQ(AudioMgr::Get().bgms[0], "");
    AudioMgr::Stop(*second, 1);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_FALSE(StillLoaded("sound/theme"));

    // New music in a slot stops the slot's other source and hands the old clip back.
    Preload({"sound/theme"});
    AudioMgr::PlayBGM(*first, "sound/theme", 2);
    AudioMgr::PlayBGM(*second, "sound/battle", 2);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_FALSE(StillLoaded("sound/theme"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("sound/battle"));
}

TEST_F(AudioBundles, TheTwentyFirstYoungCueChangesGenerationsAndOnlyOldCuesGoBack) {
    std::vector<std::string> names, keys;
    for (int i = 0; i < 42; ++i) {
        names.push_back("cue" + std::to_string(i));
        keys.push_back("sound/" + names.back());
    }
    PutSounds(names, 0.05f);
    Start();
    Preload(keys);
    AudioSource* source = Source();
    // Twenty cues, and a hundred frames later a twenty-first: the first generation is complete.
    for (int i = 0; i < 20; ++i) AudioMgr::PlayOneShot(source, keys[i], 1);
    Frames(100);
    AudioMgr::PlayOneShot(source, keys[20], 1);
    EXPECT_EQ(AudioMgr::Get().cueCold.size(), 21u);
    EXPECT_TRUE(AudioMgr::Get().cueHot.empty());
    // Twenty-one new ones: of the old generation, the twenty played a hundred frames ago go back.
    for (int i = 21; i < 42; ++i) AudioMgr::PlayOneShot(source, keys[i], 1);
    EXPECT_EQ(AudioMgr::Get().cueCold.size(), 22u);
    Frames(4);
    for (int i = 0; i < 42; ++i) EXPECT_EQ(ResMgr::IsAssetLoaded(keys[i]), i >= 20) << keys[i];

    // The full sweep hands back every cue that is left.
    ResMgr::gc();
    Frames(4);
    for (int i = 20; i < 42; ++i) EXPECT_FALSE(ResMgr::IsAssetLoaded(keys[i])) << keys[i];
    EXPECT_TRUE(AudioMgr::Get().cueCold.empty());
}

TEST_F(AudioBundles, MuteSilencesCuesOnlyAndADisabledSourceAsksForNothing) {
    PutSounds({"theme", "click"});
    Start();
    AudioSource* source = Source();
    AudioMgr::Mute(true);
    AudioMgr::PlayOneShot(source, "sound/click", 1);
    AudioMgr::PlayBGM(*source, "sound/theme", 0);
    ASSERT_TRUE(FramesUntil([&] { return source->isPlaying(); })) << "music plays while cues are muted";
    EXPECT_TRUE(AudioMgr::Get().cueQueue.empty());
    EXPECT_FALSE(ResMgr::IsAssetLoaded("sound/click"));

    AudioMgr::Mute(false);
    AudioSource* off = Source();
    off->SetEnabled(false);
    AudioMgr::PlayOneShot(off, "sound/click", 1);
    AudioMgr::PlayOneShot(nullptr, "sound/click", 1);
    Frames(4);
    EXPECT_TRUE(AudioMgr::Get().cueQueue.empty());
    EXPECT_FALSE(ResMgr::IsAssetLoaded("sound/click")) << "not even loaded";

    // A cue that waits for its clip takes no second start; it plays once the clip is in.
    AudioMgr::PlayOneShot(source, "sound/click", 0.5f);
    AudioMgr::PlayOneShot(source, "sound/click", 1);
    EXPECT_EQ(AudioMgr::Get().cueQueue.size(), 1u);
    EXPECT_EQ(AudioMgr::Get().cueQueue.at("sound/click").vol, 0.5f);
    ASSERT_TRUE(FramesUntil([&] { return AudioMgr::Get().cueHot.contains("sound/click"); }));
    EXPECT_TRUE(AudioMgr::Get().cueQueue.empty());
}

TEST_F(AudioBundles, SwitchingMusicAThousandTimesLeavesTheObjectsAndBundlesWhereTheyWere) {
    PutSounds({"day", "night"}, 0.5f);
    Start();
    AudioSource* source = Source();
    std::size_t objects = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::string name = round % 2 ? "night" : "day";
        AudioMgr::PlayBGM(*source, "sound/" + name, 0);
        ASSERT_TRUE(FramesUntil([&] { return source->clip() && source->clip()->Name() == name; })) << round;
        // The other clip has gone back by now.
        ASSERT_TRUE(FramesUntil([&] {
            return !ResMgr::IsAssetLoaded(round % 2 ? "sound/day" : "sound/night");
        })) << round;
        if (round == 1) objects = kiln::ObjectStore::Count();
    }
    EXPECT_EQ(kiln::ObjectStore::Count(), objects);
    EXPECT_EQ(Opened(), 3) << "the common bundles and the sounds'";
}

/// The disk driver writes the mix to a file.
class MixedCues : public AudioBundles {
protected:
    DiskAudio disk;  ///< Made before SetUp, so before the sound device opens.
};

TEST_F(MixedCues, ACueWaitingForItsClipIsHeardOnceAtItsVolume) {
    ASSERT_TRUE(kiln::AudioSettings::HasDevice());
    const int rate = kiln::AudioSettings::outputSampleRate();
    PutSounds({"bell"}, 0.2f, rate, 16384);  // Half scale.
    Start();
    AudioSource* source = Source();
    AudioMgr::PlayOneShot(source, "sound/bell", 0.5f);
    ASSERT_TRUE(FramesUntil([&] { return source->isPlaying(); }));
    ASSERT_TRUE(FramesUntil([&] { return !source->isPlaying(); }));
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();  // Closes the device and its file.

    std::ifstream in(disk.Speaker(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> mix(bytes.size() / sizeof(float));
    std::memcpy(mix.data(), bytes.data(), mix.size() * sizeof(float));
    const auto heard =
        std::count_if(mix.begin(), mix.end(), [](float s) { return std::abs(s - 0.25f) < 1e-3f; });
    const auto louder = std::count_if(mix.begin(), mix.end(), [](float s) { return s > 0.26f; });
    // Two channels of 0.2 s, give or take the ramp at its edges: once, at half of half scale.
    EXPECT_NEAR(static_cast<double>(heard), 2 * 0.2 * rate, 0.02 * rate);
    EXPECT_EQ(louder, 0);
}

}  // namespace
}  // namespace hbr::test
