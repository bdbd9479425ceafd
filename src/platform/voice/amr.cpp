#include "platform/voice/amr.h"

#include <algorithm>
#include <new>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

namespace hbr::Voice {
namespace {

/// Bits a second of modes 0 to 7.
constexpr int kModeRates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
/// Bytes after the header byte, by frame type: the eight modes, the comfort-noise frame (8); the
/// no-data frame (15) has none. Types 9 to 14 belong to other codecs or to none.
constexpr int kFrameBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0};

}  // namespace

AmrEncoder::AmrEncoder(int bitRate) : state(Encoder_Interface_init(0)), mode(MR122) {
    if (!state) throw std::bad_alloc();
    if (bitRate > 0) {
        mode = MR475;
        for (int m = 0; m < 8; ++m)
            if (kModeRates[m] <= bitRate) mode = m;
    }
}

AmrEncoder::~AmrEncoder() {
    Encoder_Interface_exit(state);
}

int AmrEncoder::BitRate() const {
    return kModeRates[mode];
}

void AmrEncoder::Encode(std::span<const std::int16_t, AmrFrameSamples> speech, std::string& out) {
    // The encoder filters its input in place, whatever its declaration says: it gets a copy.
    std::array<std::int16_t, AmrFrameSamples> input;
    std::copy(speech.begin(), speech.end(), input.begin());
    unsigned char frame[32];
    const int length = Encoder_Interface_Encode(state, static_cast<Mode>(mode), input.data(), frame, 0);
    if (length > 0) out.append(reinterpret_cast<const char*>(frame), static_cast<std::size_t>(length));
}

std::vector<std::int16_t> DecodeAmr(std::string_view bytes, std::string_view file) {
    if (!bytes.starts_with(AmrMagic))
        throw AmrFormatError(std::string(file) + " is not an AMR file: it does not start with #!AMR");
    std::vector<std::int16_t> samples;
    samples.reserve((bytes.size() / 13 + 1) * AmrFrameSamples);
    void* decoder = Decoder_Interface_init();
    if (!decoder) throw std::bad_alloc();
    struct Release {
        void* state;
        ~Release() { Decoder_Interface_exit(state); }
    } release{decoder};
    std::size_t at = AmrMagic.size();
    while (at < bytes.size()) {
        const auto header = static_cast<unsigned char>(bytes[at]);
        const int type = (header >> 3) & 0x0F;
        const int length = kFrameBytes[type];
        if (length < 0)
            throw AmrFormatError(std::string(file) + ": frame type " + std::to_string(type) + " at byte " +
                                 std::to_string(at) + " is not AMR speech");
        if (bytes.size() - at < static_cast<std::size_t>(length) + 1)
            throw AmrFormatError(std::string(file) + ": the frame at byte " + std::to_string(at) +
                                 " is cut short");
        // The decoder reads the frame's own length from its header, which was checked above.
        unsigned char frame[32] = {};
        std::copy_n(bytes.data() + at, length + 1, reinterpret_cast<char*>(frame));
        const std::size_t start = samples.size();
        samples.resize(start + AmrFrameSamples);
        Decoder_Interface_Decode(decoder, frame, samples.data() + start, 0);
        at += static_cast<std::size_t>(length) + 1;
    }
    return samples;
}

}  // namespace hbr::Voice
