#pragma once
// Packed patch files (".pak"): the unpacked length and the packed length, unsigned 32-bit big-endian,
// then the content as an LZMA stream in the form `xz --format=lzma` writes.

#include <string>
#include <string_view>

namespace hbr::pack {

/// The packed file of `content`. The same content gives the same bytes. Throws PackError for content of
/// 4 GiB or more, or when the encoder fails.
std::string PackFile(std::string_view content);

}  // namespace hbr::pack
