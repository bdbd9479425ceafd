#pragma once
// An MD5 digest fed piece by piece, for data that is never whole in memory: a download as it arrives, a
// file read in blocks. One digest belongs to one thread at a time.

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace hbr {

class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void Update(std::string_view bytes);
    /// The 32 lower-case hex digits of everything fed so far; the digest then starts again, empty.
    std::string HexDigest();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context;
};

}  // namespace hbr
