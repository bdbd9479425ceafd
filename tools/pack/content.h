#pragma once
// A content folder as the packer sees it: its plan ("pack.json", or another file of the folder), and the one
// tree of files that the layers it names make, with extra files laid over it. Paths in the tree are relative,
// with "/" between folders, as they will lie below the app package's assets/.
//
// pack.json:
//   { "tree":     [ { "from": "start", "to": "" }, ... ],   folders (or files) of the content folder,
//                                                           laid into the tree in order; later wins
//     "package":  [ "settings.json", "scenes/", ... ],      tree paths copied into the package as they
//                                                           are: a file, or a folder when it ends in "/"
//     "bundles":  [ { "name": "ui.j", "assets": [ "resources/ui/" ] }, ... ],
//                                                           tree paths packed into each bundle
//     "scripts":  { "folder": "dev/LuaScript", "version": 1 },   the base script package's texts
//     "resourceVersion": 1,                                 the patch manifest's version
//     "bootstrap": { "server_list": [...], ... },           items the bootstrap document carries too
//     "packs":    [ { "key": "res_1", "bundles": [ "ui.j" ], "bases": [ "mats.j" ] } ],
//                                                           packed patches: bundles that travel packed
//                                                           instead of in bundles/, and the bundles whose
//                                                           copy is packed as "<name>.base", the base of
//                                                           later binary patches
//     "dlc":      { "bundles": [ "far.j" ], "packaged": [ "far.j" ] },
//                                                           bundles delivered on demand, and those of them
//                                                           that the package carries too
//     "bundlePatches": [ "ui.j" ],                          bundles that the bundle-patch server delivers
//                                                           instead of bundles/
//     "extras":   "pack-extras.json" }                      the plan of a newer state that the package
//                                                           carries as its packaged extras

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace hbr::pack {

/// A content folder, a reference or a bundle plan that cannot be packed. The text names the file or the
/// asset at fault.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BundlePlan {
    std::string name;                 ///< The bundle's file name ("ui.j").
    std::vector<std::string> assets;  ///< Tree paths: files, or folders ending in "/".
};

/// A packed patch file of the package.
struct PackPlan {
    std::string key;                   ///< The file name stem of the pack and its configuration.
    std::vector<std::string> bundles;  ///< Bundle names; they leave bundles/ for the pack.
    std::vector<std::string> bases;    ///< Bundle names; each is packed again as "<name>.base".
};

struct ContentPlan {
    std::vector<std::string> package;
    std::vector<BundlePlan> bundles;
    std::string scriptFolder;         ///< A tree folder; empty for no scripts.
    std::uint32_t scriptVersion = 1;  ///< Of the base script package.
    std::int32_t resourceVersion = 0;
    std::string bootstrapItems = "{}";  ///< JSON text of the extra bootstrap items.
    std::vector<PackPlan> packs;
    std::vector<std::string> dlc;          ///< Bundle names delivered on demand, kept out of bundles/.
    std::vector<std::string> packagedDlc;  ///< Of those, the ones the package carries in extra_patch/dlc/.
    /// Bundle names that the bundle-patch server delivers: marked so in the bundle manifest and kept out
    /// of bundles/.
    std::vector<std::string> bundlePatches;
    std::string extras;  ///< The packaged extras' plan file; empty for none.
};

/// Bytes by tree path, sorted.
using FileSet = std::map<std::string, std::string>;

struct Content {
    ContentPlan plan;
    FileSet tree;

    /// Reads the plan `folder`/`planName` and every file of its layers; `extra` maps tree paths to files
    /// of the disk laid over the tree last. Throws PackError.
    static Content Read(const std::filesystem::path& folder, const std::string& planName = "pack.json",
                        const std::vector<std::pair<std::string, std::filesystem::path>>& extra = {});
};

/// Whether tree path `path` is `selector` or lies in the folder `selector` names (ending in "/").
bool Selects(const std::string& selector, const std::string& path);

/// The file's bytes. Throws PackError naming it.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace hbr::pack
