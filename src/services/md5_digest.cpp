/*
 * Wraps an OpenSSL digest context that the constructor starts, Update feeds and HexDigest
 * finishes, prints and starts again.
 */
#include "services/md5_digest.h"

#include <stdexcept>

#include <openssl/evp.h>

namespace hbr {

void Md5Digest::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Md5Digest::Md5Digest() : context(EVP_MD_CTX_new()) {
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

Md5Digest::~Md5Digest() = default;

void Md5Digest::Update(std::string_view bytes) {
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
}

std::string Md5Digest::HexDigest() {
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context.get(), sum, &size);
    // A finished context takes no more input until it is initialised again; this makes the object
    // reusable.
    EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0x3a gives "3", then "a".
        text += hex[sum[i] >> 4];
        text += hex[sum[i] & 15];
    }
    return text;
}

}  // namespace hbr
