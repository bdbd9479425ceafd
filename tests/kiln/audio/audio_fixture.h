#pragma once
// WAV files made in the test, a log listener, and the tone of the committed Ogg file.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kiln/core/log_stream.h"

namespace test {

/// A WAV file: `encoding` 1 (PCM) or 3 (float), each value stored in `bits` bits, little-endian.
inline std::string Wav(int channels, int rate, int bits, const std::vector<std::int64_t>& values,
                       int encoding = 1) {
    std::string out;
    auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    const int width = bits / 8;
    const auto dataSize = static_cast<std::uint32_t>(values.size() * width);
    out += "RIFF";
    put(36 + dataSize, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(encoding, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * width, 4);
    put(channels * width, 2);
    put(bits, 2);
    out += "data";
    put(dataSize, 4);
    for (std::int64_t value : values) put(static_cast<std::uint64_t>(value), width);
    return out;
}

/// 16-bit mono: `frames` frames of one value (a steady level, easy to find in a mix).
inline std::string SteadyWav(int rate, int frames, std::int16_t level) {
    return Wav(1, rate, 16, std::vector<std::int64_t>(frames, level));
}

/// Every message logged while it lives.
class LogLines {
public:
    LogLines()
        : key(kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
              if (type == kiln::LogType::Error) errors += std::string(message) + "\n";
          })) {}
    ~LogLines() { kiln::debug::Unsubscribe(key); }
    std::string errors;

private:
    int key;
};

/// tone.ogg: 0.25 s (5512 frames) of a 441 Hz sine at 22050 Hz in stereo, the left channel at half scale
/// and the right at a quarter, made with oggenc at its lowest quality.
inline std::string ToneOgg() {
    std::ifstream in(HBR_AUDIO_FIXTURES "/tone.ogg", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace test
