/*
 * Decodes sounds built in memory, and one Ogg file, into clips and compares their levels, rates
 * and lengths with known values. AudioClip::Decode turns bytes into a clip or throws an
 * AudioFormatError naming the file. AudioClips sits above it: it gets bytes from a replaceable
 * reader, keeps the clips it has decoded, and turns a failure into a logged error and an empty
 * result.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "core_fixture.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace {

using kiln::AudioClip;
using kiln::AudioClips;
using kiln::AudioFormatError;

class AudioClipTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterAudioTypes();
    }
};

// Gives the float's 32-bit pattern as an integer, with the upper half zero, because test::Wav
// takes integers and writes their low bytes. A plain conversion would turn 0.5f into 0.
std::int64_t FloatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(AudioClipTest, WavOfEverySampleSizeDecodesToTheSameLevels) {
    // Half scale up, a quarter down, in each encoding's own numbers.
    const struct {
        int bits, encoding;
        // Signed sizes divide by half their range: 16384 / 32768 = 0.5 and -8192 / 32768 = -0.25.
        // For eight bits the middle is 128, so 192 gives (192 - 128) / 128 = 0.5.
        std::int64_t half, minusQuarter, zero;
    } cases[] = {
        {8, 1, 128 + 64, 128 - 32, 128},  // Eight-bit samples are unsigned.
        {16, 1, 16384, -8192, 0},
        {24, 1, 1 << 22, -(1 << 21), 0},
        {32, 1, std::int64_t(1) << 30, -(std::int64_t(1) << 29), 0},
        {32, 3, FloatBits(0.5f), FloatBits(-0.25f), 0},
    };
    for (const auto& c : cases) {
        const auto clip = AudioClip::Decode(
            test::Wav(2, 8000, c.bits, {c.half, c.minusQuarter, c.zero, c.zero}, c.encoding), "levels.wav");
        EXPECT_EQ(clip->channels(), 2) << c.bits;
        EXPECT_EQ(clip->frequency(), 8000) << c.bits;
        // samples() counts frames, while Data()->samples holds the interleaved values: four values
        // in two channels make two frames.
        EXPECT_EQ(clip->samples(), 2) << c.bits;
        EXPECT_FLOAT_EQ(clip->length(), 2.0f / 8000) << c.bits;
        const auto& samples = clip->Data()->samples;
        ASSERT_EQ(samples.size(), 4u);
        EXPECT_FLOAT_EQ(samples[0], 0.5f) << c.bits;
        EXPECT_FLOAT_EQ(samples[1], -0.25f) << c.bits;
        EXPECT_FLOAT_EQ(samples[2], 0.0f) << c.bits;
    }
}

TEST_F(AudioClipTest, ChunksBeforeAndBetweenAreSkippedWithTheirPadding) {
    // The insertion point 36 is the end of the format chunk: 12 bytes of RIFF header, 8 of chunk
    // header and 16 of format. The length 12 is given because the text contains zero bytes, and
    // the literal is split so that "abc" is not read as more hex digits of the last \x00.
    std::string wav = test::SteadyWav(22050, 3, 8192);
    // A "LIST" chunk of odd size (padded by one byte) between the format and the samples.
    wav.insert(36, std::string("LIST\x03\x00\x00\x00"
                               "abc\x00",
                               12));
    const auto clip = AudioClip::Decode(wav, "tagged.wav");
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_FLOAT_EQ(clip->Data()->samples[2], 0.25f);
}

TEST_F(AudioClipTest, OggVorbisDecodesToItsToneAndLength) {
    const auto clip = AudioClip::Decode(test::ToneOgg(), "tone.ogg");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 5512);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);
    float left = 0, right = 0;
    const auto& samples = clip->Data()->samples;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        left = std::max(left, std::abs(samples[i]));
        right = std::max(right, std::abs(samples[i + 1]));
    }
    // Vorbis is lossy, so the peaks are compared with a tolerance. Different levels left and right
    // would also show up swapped channels.
    EXPECT_NEAR(left, 0.5f, 0.08f);
    EXPECT_NEAR(right, 0.25f, 0.06f);
}

TEST_F(AudioClipTest, ABrokenSoundIsAnErrorThatNamesTheFile) {
    // The edits below hit fixed header offsets: 12 is the format chunk's tag, 20 the encoding, 22
    // the channel count and 32 the block size, which is 2 for 16-bit mono. Fields are
    // little-endian, so changing the first byte is enough.
    const std::string good = test::SteadyWav(8000, 4, 100);
    std::string noFormat = good;
    noFormat.replace(12, 4, "junk");
    std::string badChannels = good;
    badChannels[22] = 0;
    std::string adpcm = good;
    adpcm[20] = 2;
    std::string badBlock = good;
    badBlock[32] = 7;
    std::string ogg = test::ToneOgg();
    ogg.resize(200);  // Cut inside the headers.
    std::string oggDamaged = test::ToneOgg();
    // The first 120 bytes stay whole, so the damage begins after the start of the stream.
    for (std::size_t i = 120; i < oggDamaged.size(); i += 7)
        oggDamaged[i] = static_cast<char>(~oggDamaged[i]);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, this is no sound"},
        {"cut short", good.substr(0, good.size() - 3)},
        {"header only", good.substr(0, 12)},
        {"no format", noFormat},
        {"no channels", badChannels},
        {"compressed WAV", adpcm},
        {"block size", badBlock},
        {"cut Ogg", ogg},
        {"damaged Ogg", oggDamaged},
    };
    for (const auto& c : cases) {
        // A decode that returns reaches the EXPECT_STREQ, which fails for every case but the
        // damaged Ogg. An exception of another type is not caught here and fails the test.
        try {
            AudioClip::Decode(c.bytes, "sounds/broken.wav");
            // A damaged Ogg stream may still decode in part; what it gives must be sound.
            EXPECT_STREQ(c.what, "damaged Ogg");
        } catch (const AudioFormatError& error) {
            EXPECT_NE(std::string(error.what()).find("sounds/broken.wav"), std::string::npos) << c.what;
        }
    }
}

TEST_F(AudioClipTest, TheLoaderKeepsClipsAndLogsWhatItCannotLoad) {
    int reads = 0;
    AudioClips::SetReader([&](std::string_view path) -> std::optional<std::string> {
        ++reads;
        if (path == "sounds/hit.wav") return test::SteadyWav(8000, 80, 1000);
        if (path == "sounds/bad.ogg") return std::string("OggS and then nothing");
        return std::nullopt;
    });
    test::LogLines log;
    const auto hit = AudioClips::Load("sounds/hit.wav");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Name(), "hit");
    EXPECT_EQ(AudioClips::Load("sounds/hit.wav"), hit);
    // The second load was answered from the kept clip without calling the reader.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(log.errors, "");

    // The two fail at different stages: the first has bytes that do not decode, the second gets
    // none from the reader.
    EXPECT_FALSE(AudioClips::Load("sounds/bad.ogg"));
    EXPECT_FALSE(AudioClips::Load("sounds/none.wav"));
    EXPECT_NE(log.errors.find("sounds/bad.ogg"), std::string::npos) << log.errors;
    EXPECT_NE(log.errors.find("sounds/none.wav"), std::string::npos) << log.errors;

    // Scenes ask for clips through it; other asset types are not its business.
    EXPECT_EQ(AudioClips::Resolve("sounds/hit.wav", kiln::Types::Of<AudioClip>()), hit);
    EXPECT_FALSE(AudioClips::Resolve("sounds/hit.wav", kiln::Types::Of<kiln::Sceno>()));
}

}  // namespace
