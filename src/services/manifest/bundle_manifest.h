#pragma once
// The bundle manifest "res_cfg.json": every bundle of the game, with the bundles each needs, and every
// asset with the bundle it lies in. A JSON object whose keys are the field names below; a key the
// document lacks leaves its field empty, unknown keys (and those that nothing reads) are skipped. Read on
// demand (the manifest of a whole game is some 12 MB), and checked: an index into `nodes` outside the list
// makes the document an error, so every reader of a record may trust its indices; so does a bundle name
// that would leave the folder it is joined to (absolute, or with a ".." segment).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hbr {

/// A manifest that cannot be read: malformed JSON, a field of the wrong kind, an index out of range.
/// The text names the file and the place.
class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SerNodeBase {
    std::string name;  ///< The bundle's file name; also the name the loader tracks it under.
};

/// A bundle of the bundle manifest.
struct SerNode : SerNodeBase {
    std::int32_t idx = 0;   ///< The node's own index; not read by the system.
    std::string hash;       ///< Lower-case hex md5 of the bundle file.
    std::int32_t size = 0;  ///< KB.
    /// Indices into `nodes` of every bundle this one needs, in load order; complete, as it is used as it
    /// stands.
    std::vector<std::int32_t> depends;
    bool isPatch = false;  ///< Delivered by the bundle-patch server into "bundle_patches".
};

/// An asset.
struct SerResInfo {
    /// The asset key (lower-case path below the resources folder, without extension); or, when `name` is
    /// given, its directory part, ending in "/".
    std::string path;
    std::int32_t bundle = 0;  ///< Index into the manifest's nodes of the bundle that holds the asset.
    std::string ext;          ///< Joined to the key to name the asset inside its bundle.
    std::string name;         ///< The file-name part of the key, or empty.
    // The document may also carry "depends", "hightDepPathIds", "lowDepPathIds" and "patchIdsBdIdx";
    // nothing reads them, and a game has a hundred thousand of these records, so they are skipped.
};

/// A bundle delivered on demand.
struct DLCBundles {
    std::string name;       ///< Bundle file name, stored in the patches folder.
    std::string hash;       ///< Lower-case hex md5.
    std::int32_t size = 0;  ///< KB, as the manifest states it.
};

struct SerBundles {
    std::vector<SerNode> nodes;
    std::vector<SerResInfo> infos;
    std::vector<DLCBundles> DLCList;
    std::vector<std::string> names;  ///< Not read by the system.

    /// Reads a document; `file` names it in errors. Throws ManifestError.
    static SerBundles FromJson(std::string_view json, std::string_view file);
    /// Reads the file at `path`. Throws ManifestError, also for a file that cannot be read.
    static SerBundles Load(const std::filesystem::path& path);
    /// The document, keys in the order above; the same record gives the same bytes.
    std::string ToJson() const;
};

}  // namespace hbr
