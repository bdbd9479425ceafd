/*
 * Runs the mixer without a sound device: clips go in as float samples, and Render fills a buffer
 * that is compared frame by frame. A voice from Start is configured through its pointer and is
 * heard once Publish has handed it over; later changes to its fields act at the next Render
 * without another Publish. Render moves voices on and ends them, and Collect then removes the
 * ended ones. The last test does this with Render on a thread of its own.
 */
#include "kiln/audio/mixer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kiln::ClipData;
using kiln::Mixer;
using kiln::Voice;

std::shared_ptr<const ClipData> Clip(std::vector<float> samples, int channels, int frequency) {
    auto clip = std::make_shared<ClipData>();
    clip->samples = std::move(samples);
    clip->channels = channels;
    clip->frequency = frequency;
    return clip;
}

// The buffer starts out as 99, so a sample that Render leaves unwritten, or adds to instead of
// setting, shows up in the comparison.
std::vector<float> Render(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * mixer.Channels(), 99.0f);
    mixer.Render(out.data(), frames);
    return out;
}

TEST(Mixer, VoicesAreSummedWithTheirGainsAndMonoGoesToBothSides) {
    Mixer mixer(8000, 2);
    Voice* mono = mixer.Start(Clip({0.25f, 0.25f, 0.25f, 0.25f}, 1, 8000));
    Voice* stereo = mixer.Start(Clip({0.5f, -0.5f, 0.5f, -0.5f}, 2, 8000));
    stereo->gain = 0.5f;
    // Nothing is heard before the hand-over.
    EXPECT_EQ(Render(mixer, 2), std::vector<float>(4, 0.0f));
    mixer.Publish();
    // Left is 0.25 + 0.5 * 0.5 = 0.5 and right 0.25 - 0.5 * 0.5 = 0. The stereo clip has just two
    // frames, so the third frame is the mono clip alone.
    EXPECT_EQ(Render(mixer, 3), (std::vector<float>{0.5f, 0, 0.5f, 0, 0.25f, 0.25f}));
    // The mono clip ends on its fourth frame; the stereo one has ended already.
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{0.25f, 0.25f, 0, 0}));
    EXPECT_TRUE(mono->Ended() && stereo->Ended());
    // The clock counts rendered frames, also those before the hand-over: 2 + 3 + 2.
    EXPECT_EQ(mixer.Clock(), 7);

    // Loud sums are clipped, and the master gain scales the whole mix.
    mixer.Start(Clip({0.75f}, 1, 8000));
    mixer.Start(Clip({0.75f}, 1, 8000));
    mixer.Publish();
    EXPECT_EQ(Render(mixer, 1), (std::vector<float>{1, 1}));
    mixer.SetMasterGain(0.5f);
    mixer.Start(Clip({0.5f}, 1, 8000));
    mixer.Publish();
    EXPECT_EQ(Render(mixer, 1), (std::vector<float>{0.25f, 0.25f}));
}

TEST(Mixer, ClipsAreResampledToTheOutputRate) {
    // A ramp at half the output rate: every second output frame falls between two clip frames.
    Mixer mixer(16000, 1);
    mixer.Start(Clip({0.0f, 0.5f, 1.0f}, 1, 8000));
    mixer.Publish();
    // Each output frame moves 8000 / 16000 = 0.5 clip frames. The last one, at 2.5, has no
    // following frame to blend with and repeats the final value.
    EXPECT_EQ(Render(mixer, 6), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 1}));
    // Twice the pitch at twice the rate: one clip frame an output frame.
    Voice* fast = mixer.Start(Clip({0.1f, 0.2f, 0.3f}, 1, 8000));
    fast->pitch = 2;
    mixer.Publish();
    EXPECT_EQ(Render(mixer, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0}));
}

