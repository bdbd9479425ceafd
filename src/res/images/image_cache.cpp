/*
 * Maps a picture URL to its cache file by hashing it and naming two folder levels after the hash's
 * last four characters.
 */
#include "res/images/image_cache.h"

#include <iterator>

#include <utf8.h>

#include "kiln/io/paths.h"

namespace hbr::res::ImageCache {
namespace {

/// The folder path "<head>/imgCache/A/B/" of a hash text.
std::string FolderOf(const std::string& hash) {
    std::string padded = hash;
    // Zeros go after a minus sign: "-7" becomes "-007" and lies in -0/07. The file name itself
    // stays unpadded.
    if (padded.size() < 4) padded.insert(hash.front() == '-' ? 1 : 0, 4 - hash.size(), '0');
    const std::size_t end = padded.size();
    return GetHeadPath() + "/" + std::string(CachePath) + "/" + padded.substr(end - 4, 2) + "/" +
           padded.substr(end - 2) + "/";
}

}  // namespace

std::int32_t UrlHash(std::string_view url) {
    std::string valid;
    // utf8to16 throws on malformed input, so bad sequences are replaced first.
    utf8::replace_invalid(url.begin(), url.end(), std::back_inserter(valid));
    std::u16string units;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
    std::uint32_t h = 0;
    // Unsigned, so overflow wraps instead of being undefined. "ab" gives 97 * 31 + 98 = 3105,
    // folder 31/05.
    for (char16_t unit : units) h = h * 31 + unit;
    return static_cast<std::int32_t>(h);
}

std::string GetHeadPath() {
    return kiln::io::TemporaryCachePath();
}

std::string GetImgCachePath(std::string_view url) {
    return FolderOf(std::to_string(UrlHash(url)));
}

std::string GetImgCacheDir(std::string_view url) {
    const std::string hash = std::to_string(UrlHash(url));
    return FolderOf(hash) + hash;
}

}  // namespace hbr::res::ImageCache
