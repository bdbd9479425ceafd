#pragma once
// What the on-demand tests publish and compare: bytes that differ from place to place, their md5, and a
// file's bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "services/md5_digest.h"

namespace hbr::test {

inline std::string Md5(const std::string& bytes) {
    Md5Digest digest;
    digest.Update(bytes);
    return digest.HexDigest();
}

inline std::string Bytes(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 4093) & 0xff);
    return bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace hbr::test
