// The resource side of the update pass: which bundle-patch files, patch bundles and plain files a
// mirror must deliver, the base files that the package can rebuild by reverse patches, the binary
// patches applied on the device, and the whole downloads of the files whose patches fail.

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <source_location>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "boot/check_res2.h"
#include "boot/lang_mgr.h"
#include "boot/unpack_patches.h"
#include "kiln/core/log_stream.h"
#include "kiln/net/web_request.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/lua_utils.h"
#include "services/manifest/bundle_location.h"

namespace hbr {
namespace {

using LangMgr::GetLang;
using LangMgr::LangTable;
using Clock = std::chrono::steady_clock;

std::string PatchFolder() {
    return res::BundleLoaderPaths::Get().PatchPath;
}

std::string InPatches(std::string_view name) {
    return res::JoinPath(PatchFolder(), name);
}

/// The name under which the package's bundles folder keeps a file: every "." but the last as "$".
std::string PackageName(std::string_view name) {
    std::string replaced(name);
    for (char& c : replaced)
        if (c == '.') c = '$';
    return res::ReplaceLastOccurrence(replaced, "$", ".");
}

/// An error of a step that the pass survives: the step's name and file, the message, where it was.
void LogStepError(std::string_view step, std::string_view file, const std::exception& error,
                  const std::source_location where = std::source_location::current()) {
    Log::KilnLine(std::string(step) + " Error " + std::string(file));
    Log::KilnLine(error.what());
    Log::KilnLine(kiln::StackText(where));
}

std::string Seconds(Clock::duration elapsed) {
    return fmt::format("{:.3f} s", std::chrono::duration<double>(elapsed).count());
}

}  // namespace

// ---- selection ----

kiln::Routine CheckRes2::CollectBundlePatch(const SerBundles& resCfg, std::vector<DirtyItem>& dirtyPatches,
                                            PatchCacheMap& newPatchItem) {
    auto bundlePatchMap = std::make_shared<std::unordered_map<std::string, SerNode>>();
    needDownloadBundleSize = 0;
    std::int32_t size = 0;
    const std::string& folder = res::BundleLoaderPaths::Get().BundlePatchPath;
    for (const SerNode& node : resCfg.nodes) {
        if (!node.isPatch) continue;
        (*bundlePatchMap)[node.name] = node;
        const std::string path = res::JoinPath(folder, node.name);
        if (NeedToDownload(path, node.hash, true)) {
            dirtyPatches.push_back(DirtyItem{node.name, DirtyType::bundle, node.hash});
            size += node.size;
            newPatchItem[path] = PatchCacheItem{node.hash, path};
            kiln::debug::Log(fmt::format("[CollectBundlePatch] Need download： {0}", path));
        } else if (!IsInCache(path, node.hash)) {
            // Hashed just now and found right: the cache may vouch for it after this pass.
            newPatchItem[path] = PatchCacheItem{node.hash, path};
        }
    }
    needDownloadBundleSize = size;
    if (!bundlePatchMap->empty()) HbrGlobal::State().bundlePatchMap = std::move(bundlePatchMap);
    co_yield nullptr;
}

kiln::Routine CheckRes2::CollectSerPatch(const SerPatchBundles& patchCfg, std::vector<DirtyItem>& dityPatches,
                                         PatchCacheMap& newPatchItem) {
    std::int32_t size = 0;
    const bool useCache = patchCfg.useLocalCache;
    // A file that differs, or whose md5 the cache cannot vouch for, is fetched; one found right on disk
    // becomes a new cache entry.
    const auto select = [&](const std::string& name, const std::string& hash, std::int32_t kilobytes,
                            bool isAsset) {
        const std::string path = InPatches(name);
        if (NeedToDownload(path, hash, useCache)) {
            if (isAsset) Log::KilnLine("[CheckRes2]CollectSerPatch add dl asset " + name);
            dityPatches.push_back(DirtyItem{name, DirtyType::patch, hash});
            size += kilobytes;
            newPatchItem[path] = PatchCacheItem{hash, path};
        } else if (!IsInCache(path, hash)) {
            newPatchItem[path] = PatchCacheItem{hash, path};
        }
    };

    for (const SerPatchNode& node : patchCfg.nodes) {
        if (node.isUsePPatch || HasExtraPatch(node.name, node.hash)) continue;
        select(node.name, node.hash, node.size, false);
    }

    // Patches whose output the packaged extras ship: either the package has the very output, so its
    // inputs need not come, or the output's base is rebuilt from the package once.
    std::unordered_set<std::string> notUpdate;
    for (const SerPatchPatchNode& entry : patchCfg.patchs) {
        if (!extraP2PBundle.contains(entry.dstFileName)) continue;
        if (HasExtraPatch(entry.dstFileName, entry.dstFileMd5)) {
            notUpdate.insert(entry.srcFileName);
            notUpdate.insert(entry.patchFileName);
            notUpdate.insert(entry.dstFileName + ".patch.json");
        } else if (IsNeedLoadP2PData(entry)) {
            kiln::Routine load = TryLoadP2PData(entry);
            co_yield std::move(load);
            TryPatchP2PData(entry);
        }
    }

    // After the rebuilds, so that a base rebuilt right is not fetched.
    for (const SerPatchAsset& asset : patchCfg.assets) {
        if (notUpdate.contains(asset.name)) {
            Log::KilnLine("[CheckRes2]notUpdateAsset asset " + asset.name);
            continue;
        }
        if (HasExtraPatch(asset.name, asset.hash)) continue;
        select(asset.name, asset.hash, asset.size, true);
    }
    needDownloadAssetSize = size;
    co_yield nullptr;
}

bool CheckRes2::HasExtraPatch(const std::string& patchName, const std::string& hash) {
    if (!patchName2hashEx) return false;
    const auto found = patchName2hashEx->find(patchName);
    if (found == patchName2hashEx->end()) return false;
    if (found->second == hash) return true;
    // The package's copy is out of date: from now on the file comes from the patches folder.
    patchName2hashEx->erase(found);
    Log::KilnLine("[CheckRes2] ExtraPatch md5有变更: " + patchName + " " + hash);
    return false;
}

// ---- base files rebuilt from the package ----

bool CheckRes2::IsNeedLoadP2PData(const SerPatchPatchNode& node) {
    try {
        if (!extraP2PBundle.contains(node.dstFileName)) return false;
        const std::filesystem::path base = InPatches(node.srcFileName);
        if (std::filesystem::exists(base)) return false;
        Log::KilnLine("!!>>>>> [CheckRes]: IsNeedLoadP2PData true : " + node.dstFileName);
        // The empty placeholder makes the rebuild a one-time attempt; after a failed one the base is
        // fetched whole when its md5 is wrong.
        std::filesystem::create_directories(base.parent_path());
        std::ofstream placeholder(base, std::ios::binary);
        if (!placeholder)
            throw std::system_error(errno, std::generic_category(), "cannot create " + base.string());
        return true;
    } catch (const std::exception& error) {
        LogStepError("IsNeedLoadP2PData", node.dstFileName, error);
        return false;
    }
}

kiln::Routine CheckRes2::TryLoadP2PData(SerPatchPatchNode node) {
    const std::string& newer = node.dstFileName;
    const std::array<std::string, 3> names{newer, newer + ".base_patch", newer + ".base_patch_info"};
    for (const std::string& name : names) {
        SetTipsText("解壓更新包： " + name);
        const std::string packaged = PackageName(name);
        const std::string target = InPatches(name);
        Log::KilnLine("!!>>>>> [CheckRes]: TryLoadP2PData patch : " + packaged + "|" + target);
        kiln::Routine copy = CopyStreamingAssetTo(res::JoinPath("bundles", packaged), target);
        co_yield std::move(copy);
    }
    co_yield nullptr;
}

void CheckRes2::TryPatchP2PData(const SerPatchPatchNode& node) {
    const std::string& newer = node.dstFileName;
    const std::string reverse = newer + ".base_patch";
    const std::string descriptor = newer + ".base_patch_info";
    try {
        const BDPatchMsg message =
            BDPatchMsg::FromJson(GetUTF8String(res::UnpackPatches::ReadP2PItem(descriptor)), descriptor);
        Log::KilnLine("!!>>>>> [CheckRes]: TryPatchP2PData patch : " + newer + "|" + reverse);
        const std::string base = InPatches(node.srcFileName);
        ApplyPatch(newer, reverse, message.info, base);
        const std::string md5 = LuaUtils::GetFileMD5(base);
        if (md5 == message.dstFileMd5)
            Log::KilnLine("!!>>>>> [CheckRes]: TryPatchP2PData patch suc [file,tar_md5]: " +
                          node.srcFileName + "|" + message.dstFileMd5);
        else
            Log::KilnError("!!>>>>> [CheckRes]: TryPatchP2PData patch err [file,md5,tar_md5]: " +
                           node.srcFileName + "|" + md5 + "|" + message.dstFileMd5);
        std::filesystem::remove(InPatches(reverse));
        std::filesystem::remove(InPatches(descriptor));
    } catch (const std::exception& error) {
        LogStepError("TryPatchP2PData", newer, error);
    }
}

// ---- binary patches and their fallback ----

kiln::Routine CheckRes2::HandleBundlePatchPatch(const SerPatchBundles& patchCfg, PatchCacheMap& newPatchItem,
                                                std::vector<DirtyItem>& errFileList) {
    const Clock::time_point began = Clock::now();
    Log::KilnLine("[CheckRes2] HandleBundlePatchPatch Start -------------!!!");
    res::UnpackPatches::BeginP2P();
    for (const SerPatchPatchNode& entry : patchCfg.patchs) {
        if (HasExtraPatch(entry.dstFileName, entry.dstFileMd5)) continue;
        const std::string target = InPatches(entry.dstFileName);
        if (!NeedToDownload(target, entry.dstFileMd5, patchCfg.useLocalCache)) continue;
        // The output is built beside its file and takes its place only with the published md5, so a
        // patch that goes wrong never costs the file it was to replace (nor a base patched in place).
        const std::string staged = target + ".patching";
        try {
            Log::KilnLine("!!>>>>> [CheckRes]: HandleBundlePatchPatch patch [file,tar_md5]: " +
                          entry.dstFileName + "|" + entry.dstFileMd5);
            SetTipsText(std::string(GetLang(LangTable::CopyUpdatePkg)) + entry.dstFileName);
            const std::string descriptor = entry.dstFileName + ".patch.json";
            const BDPatchMsg message =
                BDPatchMsg::FromJson(GetUTF8String(res::UnpackPatches::ReadP2PItem(descriptor)), descriptor);
            ApplyPatch(entry.srcFileName, entry.patchFileName, message.info, staged);
            const std::string md5 = LuaUtils::GetFileMD5(staged);
            if (md5 == entry.dstFileMd5) {
                std::filesystem::rename(staged, target);
                newPatchItem[target] = PatchCacheItem{entry.dstFileMd5, target};
                Log::KilnLine("!!>>>>> [CheckRes]: HandleBundlePatchPatch patch suc [file,tar_md5]: " +
                              entry.dstFileName + "|" + entry.dstFileMd5);
            } else {
                std::filesystem::remove(staged);
                errFileList.push_back(DirtyItem{entry.dstFileName, DirtyType::patch, entry.dstFileMd5});
                Log::KilnError("!!>>>>> [CheckRes]: HandleBundlePatchPatch patch err [file,md5,tar_md5]: " +
                               entry.dstFileName + "|" + md5 + "|" + entry.dstFileMd5);
            }
        } catch (const std::exception& error) {
            std::error_code ignored;
            std::filesystem::remove(staged, ignored);
            errFileList.push_back(DirtyItem{entry.dstFileName, DirtyType::patch, entry.dstFileMd5});
            Log::KilnError(fmt::format("HandleBundlePatchPatch patch err {0} exception: {1}",
                                       entry.dstFileName, error.what()));
        }
        co_yield nullptr;
    }
    res::UnpackPatches::EndP2P();
    Log::KilnLine("[CheckRes2] HandleBundlePatchPatch DONE -------------!!!" + Seconds(Clock::now() - began));
    co_yield nullptr;
}

kiln::Routine CheckRes2::DownloadFileList(const std::vector<DirtyItem>& fileList,
                                          std::vector<std::string>& sucList, bool isLastTry) {
    const int count = std::max<int>(1, static_cast<int>(fileList.size()));
    const int width = 48 / count;
    int index = 0;
    for (const DirtyItem& item : fileList) {
        const std::string_view downloading = GetLang(LangTable::DownloadingResPkg);
        SetTipsText(std::string(downloading) + item.fileName);
        Log::KilnLine("!!>>>>> [CheckRes]: downloading res patch: " + item.fileName);
        std::shared_ptr<kiln::net::WebRequest> request =
            kiln::net::WebRequest::Get(HbrGlobal::GetResPath(item.fileName));
        request->Send();
        // Compared with the md5 the patch was to give: a wrong file is no fallback.
        kiln::Routine download = WWWDownloading(request, std::string(downloading), item.fileName, isLastTry,
                                                40 + index * width, width, item.hash);
        co_yield std::move(download);
        if (!wwwDownloadingSucceed) co_return;
        SaveDownload(InPatches(item.fileName), request->Text());
        sucList.push_back(item.fileName);
        request.reset();
        Log::KilnLine("!!>>>>> [CheckRes]: Done downloading patch: " + item.fileName);
        ++index;
    }
}

}  // namespace hbr
