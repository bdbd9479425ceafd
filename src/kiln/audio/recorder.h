#pragma once
// Sound from the system's default capture device.
//
// The device's thread writes 16-bit mono samples into a ring that the main thread drains; neither side
// waits for the other or allocates. A ring left undrained for longer than it holds drops the newest
// samples and counts them.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kiln {

/// No capture device could be opened; the text says why.
class AudioDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioRecorder {
public:
    /// Samples the ring holds: some 16 s at 8 kHz.
    static constexpr std::size_t Capacity = std::size_t(1) << 17;

    /// Opens the default capture device at `rate` frames a second (SDL converts from whatever the
    /// device gives) and starts it. Throws AudioDeviceError when there is none.
    explicit AudioRecorder(int rate);
    /// Closes the device; waits for its thread to leave the ring.
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    int Rate() const { return rate; }
    /// Appends the samples recorded since the last call to `out`.
    void Read(std::vector<std::int16_t>& out);
    /// Samples lost to a full ring so far.
    std::uint64_t Dropped() const;

private:
    struct Ring;

    int rate;
    std::unique_ptr<Ring> ring;
    std::uint32_t device = 0;
};

}  // namespace kiln
