#pragma once
// The loader behind ResMgr: the cache of loaded assets by key, with the load references that queued
// requests hold, the keys that the stepwise sweep walks, the immortal keys and the delayed unload. Its
// subclasses decide where assets come from: BundleLoader (asset bundles), EmptyLoader (nothing, during a
// restart) and ResourcesLoader (the built-in resources folder, for development).
//
// Keys are lower-case relative paths without extension. An empty key stands for a missing list entry.
// A loader is shared: its jobs hold it, so that one replaced while they wait still finishes them. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/routine.h"

namespace kiln {
class AnimationClip;
class AudioClip;
class Font;
class Sceno;
class Shader;
class Texture;
}  // namespace kiln

namespace hbr::res {

class SpriteAtlasProxy;
class TexPackProxy;
class UIAsset;

/// A list of keys, as scripts hand them over.
using PathList = std::span<const std::string>;
/// Told the key once its asset is in the cache.
using LoadedCallback = std::function<void(const std::string& key)>;
/// The bytes of a text asset, shared with the text cache.
using Bytes = std::shared_ptr<const std::string>;

class ILoader : public std::enable_shared_from_this<ILoader> {
public:
    /// One cache entry.
    struct ResItem {
        kiln::Ref<kiln::Object> obj;  ///< Null until the load has finished.
        std::int32_t refCnt = 0;      ///< Load references: one per queued request that took one.
        std::int32_t keyIdx = -1;     ///< Index of the key in resKeys; -1 while spare.
    };

    /// Key of the common font in the font bundle.
    static constexpr const char* FontPath = "guidesc/font/droidsansfallback";
    /// Cache entries visited by one sweep step.
    static constexpr int GC_STEP_CNT = 30;

    ILoader();
    virtual ~ILoader();
    ILoader(const ILoader&) = delete;
    ILoader& operator=(const ILoader&) = delete;

    // ---- what each loader decides, in slot order ----

    /// Completion is a SceneLoaded event with `id`.
    virtual void LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive) = 0;
    /// Completion is one ABLoaded event with `id`; `multi` changes nothing.
    virtual void PreloadAssetsAsync(std::int32_t id, PathList list, bool multi) = 0;
    /// Drops one load reference of each of the first `cnt` keys; a key without entry is logged.
    virtual void OnPreloadDone(PathList assets, std::int32_t cnt);
    /// Marks the keys immortal (never unloaded), then preloads them.
    virtual void PreloadImmortalAsync(std::int32_t id, PathList list);
    virtual void PreloadAsset(const std::string& path, LoadedCallback onAssetLoaded) = 0;
    /// Loads the asset now, when it is not loaded yet.
    virtual void LoadSync(const std::string& path) = 0;
    /// A key's asset has left the cache.
    virtual void OnUnloadAsset(const std::string& path);
    virtual void UnloadLevel(const std::string& scene);
    /// Appends the on-demand bundles that the key needs and that are missing.
    virtual void CheckDlcBundle(const std::string& name, std::vector<std::string>& errList);
    /// Empties the cache and starts the engine's sweep of unused assets; spare entries and immortal keys
    /// are kept.
    virtual void ClearAll();
    /// Drops a UI asset from the cache, unloading it.
    virtual void UnloadUI(const std::string& path);
    virtual kiln::Ref<kiln::Font> GetFont();
    virtual kiln::Ref<kiln::Shader> DoLoadShader(const std::string& path, const std::string& name);
    virtual bool IsTampletExist(const std::string& path) = 0;
    virtual bool IsFileExist(const std::string& path, const std::string& type) = 0;
    virtual std::int32_t GetBundleCnt();
    virtual std::string GetBundleInfo();
    /// Takes one load reference, creating the entry when it is missing.
    virtual void AddAssetRef(const std::string& path);

    // ---- the cache ----

