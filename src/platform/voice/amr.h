#pragma once
// AMR narrow-band speech in its single-channel file form: the magic "#!AMR\n", then one frame per 20 ms
// of 8000 Hz mono sound (160 samples), each a header byte that gives its mode and the frame's bytes.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hbr::Voice {

/// Bytes that are not an AMR file; the text names the file.
class AmrFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view AmrMagic = "#!AMR\n";
inline constexpr int AmrRate = 8000;
inline constexpr std::size_t AmrFrameSamples = 160;

/// Encodes speech frames at the bit rate of one of the eight AMR modes.
class AmrEncoder {
public:
    /// The mode with the highest bit rate at or below `bitRate` bits a second (4750 at the least);
    /// 0 or less takes the highest, 12200.
    explicit AmrEncoder(int bitRate = 0);
    ~AmrEncoder();
    AmrEncoder(const AmrEncoder&) = delete;
    AmrEncoder& operator=(const AmrEncoder&) = delete;

    /// The bit rate of the mode chosen.
    int BitRate() const;
    /// Appends one encoded frame of 160 samples to `out`.
    void Encode(std::span<const std::int16_t, AmrFrameSamples> speech, std::string& out);

private:
    void* state;
    int mode;
};

/// The samples of an AMR file, 160 a frame. Throws AmrFormatError naming `file` for a missing magic, a
/// frame type that no speech file holds, or a frame cut short.
std::vector<std::int16_t> DecodeAmr(std::string_view bytes, std::string_view file);

}  // namespace hbr::Voice
