#include "native/gnback/format.h"

#include <zlib.h>

namespace vq::gnb {

std::uint32_t Crc32(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.empty()) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), chunk);
        bytes.remove_prefix(chunk);
    }
    return static_cast<std::uint32_t>(crc);
}

void ApplyKeyStream(std::string& bytes, const Key& key, std::uint32_t fromVersion, std::uint32_t toVersion) {
    // A split-mix stream: the index is kept from casual reading and from a package built with another
    // key; its integrity is the CRC's business.
    std::uint64_t state = (std::uint64_t{fromVersion} << 32) | toVersion;
    for (std::size_t i = 0; i < key.size(); ++i) state ^= std::uint64_t{key[i]} << (8 * i);
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 8 == 0) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ ((word >> (8 * (i % 8))) & 0xFF));
    }
}

}  // namespace vq::gnb
