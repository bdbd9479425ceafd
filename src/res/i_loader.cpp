/*
 * Keeps loaded assets in a map from key to entry and, beside it, a flat list of keys in which each
 * entry knows its own slot. AddAssetRef makes an entry before the load, OnAssetLoaded fills it,
 * the typed getters read it and OnPreloadDone gives its load reference back. The sweeps walk the
 * key list and offer unreferenced keys to ResMgr, while UnloadAssets starts the delayed job that
 * takes an entry out. Emptied entries go back to a spare pool through ReleaseResItem, or in bulk
 * through ClearAll. Map and key list must change together, since ReleaseResItem relies on the
 * stored slot.
 */
#include "res/i_loader.h"

#include <algorithm>

#include "kiln/anim/clip.h"
#include "kiln/assets/resources.h"
#include "kiln/assets/text_asset.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "res/objects/asset_objects.h"
#include "res/objects/sprite_atlas_proxy.h"
#include "res/objects/texture_collector.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"

namespace hbr::res {

namespace {

/// The first `cnt` entries of a list, never more than it holds.
PathList Head(PathList list, std::int32_t cnt) {
    // Negative counts become 0 before the cast to an unsigned type, which would otherwise make
    // them huge. With a list of 3 keys, -1 gives none and 5 gives 3.
    return list.first(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(cnt, 0)), 0, list.size()));
}

}  // namespace

ILoader::ILoader() {
    // Capacity only, not a limit: both lists still grow past these sizes.
    pools.reserve(512);
    resKeys.reserve(1024);
}

ILoader::~ILoader() = default;

void ILoader::OnPreloadDone(PathList assets, std::int32_t cnt) {
    for (const std::string& key : Head(assets, cnt)) {
        const auto found = resCache.find(key);
        if (found == resCache.end()) {
            kiln::debug::Error("unref path ref failed\t" + key + "\tthe key has no cache entry");
            continue;
        }
        --found->second->refCnt;
    }
}

void ILoader::PreloadImmortalAsync(std::int32_t id, PathList list) {
    // The mark goes on before the load starts, so UnloadAssets already skips these keys while they
    // are loading.
    for (const std::string& key : list) immortalAssets.insert(key);
    PreloadAssetsAsync(id, list, true);
}

// Does nothing by default. DoUnloadAssetAsync calls it after the entry has left the map but before
// the entry is made spare.
void ILoader::OnUnloadAsset(const std::string&) {}
void ILoader::UnloadLevel(const std::string&) {}
void ILoader::CheckDlcBundle(const std::string&, std::vector<std::string>&) {}

// The entries skip ReleaseResItem because the whole key list goes at once and no slot needs
// repair. References are reset too, so an OnPreloadDone that arrives later for one of these keys
// finds no entry and only logs.
void ILoader::ClearAll() {
    for (auto& [key, item] : resCache) {
        item->obj = nullptr;
        item->refCnt = 0;
        item->keyIdx = -1;
        // Leaves a null pointer in the map, which is why the map is cleared right after the loop,
        // before anything can look a key up.
        pools.push_back(std::move(item));
    }
    resCache.clear();
    resKeys.clear();
    gcOneStepIdx = 0;
    kiln::Resources::UnloadUnusedAssets();
}

void ILoader::UnloadUI(const std::string& path) {
    const auto found = resCache.find(path);
    if (found == resCache.end()) return;
    // The entry leaves the map before Unload runs, so a look-up made meanwhile finds nothing.
    // Unlike DoUnloadAssetAsync, this neither waits nor looks at refCnt.
    std::unique_ptr<ResItem> item = std::move(found->second);
    resCache.erase(found);
    if (auto* asset = dynamic_cast<UIAsset*>(item->obj.Raw())) asset->Unload();
    ReleaseResItem(std::move(item));
}

kiln::Ref<kiln::Font> ILoader::GetFont() {
    return nullptr;
}

kiln::Ref<kiln::Shader> ILoader::DoLoadShader(const std::string&, const std::string&) {
    return nullptr;
}

std::int32_t ILoader::GetBundleCnt() {
    return 0;
}

std::string ILoader::GetBundleInfo() {
    return {};
}

void ILoader::AddAssetRef(const std::string& path) {
    auto found = resCache.find(path);
    // GetResItem may run only when the entry is missing, because it appends the key to resKeys;
    // calling it for a present key would list that key twice.
    if (found == resCache.end()) found = resCache.emplace(path, GetResItem(path)).first;
    ++found->second->refCnt;
}

