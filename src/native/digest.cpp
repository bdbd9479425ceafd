#include <lzma.h>
#include <openssl/evp.h>

#include "native/kiln_vq.h"

int hbr_md5_signature(const void* data, std::size_t size, char sig[32]) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1 || length != 16) return -1;
    constexpr char hex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < 16; ++i) {
        sig[2 * i] = hex[digest[i] >> 4];
        sig[2 * i + 1] = hex[digest[i] & 15];
    }
    return 0;
}

int lzma_decompress(std::span<const std::uint8_t> file, std::uint32_t packedLength,
                    std::span<std::uint8_t> output) {
    constexpr std::size_t headerLength = 8;
    if (file.size() < headerLength || file.size() - headerLength < packedLength) return vq::LzmaTruncated;

    lzma_stream stream = LZMA_STREAM_INIT;
    // The stream's own header may state its length or leave it open; either way it must fill `output`.
    // A hostile header may ask for a dictionary of gigabytes; the packer's presets need 64 MiB at most.
    constexpr std::uint64_t memoryLimit = std::uint64_t{512} << 20;
    if (lzma_alone_decoder(&stream, memoryLimit) != LZMA_OK) return vq::LzmaOutOfMemory;
    stream.next_in = file.data() + headerLength;
    stream.avail_in = packedLength;
    stream.next_out = output.data();
    stream.avail_out = output.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0) result = lzma_code(&stream, LZMA_FINISH);
    int status = vq::LzmaOk;
    if (result == LZMA_OK) {
        // The output is full; the stream must now end without producing another byte.
        std::uint8_t spare = 0;
        stream.next_out = &spare;
        stream.avail_out = 1;
        result = lzma_code(&stream, LZMA_FINISH);
        while (result == LZMA_OK && stream.avail_out == 1) result = lzma_code(&stream, LZMA_FINISH);
        if (stream.avail_out == 0) status = vq::LzmaWrongLength;
    } else if (result == LZMA_STREAM_END && stream.avail_out > 0) {
        status = vq::LzmaWrongLength;
    }
    lzma_end(&stream);
    if (status != vq::LzmaOk) return status;
    switch (result) {
        case LZMA_STREAM_END: return vq::LzmaOk;
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR: return vq::LzmaOutOfMemory;
        case LZMA_BUF_ERROR: return vq::LzmaTruncated;
        default: return vq::LzmaCorrupt;
    }
}
