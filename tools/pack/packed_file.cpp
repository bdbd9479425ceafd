/*
 * Compresses the content in memory with liblzma and puts an eight-byte header before the stream.
 * Room for the header is set aside first, and its two lengths are filled in at the end, when the
 * packed size is known.
 */
#include "tools/pack/packed_file.h"

#include <cstdint>
#include <limits>

#include <lzma.h>

#include "tools/pack/content.h"

namespace hbr::pack {

std::string PackFile(std::string_view content) {
    if (content.size() > std::numeric_limits<std::uint32_t>::max())
        throw PackError("a packed file holds less than 4 GiB");
    // Preset 6: an 8 MiB dictionary, which a phone can afford to unpack with.
    lzma_options_lzma options;
    // Unlike the encoder calls, this one returns true on failure.
    if (lzma_lzma_preset(&options, 6)) throw PackError("the LZMA preset cannot be made");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) throw PackError("the LZMA encoder cannot start");
    std::string out(8, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(content.data());
    stream.avail_in = content.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        const std::size_t used = out.size();
        // Grows by a quarter of the content, at least 64 KiB. Resizing may move the buffer, so
        // next_out is set again each round.
        out.resize(used + std::max<std::size_t>(1 << 16, content.size() / 4));
        stream.next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
        stream.avail_out = out.size() - used;
        // All input is present from the start, so LZMA_OK here only means that more output room is
        // needed.
        result = lzma_code(&stream, LZMA_FINISH);
        out.resize(out.size() - stream.avail_out);
    }
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw PackError("the LZMA encoder failed (" + std::to_string(result) + ")");
    const std::size_t packed = out.size() - 8;
    if (packed > std::numeric_limits<std::uint32_t>::max()) throw PackError("a packed stream is below 4 GiB");
    const auto put = [&](std::size_t at, std::uint64_t value) {
        // Highest byte first: 0x00012345 is stored as 00 01 23 45.
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    put(0, content.size());
    put(4, packed);
    return out;
}

}  // namespace hbr::pack