std::unique_ptr<ILoader::ResItem> ILoader::GetResItem(const std::string& path) {
    std::unique_ptr<ResItem> item;
    if (pools.empty()) {
        item = std::make_unique<ResItem>();
    } else {
        item = std::move(pools.back());
        pools.pop_back();
    }
    // The slot is the list size before the append, so resKeys[keyIdx] is the entry's own key.
    item->keyIdx = static_cast<std::int32_t>(resKeys.size());
    resKeys.push_back(path);
    return item;
}

void ILoader::ReleaseResItem(std::unique_ptr<ResItem> item) {
    item->obj = nullptr;
    item->refCnt = 0;
    const std::int32_t index = item->keyIdx;
    if (index >= 0 && static_cast<std::size_t>(index) < resKeys.size()) {
        const std::size_t last = resKeys.size() - 1;
        if (static_cast<std::size_t>(index) != last) {
            // The last key fills the hole and its entry learns the new slot. With keys a, b, c, d,
            // releasing b (slot 1) gives a, d, c, and d's keyIdx goes from 3 to 1.
            resKeys[index] = std::move(resKeys[last]);
            if (auto moved = resCache.find(resKeys[index]); moved != resCache.end())
                moved->second->keyIdx = index;
        }
        resKeys.pop_back();
    }
    item->keyIdx = -1;
    pools.push_back(std::move(item));
}

// A null object is stored as well: neither cast then matches, no hook runs and IsAssetLoaded keeps
// answering false.
void ILoader::OnAssetLoaded(const std::string& path, kiln::Ref<kiln::Object> obj) {
    const auto found = resCache.find(path);
    if (found == resCache.end()) throw std::logic_error("OnAssetLoaded: " + path + " has no cache entry");
    ResItem& item = *found->second;
    if (item.obj) kiln::debug::Log("REPEAT OnAssetLoaded " + path);
    // Stored before the hooks run, so a collector or asset that looks its key up from there
    // already finds the object.
    item.obj = obj;
    if (auto* sceno = dynamic_cast<kiln::Sceno*>(obj.Raw())) {
        if (auto* collector = sceno->GetComponent<TextureCollector>()) collector->Collect();
    } else if (auto* asset = dynamic_cast<IAsset*>(obj.Raw())) {
        asset->OnLoaded();
    }
}

// Called by DoLoadAsset when the cast fails. GetSceno, GetCommonAsset and GetShader catch the
// error; the other typed getters pass it on to their caller.
void ILoader::WrongKind(const std::string& path, const kiln::Object& object, const std::type_info& wanted) {
    throw std::runtime_error(path + " is a " + object.Type().Name() + ", not a " +
                             kiln::Types::PlainName(wanted));
}

kiln::Ref<kiln::Sceno> ILoader::GetSceno(const std::string& path) const {
    try {
        return DoLoadAsset<kiln::Sceno>(path);
    } catch (const std::exception& error) {
        kiln::debug::Error("GetSceno with path " + path + " exception: " + error.what());
        return nullptr;
    }
}

kiln::Ref<kiln::Object> ILoader::GetCommonAsset(const std::string& path) const {
    try {
        return DoLoadAsset<kiln::Object>(path);
    } catch (const std::exception& error) {
        kiln::debug::Error("GetCommonAsset with path " + path + " exception: " + error.what());
        return nullptr;
    }
}

kiln::Ref<kiln::AnimationClip> ILoader::GetAnimClip(const std::string& path) const {
    return DoLoadAsset<kiln::AnimationClip>(path);
}

kiln::Ref<kiln::AudioClip> ILoader::GetAudioClip(const std::string& path) const {
    return DoLoadAsset<kiln::AudioClip>(path);
}

kiln::Ref<kiln::Texture> ILoader::GetTexture(const std::string& path) const {
    return DoLoadAsset<kiln::Texture>(path);
}

kiln::Ref<TexPackProxy> ILoader::GetTexPackProxy(const std::string& path) const {
    return DoLoadAsset<TexPackProxy>(path);
}

kiln::Ref<SpriteAtlasProxy> ILoader::GetSprAtlas(const std::string& path) const {
    return DoLoadAsset<SpriteAtlasProxy>(path);
}

