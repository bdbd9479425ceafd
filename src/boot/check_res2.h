#pragma once
// The production start component's operations. For now: the segment copy that carries out a binary patch
// descriptor, which the patch selection and application of the update pass call in both directions.

#include <stdexcept>
#include <string>
#include <vector>

#include "services/manifest/patch_manifest.h"

namespace hbr {

/// A binary patch that cannot be carried out: a segment outside its source, an output of 2 GiB or more.
/// The text names the output and the segment.
class PatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CheckRes2 {
public:
    /// Builds `tar_path` from the base file `bn1` and the patch file `bn2` (names that
    /// UnpackPatches::ReadP2PItem resolves: a pack item while one is registered, else a file of the
    /// patches folder): the segments of `patchInfo` in list order, each `size` bytes from `offset` of the
    /// patch file (`isPatch`) or of the base file. Every segment is checked against its source before
    /// anything is copied, and the output appears whole (written beside the target, then renamed over
    /// it), so a failure leaves an existing output as it was. The output's md5 is the callers' to check.
    /// Throws PatchError, or the reader's error for an input that cannot be read; the output stays.
    static void ApplyPatch(const std::string& bn1, const std::string& bn2,
                           const std::vector<BDPatchInfo>& patchInfo, const std::string& tar_path);
};

}  // namespace hbr
