#pragma once
// The patch manifest (the server's "res_patch_p2p.json" or "res_patch.json", and the copies packaged as
// extras and as the pack set): the bundles and plain files that a release adds to or replaces in the
// app package, and the binary patches that build files from a base file and a patch file. The same
// reading rules as the bundle manifest's (see bundle_manifest.h); an asset's `bundle` indexes this
// manifest's own nodes. A file name that would leave the patches folder (absolute, or with a ".."
// segment) makes the whole document an error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/manifest/bundle_manifest.h"

namespace hbr {

/// A bundle of the patch.
struct SerPatchNode : SerNodeBase {
    std::int32_t idx = 0;  ///< Not read by the system.
    std::string hash;
    std::int32_t size = 0;  ///< KB.
    /// Names of the bundles this one needs: looked up among this manifest's nodes first, then among the
    /// bundle manifest's.
    std::vector<std::string> depends;
    bool isUsePPatch = false;  ///< Produced on the device by an entry of `patchs`, never downloaded whole.
};

/// A plain file of the patch, downloaded whole.
struct SerPatchAsset {
    std::string name;
    std::string hash;
    std::int32_t size = 0;  ///< KB.
};

/// A binary patch: `dstFileName` is made from `srcFileName` and `patchFileName`.
struct SerPatchPatchNode {
    std::string srcFileName;
    std::string patchFileName;
    std::string dstFileName;  ///< Its forward descriptor is this name followed by ".patch.json".
    std::string dstFileMd5;
};

struct SerPatchBundles {
    std::vector<SerPatchNode> nodes;
    std::vector<SerResInfo> infos;
    std::string shaderHash;  ///< md5 of "shader.j"; empty when the patch carries no shader bundle.
    std::int32_t version = 0;
    bool useLocalCache = false;      ///< The selection may trust the md5 cache of local files.
    std::vector<std::string> names;  ///< Not read by the system.
    std::vector<SerPatchAsset> assets;
    std::vector<SerPatchPatchNode> patchs;

    /// Reads a document; `file` names it in errors. Throws ManifestError.
    static SerPatchBundles FromJson(std::string_view json, std::string_view file);
    std::string ToJson() const;
};

/// One segment of a binary patch: `size` bytes from `offset` of the patch file (`isPatch`) or of the
/// base file. Signed 32-bit, so every file taking part is below 2 GiB.
struct BDPatchInfo {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    bool isPatch = false;
};

/// The binary patch descriptor: the output is the segments in list order. A segment with a negative
/// offset or size is an error of the document.
struct BDPatchMsg {
    std::vector<BDPatchInfo> info;
    std::string srcFileName;    ///< Informative.
    std::string patchFileName;  ///< Informative.
    std::string dstFileName;    ///< Informative.
    std::string dstFileMd5;     ///< md5 of the output.

    static BDPatchMsg FromJson(std::string_view json, std::string_view file);
    std::string ToJson() const;
};

}  // namespace hbr