    /// A spare entry (or a new one) whose key is appended to resKeys; the caller stores it.
    std::unique_ptr<ResItem> GetResItem(const std::string& path);
    /// Clears the entry and makes it spare; its key leaves resKeys in constant time (the last key
    /// takes its place).
    void ReleaseResItem(std::unique_ptr<ResItem> item);
    /// Stores a finished load in the key's entry, which must exist; a second store is logged and wins.
    void OnAssetLoaded(const std::string& path, kiln::Ref<kiln::Object> obj);

    /// The cached object of the key as a T: null without entry or object, an error for another kind.
    template <class T>
    kiln::Ref<T> DoLoadAsset(const std::string& path) const;

    // Cache-only look-ups: they never start a load.
    kiln::Ref<kiln::Sceno> GetSceno(const std::string& path) const;  ///< Errors are logged, giving null.
    kiln::Ref<kiln::Object> GetCommonAsset(const std::string& path) const;  ///< The same.
    kiln::Ref<kiln::AnimationClip> GetAnimClip(const std::string& path) const;
    kiln::Ref<kiln::AudioClip> GetAudioClip(const std::string& path) const;
    kiln::Ref<kiln::Texture> GetTexture(const std::string& path) const;
    kiln::Ref<TexPackProxy> GetTexPackProxy(const std::string& path) const;
    kiln::Ref<SpriteAtlasProxy> GetSprAtlas(const std::string& path) const;
    kiln::Ref<UIAsset> GetUI(const std::string& path) const;
    /// A copy of the text asset's bytes, or null.
    Bytes GetTextAsset(const std::string& path) const;
    /// The cached object when the key has an entry, else DoLoadShader; an error is logged, giving null.
    kiln::Ref<kiln::Shader> GetShader(const std::string& path, const std::string& name);
    bool IsAssetLoaded(const std::string& path) const;

    /// Queues a delayed unload for each of the first `cnt` keys that is not immortal and is cached.
    void UnloadAssets(PathList list, std::int32_t cnt, bool force);
    void UnloadUIProxy(UIAsset& asset);

    /// Offers up to GC_STEP_CNT entries without load references to ResMgr::TestResUnload.
    void GCOneStep();
    /// The same over every entry.
    void GCFull();

    std::int32_t lvLoadingProg() const { return _lvLoadingProgress; }
    /// Also reports the progress to the scripts.
    void SetLvLoadingProg(std::int32_t value);

    const std::unordered_map<std::string, std::unique_ptr<ResItem>>& Cache() const { return resCache; }
    const std::vector<std::string>& ResKeys() const { return resKeys; }
    std::size_t SpareItems() const { return pools.size(); }
    const std::unordered_set<std::string>& ImmortalAssets() const { return immortalAssets; }

protected:
    /// The delayed unload of one key: two frames later, unless it is in use or still referenced.
    static kiln::Routine DoUnloadAssetAsync(std::shared_ptr<ILoader> self, std::string key, bool force);

    std::int32_t _lvLoadingProgress = 0;
    std::vector<std::unique_ptr<ResItem>> pools;
    std::unordered_map<std::string, std::unique_ptr<ResItem>> resCache;
    std::vector<std::string> resKeys;
    std::int32_t gcOneStepIdx = 0;
    std::unordered_set<std::string> immortalAssets;

private:
    /// Offers one entry of resKeys to the sweep.
    void Offer(std::size_t index) const;
    [[noreturn]] static void WrongKind(const std::string& path, const kiln::Object& object,
                                       const std::type_info& wanted);
};

template <class T>
kiln::Ref<T> ILoader::DoLoadAsset(const std::string& path) const {
    const auto found = resCache.find(path);
    if (found == resCache.end() || !found->second->obj) return nullptr;
    kiln::Object& object = *found->second->obj;
    if (T* match = dynamic_cast<T*>(&object)) return kiln::Ref<T>(match);
    WrongKind(path, object, typeid(T));
}

}  // namespace hbr::res
