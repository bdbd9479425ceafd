#pragma once
// The resource index of the bundle loader: answers whether an asset key is known and which bundles, in
// which order, are to be loaded for it (its own bundle last). A key that the patch manifest lists wins
// over the bundle manifest. Keys are resolved once and kept; the directory tree keeps the build linear
// in the number of assets. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/manifest/bundle_location.h"
#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"

namespace hbr::res {

/// Hashes texts and views alike, so that look-ups by view make no text.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <class Key, class Value>
using TextMap = std::unordered_map<Key, Value, TextHash, std::equal_to<>>;

/// A resolved asset.
struct ResInfo {
    std::string ext;
    std::string path;  ///< The key.
    /// The bundles to load in order, the asset's own last; a bundle may appear more than once.
    std::vector<std::shared_ptr<const BundlePath_>> bundles;
    const SerResInfo* cfg = nullptr;  ///< The record it came from, inside the index's manifest.
};

using Patch2HashEx = std::unordered_map<std::string, std::string>;
using BundlePatchMap = std::unordered_map<std::string, SerNode>;

class AllResInfo {
public:
    /// Builds the index. The bundle manifest's asset records are split in place into directory and
    /// file name; the patch manifest and the extra-patch map may be null. The bundle-patch map is
    /// taken from HbrGlobal.
    void Init(std::shared_ptr<SerBundles> bundleCfg, std::shared_ptr<const SerPatchBundles> patchCfg,
              std::shared_ptr<const Patch2HashEx> patch2hashEx);

    /// Whether either manifest knows the key (after completing `bundleIdx` for it).
    bool ContainsKey(std::string_view key);
    /// The resolved asset, or null; an unknown key is reported to the trace server ("RES_ERROR",
    /// "unknown res path:" and the key) on every ask.
    const ResInfo* Get(std::string_view key);
    bool TryGetValue(std::string_view key, const ResInfo*& info);

    /// Where a bundle's file is: a patch-manifest node, or an on-demand node of the bundle manifest,
    /// takes the patch branch; other nodes the base branch. Two calls for one name give one object.
    std::shared_ptr<const BundlePath_> GetBundlePath(const SerPatchNode& node);
    std::shared_ptr<const BundlePath_> GetBundlePath(const SerNode& node);
    /// A name that `patch2hashEx` lists has every "." but the last turned into "$" (logged); others
    /// come back unchanged.
    std::string ChangePatchNameEx(std::string_view name) const;

    TextMap<std::string, ResInfo> data;            ///< Resolved keys.
    TextMap<std::string, std::int32_t> bundleIdx;  ///< Full key → index into bundleCfg->infos.
    /// Directory (ending in "/") → file name → index into bundleCfg->infos; views into the records.
    TextMap<std::string_view, TextMap<std::string_view, std::int32_t>> bundleTree;
    TextMap<std::string_view, std::int32_t> patchIdx;  ///< Key → index into patchCfg->infos.
    TextMap<std::string, std::shared_ptr<const BundlePath_>> bundlePath;
    TextMap<std::string, std::shared_ptr<const BundlePath_>> patchPath;
    std::shared_ptr<SerBundles> bundleCfg;
    std::shared_ptr<const SerPatchBundles> patchCfg;
    std::shared_ptr<const Patch2HashEx> patch2hashEx;
    std::shared_ptr<const BundlePatchMap> bundlePatchMap;
    TextMap<std::string, DLCBundles> DLCBundle;  ///< On-demand bundles by name.

private:
    void CheckBundleIdx(std::string_view key);
    /// A node's dependencies, then the node.
    void AddBaseList(const SerNode& node, std::vector<std::shared_ptr<const BundlePath_>>& list);
    std::shared_ptr<const BundlePath_> PatchBranch(const std::string& name);
    std::shared_ptr<const BundlePath_> BaseBranch(const std::string& name);

    /// The first node of each name, for the names in patch nodes' dependency lists.
    TextMap<std::string_view, std::int32_t> patchNodeByName;
    TextMap<std::string_view, std::int32_t> bundleNodeByName;
};

}  // namespace hbr::res
