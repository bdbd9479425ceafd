#pragma once
// The disk cache of downloaded pictures, one PNG file per URL, shared by both image loaders:
//
//     <temporary cache folder>/imgCache/A/B/H
//
// H is the decimal text of the URL's 32-bit hash (h = 31 h + c over its UTF-16 units, from 0, wrapping),
// with its minus sign; A is the two characters of H that start four from its end and B its last two. A
// text of fewer than four characters takes its folder names as if its digits were padded with leading
// zeros to four characters ("97" lies in 00/97, "-45" in -0/45).
// Nothing expires; a later download of the same URL replaces the file.

#include <cstdint>
#include <string>
#include <string_view>

namespace hbr::res::ImageCache {

inline constexpr std::string_view CachePath = "imgCache";

/// The 32-bit hash of the URL's UTF-16 units; invalid UTF-8 counts as U+FFFD.
std::int32_t UrlHash(std::string_view url);
/// The temporary cache folder.
std::string GetHeadPath();
/// The cache file of the URL.
std::string GetImgCacheDir(std::string_view url);
/// The folder of the URL's cache file, ending in "/".
std::string GetImgCachePath(std::string_view url);

}  // namespace hbr::res::ImageCache