kiln::Ref<UIAsset> ILoader::GetUI(const std::string& path) const {
    return DoLoadAsset<UIAsset>(path);
}

Bytes ILoader::GetTextAsset(const std::string& path) const {
    kiln::Ref<kiln::TextAsset> text = DoLoadAsset<kiln::TextAsset>(path);
    if (!text) return nullptr;
    return std::make_shared<const std::string>(text->bytes());
}

kiln::Ref<kiln::Shader> ILoader::GetShader(const std::string& path, const std::string& name) {
    try {
        // An entry whose load has not finished counts as present and gives null; DoLoadShader is
        // tried only for a key without an entry.
        if (resCache.contains(path)) return DoLoadAsset<kiln::Shader>(path);
        return DoLoadShader(path, name);
    } catch (const std::exception& error) {
        kiln::debug::Error("GetCommonAsset with path " + path + " exception: " + error.what());
        return nullptr;
    }
}

bool ILoader::IsAssetLoaded(const std::string& path) const {
    const auto found = resCache.find(path);
    return found != resCache.end() && found->second->obj;
}

void ILoader::UnloadAssets(PathList list, std::int32_t cnt, bool force) {
    for (const std::string& key : Head(list, cnt)) {
        if (immortalAssets.contains(key) || !resCache.contains(key)) continue;
        // The job gets a shared pointer to the loader, so the loader must itself be owned by a
        // shared_ptr.
        ResLoader::StartUnloadRes(DoUnloadAssetAsync(shared_from_this(), key, force), key);
    }
}

void ILoader::UnloadUIProxy(UIAsset& asset) {
    asset.Unload();
}

// The parameters are taken by value because the job outlives the caller's list.
kiln::Routine ILoader::DoUnloadAssetAsync(std::shared_ptr<ILoader> self, std::string key, bool force) {
    co_yield nullptr;
    co_yield nullptr;
    // State may have changed during the wait, so use, entry and references are looked at only now.
    // Being in use stops even a forced unload; `force` overrides only the load references.
    if (ResMgr::IsResInUse(key)) co_return;
    const auto found = self->resCache.find(key);
    if (found == self->resCache.end()) co_return;
    if (found->second->refCnt > 0 && !force) co_return;
    std::unique_ptr<ResItem> item = std::move(found->second);
    self->resCache.erase(found);
    // An error in the asset's own unload is caught here so that the hook and ReleaseResItem below
    // still run; otherwise the key would stay in resKeys without an entry.
    try {
        kiln::Object* object = item->obj.Raw();
        if (auto* sceno = dynamic_cast<kiln::Sceno*>(object)) {
            // The template itself goes with its bundle.
            if (auto* collector = sceno->GetComponent<TextureCollector>()) collector->Unload();
        } else if (auto* asset = dynamic_cast<IAsset*>(object)) {
            asset->Unload();
        } else if (object) {
            UnloadAssetObject(object);
        }
    } catch (const std::exception& error) {
        kiln::debug::Error("unload of " + key + " failed: " + error.what());
    }
    self->OnUnloadAsset(key);
    self->ReleaseResItem(std::move(item));
}

void ILoader::Offer(std::size_t index) const {
    const std::string& key = resKeys[index];
    const auto found = resCache.find(key);
    if (found != resCache.end() && found->second->refCnt < 1) ResMgr::TestResUnload(key);
}

void ILoader::GCOneStep() {
    for (int visited = 0; visited < GC_STEP_CNT && !resKeys.empty(); ++visited) {
        if (static_cast<std::size_t>(gcOneStepIdx) >= resKeys.size()) gcOneStepIdx = 0;
        Offer(static_cast<std::size_t>(gcOneStepIdx));
        ++gcOneStepIdx;
        // Stopping at the end of the list keeps one step from visiting an entry twice. With 70
        // keys the steps cover 0 to 29, 30 to 59 and 60 to 69, then start again at 0.
        if (static_cast<std::size_t>(gcOneStepIdx) >= resKeys.size()) {
            gcOneStepIdx = 0;
            break;
        }
    }
}

void ILoader::GCFull() {
    for (std::size_t i = 0; i < resKeys.size(); ++i) Offer(i);
    gcOneStepIdx = 0;
}

void ILoader::SetLvLoadingProg(std::int32_t value) {
    _lvLoadingProgress = value;
    ResMgr::ReportLvLoadingProgress(value);
}

}  // namespace hbr::res
