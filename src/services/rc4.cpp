#include "services/rc4.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace hbr {

std::vector<std::uint8_t> RC4::Encrypt(std::span<const std::uint8_t> key,
                                       std::span<const std::uint8_t> data) {
    if (key.empty()) throw std::invalid_argument("RC4 needs a key of at least one byte");
    std::array<std::uint8_t, 256> state;
    for (int i = 0; i < 256; ++i) state[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    std::vector<std::uint8_t> out(data.size());
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (size_t n = 0; n < data.size(); ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + state[a]);
        std::swap(state[a], state[b]);
        out[n] = data[n] ^ state[static_cast<std::uint8_t>(state[a] + state[b])];
    }
    return out;
}

std::vector<std::uint8_t> RC4::Decrypt(std::span<const std::uint8_t> key,
                                       std::span<const std::uint8_t> data) {
    return Encrypt(key, data);
}

}  // namespace hbr