TEST(Mixer, ALoopWrapsAndAStoppedOrPausedVoiceIsSilent) {
    Mixer mixer(8000, 1);
    Voice* voice = mixer.Start(Clip({0.1f, 0.2f, 0.3f}, 1, 8000));
    voice->loop = true;
    mixer.Publish();
    EXPECT_EQ(Render(mixer, 7), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f}));
    // Positions are in clip frames: seven frames through a clip of three leave it at 7 - 2 * 3 =
    // 1.
    EXPECT_DOUBLE_EQ(voice->Position(), 1);

    voice->paused = true;
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{0, 0}));
    EXPECT_DOUBLE_EQ(voice->Position(), 1);
    voice->paused = false;
    // Seeking is in seconds, so this is clip frame 2: the last sample plays, then the loop wraps
    // to the first.
    voice->seek = 2.0 / 8000;
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{0.3f, 0.1f}));

    voice->stop = true;
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{0, 0}));
    EXPECT_TRUE(voice->Ended());
}

TEST(Mixer, AScheduledVoiceStartsOnItsFrameAndEndedVoicesAreCollected) {
    Mixer mixer(8000, 1);
    int owner = 0;
    std::vector<Voice*> forgotten;
    Voice* later = mixer.Start(Clip({0.5f, 0.5f}, 1, 8000), 0, 3);
    later->owner = &owner;
    mixer.Publish();
    EXPECT_EQ(Render(mixer, 4), (std::vector<float>{0, 0, 0, 0.5f}));
    // The plus sign turns the lambda into a plain function pointer, which works only without
    // captures. That is why the callback below reaches its list through a static pointer.
    mixer.Collect(
        +[](void* who, Voice* voice) { FAIL() << "collected while playing: " << who << " " << voice; });
    EXPECT_EQ(mixer.VoiceCount(), 1u);
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{0.5f, 0}));
    static std::vector<Voice*>* seen;
    seen = &forgotten;
    mixer.Collect(+[](void*, Voice* voice) { seen->push_back(voice); });
    EXPECT_EQ(forgotten, std::vector<Voice*>{later});
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(Mixer, AVolumeChangeIsRampedOverOneBlock) {
    Mixer mixer(8000, 1);
    Voice* voice = mixer.Start(Clip(std::vector<float>(16, 1.0f), 1, 8000));
    mixer.Publish();
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{1, 1}));
    voice->gain = 0;
    // The gain falls from 1 to 0 in steps of a quarter across the four frames, and the next block
    // starts at the target. The clip has 16 frames, so the silence after it comes from the gain
    // and not from its end.
    EXPECT_EQ(Render(mixer, 4), (std::vector<float>{1, 0.75f, 0.5f, 0.25f}));
    EXPECT_EQ(Render(mixer, 2), (std::vector<float>{0, 0}));
}

TEST(MixerThreads, VoicesStartAndStopWhileTheRenderThreadMixes) {
    Mixer mixer(48000, 2);
    std::atomic<bool> done{false}, loud{false};
    std::thread render([&] {
        std::vector<float> out(256 * 2);
        while (!done.load()) {
            mixer.Render(out.data(), 256);
            for (float sample : out)
                if (std::abs(sample) > 1.0f) loud = true;
            std::this_thread::yield();
        }
    });
    // At pitch 1.5 a voice moves 44100 * 1.5 / 48000, about 1.38 clip frames per output frame, so
    // it ends after some 348 frames, within its second block if not stopped earlier.
    auto clip = Clip(std::vector<float>(480, 0.01f), 1, 44100);
    static std::vector<Voice*> started;
    // The list is static and outlives the test, so a repeated run must not find old pointers in
    // it.
    started.clear();
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 4; ++i)
            if (Voice* voice = mixer.Start(clip)) {
                voice->owner = &started;
                started.push_back(voice);
            }
        for (Voice* voice : started) {
            voice->gain = 0.5f;
            voice->pitch = 1.5f;
        }
        if (round % 3 == 0 && !started.empty()) started.back()->stop = true;
        mixer.Publish();
        // Collected voices leave the list, so the next round writes only to voices the mixer still
        // holds.
        mixer.Collect(+[](void*, Voice* voice) { std::erase(started, voice); });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The render thread has to keep running here, since voices end in Render. The deadline turns a
    // voice that never ends into a failed count instead of a hang.
    while (mixer.VoiceCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        mixer.Collect(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    render.join();
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    EXPECT_GT(mixer.Clock(), 0);
    EXPECT_FALSE(loud);
}

}  // namespace
