/*
 * Answers which bundle files must be loaded, and in what order, for an asset key. Init takes the
 * manifests and builds the lookup tables, and must run before any query. Get then tries finished
 * answers, the patch manifest and the bundle manifest in that order, and keeps what it finds in
 * `data`. Each bundle on the way is turned into a path by PatchBranch or BaseBranch, whose caches
 * hand out one shared object per name. Those paths are not worked out again, so the combined
 * bundle table has to be filled before the first query.
 */
#include "services/manifest/res_index.h"

#include "services/global/hbr_global.h"
#include "services/http/http_srv.h"
#include "services/log.h"

namespace hbr::res {
namespace {

/// A key split at its last "/": with none, or with only one at the first character, the directory is
/// the whole key and the name is empty.
std::pair<std::string_view, std::string_view> Split(std::string_view key) {
    // "ui/icons/star" gives "ui/icons/" and "star"; "star" and "/star" come back whole with an
    // empty name.
    const std::size_t slash = key.find_last_of('/');
    if (slash == std::string_view::npos || slash == 0) return {key, {}};
    return {key.substr(0, slash + 1), key.substr(slash + 1)};
}

}  // namespace

void AllResInfo::Init(std::shared_ptr<SerBundles> bundles, std::shared_ptr<const SerPatchBundles> patch,
                      std::shared_ptr<const Patch2HashEx> extra) {
    // Without a bundle manifest an empty one stands in, so the code below needs no null test for
    // it; `patchCfg` may stay null.
    bundleCfg = bundles ? std::move(bundles) : std::make_shared<SerBundles>();
    patchCfg = std::move(patch);
    patch2hashEx = std::move(extra);
    bundlePatchMap = HbrGlobal::State().bundlePatchMap;

    if (patch2hashEx) {
        Log::Line("BundleLoader[patch2hashEx]: ");
        for (const auto& [name, hash] : *patch2hashEx) Log::Line(name + " " + hash);
        Log::Line("BundleLoader[patch2hashEx] end ");
    }
    for (const DLCBundles& dlc : bundleCfg->DLCList) DLCBundle[dlc.name] = dlc;

    std::vector<SerResInfo>& infos = bundleCfg->infos;
    bundleTree.reserve(infos.size() / 16 + 1);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        SerResInfo& info = infos[i];
        const auto index = static_cast<std::int32_t>(i);
        // Splitting lets the assets of one directory share a single outer entry in the tree. A
        // record that already has a name is taken as split.
        if (info.name.empty()) {
            const auto [folder, name] = Split(info.path);
            if (name.empty()) {
                bundleIdx[info.path] = index;
                continue;
            }
            // In place: the record keeps the directory as its path and the rest as its name.
            info.name = std::string(name);
            // The name must be copied out before this, because both views point into the path
            // being cut.
            info.path.resize(folder.size());
        }
        // The keys are views into the record's own strings, so from here on neither these strings
        // nor the `infos` list may change. If two records give the same key, the later one wins.
        bundleTree[std::string_view(info.path)][std::string_view(info.name)] = index;
    }
    if (patchCfg) {
        patchIdx.reserve(patchCfg->infos.size());
        // Patch records are not split: their path is looked up as the whole key. Here too a later
        // record replaces an earlier one, whereas emplace below keeps the first node of a name.
        for (std::size_t i = 0; i < patchCfg->infos.size(); ++i)
            patchIdx[std::string_view(patchCfg->infos[i].path)] = static_cast<std::int32_t>(i);
        for (std::size_t i = 0; i < patchCfg->nodes.size(); ++i)
            patchNodeByName.emplace(std::string_view(patchCfg->nodes[i].name), static_cast<std::int32_t>(i));
    }
    for (std::size_t i = 0; i < bundleCfg->nodes.size(); ++i)
        bundleNodeByName.emplace(std::string_view(bundleCfg->nodes[i].name), static_cast<std::int32_t>(i));
}

// Copies a hit from the tree into `bundleIdx` under the full key, so the next lookup needs no
// split. An unknown key leaves everything as it was.
void AllResInfo::CheckBundleIdx(std::string_view key) {
    if (bundleIdx.find(key) != bundleIdx.end()) return;
    const auto [folder, name] = Split(key);
    auto tree = bundleTree.find(folder);
    if (tree == bundleTree.end()) return;
    auto found = tree->second.find(name);
    if (found != tree->second.end()) bundleIdx.emplace(std::string(key), found->second);
}

// Unlike Get, this builds no entry and sends no report for an unknown key, but it may add the key
// to `bundleIdx`.
bool AllResInfo::ContainsKey(std::string_view key) {
    CheckBundleIdx(key);
    return data.find(key) != data.end() || bundleIdx.find(key) != bundleIdx.end() ||
           patchIdx.find(key) != patchIdx.end();
}

// Appends the dependencies first and the bundle itself last. Only the direct list is followed, and
// a bundle reached twice is listed twice.
void AllResInfo::AddBaseList(const SerNode& node, std::vector<std::shared_ptr<const BundlePath_>>& list) {
    // The manifest's indices were checked when it was read.
    for (std::int32_t depend : node.depends) list.push_back(GetBundlePath(bundleCfg->nodes[depend]));
    list.push_back(GetBundlePath(node));
}

