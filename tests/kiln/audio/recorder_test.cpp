// Recording through SDL's disk driver, which reads the "microphone" from a file on its own thread.

#include "kiln/audio/recorder.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "disk_audio.h"

namespace {

using kiln::AudioRecorder;

class RecorderThreads : public testing::Test {
protected:
    void Microphone(const std::vector<std::int16_t>& samples) { disk.Microphone(samples); }
    // Read adds to what got already holds, so the samples gather over many short polls. After ten
    // seconds the loop gives up and returns what it has, which means a stalled recorder yields a
    // short vector instead of a hang, and callers must check the size first.
    static std::vector<std::int16_t> Record(AudioRecorder& recorder, std::size_t atLeast) {
        std::vector<std::int16_t> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < atLeast && std::chrono::steady_clock::now() < deadline) {
            recorder.Read(got);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
    hbr::test::DiskAudio disk;
};

TEST_F(RecorderThreads, TheSamplesArriveInOrderAndSilenceFollowsTheEndOfTheInput) {
    std::vector<std::int16_t> tone(8000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(static_cast<double>(i) * 2 * M_PI * 440 / 8000));
    Microphone(tone);
    AudioRecorder recorder(8000);
    EXPECT_EQ(recorder.Rate(), 8000);
    const std::vector<std::int16_t> got = Record(recorder, tone.size() + 2000);
    // This has to be an ASSERT: on a shorter vector the two range checks below would run past its
    // end.
    ASSERT_GE(got.size(), tone.size() + 2000);
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(tone.size()), got.end(),
                            [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(recorder.Dropped(), 0u);
}

TEST_F(RecorderThreads, AnUndrainedRingKeepsItsOldestSamplesAndCountsTheRest) {
    std::vector<std::int16_t> ramp(AudioRecorder::Capacity + 20000);
    // The values run from 1 to 30000 and start again: i = 29999 gives 30000 and i = 30000 gives 1.
    // None is 0, so a ramp sample can't be mistaken for silence.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i % 30000 + 1);
    Microphone(ramp);
    AudioRecorder recorder(8000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Nothing is read while waiting, so the ring fills up and the 20000 samples beyond its
    // capacity have nowhere to go.
    while (recorder.Dropped() < 20000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::int16_t> got;
    recorder.Read(got);
    ASSERT_EQ(got.size(), AudioRecorder::Capacity);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ramp.begin()));
    // At least, not exactly: silence follows the ramp and goes on being dropped while the ring is
    // full.
    EXPECT_GE(recorder.Dropped(), 20000u);
}

TEST(Recording, WithoutACaptureDeviceTheRecorderRefusesToStart) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_THROW(AudioRecorder(8000), kiln::AudioDeviceError);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_THROW(AudioRecorder(0), kiln::AudioDeviceError);
}

}  // namespace
