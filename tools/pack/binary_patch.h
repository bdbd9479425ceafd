#pragma once
// Binary patches as the host applies them: a list of segments, each a run of bytes copied from the base
// file or from the patch file, whose concatenation is the newer file. The patch file holds the bytes
// that the base lacks. The same computation makes forward patches (an older base, a newer target) and
// reverse ones (a newer base, the older target).

#include <string>
#include <string_view>
#include <vector>

#include "services/manifest/patch_manifest.h"

namespace hbr::pack {

struct BinaryPatch {
    std::vector<BDPatchInfo> segments;
    std::string patch;  ///< The patch file's bytes.
};

/// The segments that build `target` from `base` and the patch file they need. Runs of 16 bytes or more
/// that the base holds (above 4 MiB of base, runs somewhat longer) are copied from it, the rest comes
/// from the patch file. The same input gives the
/// same patch. Throws PackError for a file of 2 GiB or more, which the segments' 32-bit fields cannot
/// address.
BinaryPatch MakeBinaryPatch(std::string_view base, std::string_view target);

}  // namespace hbr::pack