const ResInfo* AllResInfo::Get(std::string_view key) {
    if (auto found = data.find(key); found != data.end()) return &found->second;
    // The patch is asked before the bundle manifest, so its record wins when both know the key.
    if (auto patched = patchIdx.find(key); patched != patchIdx.end()) {
        const SerResInfo& cfg = patchCfg->infos[patched->second];
        const SerPatchNode& node = patchCfg->nodes[cfg.bundle];
        ResInfo info{cfg.ext, cfg.path, {}, &cfg};
        // A dependency found in the patch adds one path; one found in the base manifest brings its
        // own dependencies too. For "a" from the patch and "b" from the base, where "b" needs "c",
        // the list is a, c, b and then the asset's own bundle.
        for (const std::string& name : node.depends) {
            if (auto own = patchNodeByName.find(name); own != patchNodeByName.end())
                info.bundles.push_back(GetBundlePath(patchCfg->nodes[own->second]));
            else if (auto base = bundleNodeByName.find(name); base != bundleNodeByName.end())
                AddBaseList(bundleCfg->nodes[base->second], info.bundles);
        }
        info.bundles.push_back(GetBundlePath(node));
        return &data.insert_or_assign(cfg.path, std::move(info)).first->second;
    }
    CheckBundleIdx(key);
    if (auto indexed = bundleIdx.find(key); indexed != bundleIdx.end()) {
        const SerResInfo& cfg = bundleCfg->infos[indexed->second];
        ResInfo info{cfg.ext, std::string(key), {}, &cfg};
        AddBaseList(bundleCfg->nodes[cfg.bundle], info.bundles);
        return &data.emplace(std::string(key), std::move(info)).first->second;
    }
    // A miss is not remembered, so each further request for the key is reported again.
    Service::HttpSrv::SendSthToSvr("RES_ERROR", "unknown res path:" + std::string(key));
    return nullptr;
}

bool AllResInfo::TryGetValue(std::string_view key, const ResInfo*& info) {
    info = Get(key);
    return info != nullptr;
}

std::string AllResInfo::ChangePatchNameEx(std::string_view name) const {
    if (!patch2hashEx || patch2hashEx->find(std::string(name)) == patch2hashEx->end())
        return std::string(name);
    std::string changed(name);
    // All dots become "$" and then the last "$" turns back into a dot: "ui.icons.j" gives
    // "ui$icons.j".
    for (char& c : changed)
        if (c == '.') c = '$';
    changed = ReplaceLastOccurrence(changed, "$", ".");
    Log::Line("BundleLoader[ChangePatchNameEx]: " + std::string(name) + " -> " + changed);
    return changed;
}

std::shared_ptr<const BundlePath_> AllResInfo::GetBundlePath(const SerPatchNode& node) {
    return PatchBranch(node.name);
}

std::shared_ptr<const BundlePath_> AllResInfo::GetBundlePath(const SerNode& node) {
    // A bundle delivered on demand is stored with the patches, though its node is in the base
    // manifest.
    if (DLCBundle.find(node.name) != DLCBundle.end()) return PatchBranch(node.name);
    return BaseBranch(node.name);
}

std::shared_ptr<const BundlePath_> AllResInfo::PatchBranch(const std::string& name) {
    const BundleLoaderPaths& paths = BundleLoaderPaths::Get();
    const bool extra = patch2hashEx && patch2hashEx->find(name) != patch2hashEx->end();
    // Names in `patch2hashEx` share their cache with BaseBranch, so whichever branch meets such a
    // name first fixes its path for both.
    auto& cache = extra ? bundlePath : patchPath;
    if (auto found = cache.find(name); found != cache.end()) return found->second;
    auto made = std::make_shared<BundlePath_>();
    std::string combined;
    std::uint64_t offset = 0;
    if (extra && TarBundleMgr::GetBundleInfo(name, combined, offset)) {
        *made = {name, combined, offset};
    } else if (extra) {
        // The changed name serves both as the file name and as the name the loader tracks.
        const std::string changed = ChangePatchNameEx(name);
        *made = {changed, JoinPath(paths.BundlePath, changed), 0};
    } else {
        *made = {name, JoinPath(paths.PatchPath, name), 0};
    }
    cache.emplace(name, made);
    return made;
}

std::shared_ptr<const BundlePath_> AllResInfo::BaseBranch(const std::string& name) {
    const BundleLoaderPaths& paths = BundleLoaderPaths::Get();
    // A bundle patch comes first, then a combined file, then the app package. The combined table
    // is not even asked for a patched bundle.
    const bool patched = bundlePatchMap && bundlePatchMap->find(name) != bundlePatchMap->end();
    std::string combined;
    std::uint64_t offset = 0;
    const bool inCombined = !patched && TarBundleMgr::GetBundleInfo(name, combined, offset);
    if (inCombined) Log::Line("BundleLoader load bundle:" + name + " from patches");
    if (auto found = bundlePath.find(name); found != bundlePath.end()) return found->second;
    auto made = std::make_shared<BundlePath_>();
    if (patched) {
        *made = {name, JoinPath(paths.BundlePatchPath, name), 0};
        Log::Line("[BundleLoader] load bundle_patch:" + name);
    } else if (inCombined) {
        *made = {name, combined, offset};
    } else {
        *made = {name, JoinPath(paths.BundlePath, name), 0};
    }
    bundlePath.emplace(name, made);
    return made;
}

}  // namespace hbr::res
