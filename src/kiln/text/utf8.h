#pragma once
// Reading UTF-8 one code point at a time, without allocating. A malformed sequence (a stray
// continuation byte, a cut-off sequence, an overlong form, a surrogate, a value past U+10FFFF) reads
// as U+FFFD and consumes one byte, so every byte of any input is walked exactly once.

#include <cstddef>
#include <string>
#include <string_view>

namespace kiln {

class Utf8Reader {
public:
    explicit Utf8Reader(std::string_view text) : text(text) {}

    bool Done() const { return position >= text.size(); }
    /// Byte offset of the next code point.
    std::size_t Position() const { return position; }
    void Seek(std::size_t offset) { position = offset; }

    char32_t Next() {
        const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(position);
        if (lead < 0x80) {
            ++position;
            return lead;
        }
        int length = 0;
        char32_t value = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, least = 0x10000;
        } else {
            ++position;
            return replacement;
        }
        if (position + static_cast<std::size_t>(length) > text.size()) {
            ++position;
            return replacement;
        }
        for (int i = 1; i < length; ++i) {
            const unsigned char next = byte(position + static_cast<std::size_t>(i));
            if ((next & 0xC0) != 0x80) {
                ++position;
                return replacement;
            }
            value = value << 6 | (next & 0x3F);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            ++position;
            return replacement;
        }
        position += static_cast<std::size_t>(length);
        return value;
    }

    static constexpr char32_t replacement = 0xFFFD;

private:
    std::string_view text;
    std::size_t position = 0;
};

/// Appends `ch` in UTF-8 (U+FFFD for a value that has no encoding).
inline void AppendUtf8(std::string& out, char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = Utf8Reader::replacement;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace kiln
