/*
 * Checks the MD5 signature against known digests and the LZMA unpacker against patch files built
 * here with liblzma. PackedPatch makes a file of two 4-byte lengths and a stream, PackedLength
 * reads the second length back, and the tests pass both to lzma_decompress with an output buffer
 * whose size is the length they expect.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lzma.h>

#include "native/kiln_vq.h"

namespace hbr::test {
namespace {

TEST(Md5Signature, WritesLowerCaseHexOfKnownTexts) {
    const struct {
        std::string text;
        const char* md5;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"}};
    for (const auto& c : cases) {
        // 32 hex digits and a terminating zero, which EXPECT_STREQ needs to find the end.
        char sig[33] = {};
        ASSERT_EQ(hbr_md5_signature(c.text.data(), c.text.size(), sig), 0);
        EXPECT_STREQ(sig, c.md5);
    }
}

/// A packed patch file: unpacked and packed lengths big-endian, then the stream as xz writes it.
std::vector<std::uint8_t> PackedPatch(const std::string& content) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and would not
    // compile in a function that returns one.
    EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
    // The single lzma_code call below reaches LZMA_STREAM_END only if all output fits, so there is
    // spare room for content that hardly shrinks.
    std::vector<std::uint8_t> packed(content.size() + 1024);
    stream.next_in = reinterpret_cast<const std::uint8_t*>(content.data());
    stream.avail_in = content.size();
    stream.next_out = packed.data();
    stream.avail_out = packed.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    // avail_out now counts the unused bytes, so the difference is the length of the stream.
    packed.resize(packed.size() - stream.avail_out);
    lzma_end(&stream);
    std::vector<std::uint8_t> file;
    for (std::uint32_t value :
         {static_cast<std::uint32_t>(content.size()), static_cast<std::uint32_t>(packed.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<std::uint8_t>(value >> shift));
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

// Needs at least 8 bytes and does not check. The bytes are widened before shifting because a plain
// byte would become a signed int, which 24 places can overflow.
std::uint32_t PackedLength(const std::vector<std::uint8_t>& file) {
    return std::uint32_t{file[4]} << 24 | std::uint32_t{file[5]} << 16 | std::uint32_t{file[6]} << 8 |
           file[7];
}

TEST(LzmaDecompress, UnpacksAStreamIntoItsExactLength) {
    std::string content;
    for (int i = 0; i < 5000; ++i) content += "bundle " + std::to_string(i % 97) + "\n";
    const std::vector<std::uint8_t> file = PackedPatch(content);
    std::vector<std::uint8_t> out(content.size());
    ASSERT_EQ(lzma_decompress(file, PackedLength(file), out), vq::LzmaOk);
    EXPECT_EQ(std::string(out.begin(), out.end()), content);
}

// The content is 20000 bytes, so buffers of 19999 and 20001 must both be refused; a longer buffer
// is not partly filled and accepted.
TEST(LzmaDecompress, BadFilesAndWrongLengthsAreErrorCodes) {
    const std::string content(20000, 'k');
    const std::vector<std::uint8_t> file = PackedPatch(content);
    const std::uint32_t packed = PackedLength(file);
    std::vector<std::uint8_t> exact(content.size()), shorter(content.size() - 1), longer(content.size() + 1);
    EXPECT_EQ(lzma_decompress(file, packed, shorter), vq::LzmaWrongLength);
    EXPECT_EQ(lzma_decompress(file, packed, longer), vq::LzmaWrongLength);
    EXPECT_EQ(lzma_decompress(file, packed + 1, exact), vq::LzmaTruncated);
    EXPECT_EQ(lzma_decompress(std::span(file).first(5), packed, exact), vq::LzmaTruncated);
    // Cuts off the end of the stream. Which error results is left open; it just must not count as
    // success.
    EXPECT_NE(lzma_decompress(file, packed - 4, exact), vq::LzmaOk);

    std::vector<std::uint8_t> damaged = file;
    // Bytes 0 to 7 hold the lengths and stay intact, so the damage hits the stream's own header.
    // Its first byte packs three LZMA settings and may be at most 224, so 255 cannot be decoded.
    for (std::size_t i = 8; i < 8 + 5; ++i) damaged[i] = 0xFF;
    EXPECT_EQ(lzma_decompress(damaged, packed, exact), vq::LzmaCorrupt);
}

}  // namespace
}  // namespace hbr::test
