#include "kiln/audio/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include <SDL.h>

namespace kiln {

/// One writer (the device's thread) and one reader (the main thread). Positions only grow; a slot is
/// at position modulo Capacity.
struct AudioRecorder::Ring {
    std::array<std::int16_t, Capacity> samples{};
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> dropped{0};

    static void Fill(void* self, Uint8* stream, int length) {
        auto& ring = *static_cast<Ring*>(self);
        const auto* in = reinterpret_cast<const std::int16_t*>(stream);
        const auto count = static_cast<std::uint64_t>(length) / sizeof(std::int16_t);
        const std::uint64_t at = ring.written.load(std::memory_order_relaxed);
        const std::uint64_t room = Capacity - (at - ring.read.load(std::memory_order_acquire));
        const std::uint64_t taken = std::min(count, room);
        for (std::uint64_t i = 0; i < taken; ++i) ring.samples[(at + i) % Capacity] = in[i];
        ring.written.store(at + taken, std::memory_order_release);
        if (taken < count) ring.dropped.fetch_add(count - taken, std::memory_order_relaxed);
    }
};

AudioRecorder::AudioRecorder(int rate) : rate(rate), ring(std::make_unique<Ring>()) {
    if (rate <= 0) throw AudioDeviceError("a recording needs a positive rate, not " + std::to_string(rate));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw AudioDeviceError(std::string("no sound system: ") + SDL_GetError());
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = &Ring::Fill;
    wanted.userdata = ring.get();
    SDL_AudioSpec got{};
    device = SDL_OpenAudioDevice(nullptr, 1, &wanted, &got, 0);
    if (device == 0) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw AudioDeviceError("no capture device: " + why);
    }
    SDL_PauseAudioDevice(device, 0);
}

AudioRecorder::~AudioRecorder() {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioRecorder::Read(std::vector<std::int16_t>& out) {
    const std::uint64_t from = ring->read.load(std::memory_order_relaxed);
    const std::uint64_t to = ring->written.load(std::memory_order_acquire);
    out.reserve(out.size() + static_cast<std::size_t>(to - from));
    for (std::uint64_t at = from; at < to; ++at) out.push_back(ring->samples[at % Capacity]);
    ring->read.store(to, std::memory_order_release);
}

std::uint64_t AudioRecorder::Dropped() const {
    return ring->dropped.load(std::memory_order_relaxed);
}

}  // namespace kiln
