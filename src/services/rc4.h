#pragma once
// The RC4 stream cipher over byte arrays, as published.

#include <cstdint>
#include <span>
#include <vector>

namespace hbr {

class RC4 {
public:
    /// `data` XORed with the keystream of `key`; a new array of the data's length. An empty key throws
    /// std::invalid_argument.
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> data);
    /// The same operation as Encrypt.
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> data);
};

}  // namespace hbr
