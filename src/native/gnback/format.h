#pragma once
// The script package file, shared by its reader and writer. All numbers are little-endian.
//
//   file    "GNB\1", u32 from-version, u32 to-version, u32 sealed index length, the sealed index, then
//           the data area to the end of the file
//   index   sealed by XOR with a key stream of the 8-byte key and both versions; in the clear:
//           "GIX\1", u32 entry count, the entries sorted by path, u32 CRC-32 of all that precedes it
//   entry   u16 path length, the path (lower case, '/' between folders), u8 kind, u32 offset and u32
//           length of its bytes in the data area, u32 CRC-32 of those bytes, u32 length and u32 CRC-32
//           of the text it stands for
//   kinds   Whole: the bytes are the text. Removed: no bytes; the file is gone from this version on.
//           Change: the bytes are a delta to the text of the same path in the older packages.
//   delta   a list of operations: 1, u32 offset, u32 length (copy from the older text); 2, u32 length
//           and that many bytes (insert)
// A path that a package does not list is unchanged since the older package.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vq::gnb {

using Key = std::array<std::uint8_t, 8>;

inline constexpr std::string_view fileMagic{"GNB\1", 4};
inline constexpr std::string_view indexMagic{"GIX\1", 4};
inline constexpr std::size_t fileHeaderLength = 16;
inline constexpr std::size_t entryFixedLength = 2 + 1 + 5 * 4;

enum class EntryKind : std::uint8_t { Whole = 1, Removed = 2, Change = 3 };
enum class DeltaOp : std::uint8_t { Copy = 1, Insert = 2 };

/// A package that cannot be read; the text names the package.
struct PackageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::uint32_t Crc32(std::string_view bytes);

/// Seals or unseals (the same operation) an index in place.
void ApplyKeyStream(std::string& bytes, const Key& key, std::uint32_t fromVersion, std::uint32_t toVersion);

/// Reads little-endian numbers from a byte range, throwing PackageError past its end.
class ByteReader {
public:
    ByteReader(std::string_view bytes, const std::string& package) : bytes(bytes), package(package) {}

    std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2)); }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Number(1)); }
    std::string_view Bytes(std::size_t count) {
        Need(count);
        std::string_view taken = bytes.substr(position, count);
        position += count;
        return taken;
    }
    std::size_t Position() const { return position; }
    bool AtEnd() const { return position == bytes.size(); }

private:
    void Need(std::size_t count) const {
        if (bytes.size() - position < count)
            throw PackageError("script package '" + package + "' is truncated");
    }
    std::uint64_t Number(std::size_t count) {
        Need(count);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= std::uint64_t{static_cast<std::uint8_t>(bytes[position + i])} << (8 * i);
        position += count;
        return value;
    }

    std::string_view bytes;
    const std::string& package;
    std::size_t position = 0;
};

inline void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void PutU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

}  // namespace vq::gnb
