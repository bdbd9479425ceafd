#pragma once
// Asset bundles as engine objects: a bundle file opened at once or asynchronously, and the assets in it
// loaded at once or asynchronously. Reading, checking, inflating and decoding run on the engine's
// worker pool; the objects are made on the main thread, at the "finished loads" step of a frame. Under
// a fixed step an operation started in one frame is complete at the next.
//
// Every asset loaded from a bundle is loaded once: a second request gives the same object while it
// lives. An asset that names another by path ({ "asset": "resources/ui/icons.png" } in a template or
// a material) finds it in its own bundle first, then in the other loaded bundles; a reference to a
// bundle that is not loaded stays empty. A path in a reference is the entry's name without its leading
// "assets/". A file that makes several objects (a glTF model: clips and meshes) gives the first of the
// type asked for, and after "#" the one of that name: "resources/models/hero.glb#Body".
//
// Bundles that hold scenes (entries "*.scene") serve them to the scene loader by name (see
// AssetBundles::ReadScene) while they are loaded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/assets/bundle_file.h"
#include "kiln/core/async_operation.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"

namespace kiln {

class AssetBundle;
class TypeInfo;

/// An asynchronous bundle open.
class AssetBundleCreateRequest : public AsyncOperation {
public:
    bool IsDone() const override { return done; }
    /// The bundle once done; null when it could not be opened (see Error).
    const Ref<AssetBundle>& assetBundle() const { return bundle; }
    /// Why the bundle could not be opened; empty on success.
    const std::string& Error() const { return error; }
    /// Waits for the open and finishes it now (main thread).
    void Complete();

private:
    friend class AssetBundle;
    void Finish(Ref<AssetBundle> made, std::string failure);
    std::string label;
    std::weak_ptr<void> job;
    bool done = false;
    Ref<AssetBundle> bundle;
    std::string error;
};

/// An asynchronous asset load.
class AssetBundleRequest : public AsyncOperation {
public:
    bool IsDone() const override { return done; }
    /// The asset once done; null when the bundle has no such asset of the asked type or it failed.
    Ref<Object> asset() const { return assets.empty() ? Ref<Object>() : assets.front(); }
    /// Every asset of a LoadAllAssetsAsync.
    const std::vector<Ref<Object>>& allAssets() const { return assets; }
    /// Why the asset could not be loaded (a damaged entry or file); empty otherwise.
    const std::string& Error() const { return error; }
    /// Waits for the load and finishes it now (main thread).
    void Complete();

private:
    friend class AssetBundle;
    void Finish(std::vector<Ref<Object>> made, std::string failure);
    std::weak_ptr<void> job;
    bool done = false;
    std::vector<Ref<Object>> assets;
    std::string error;
};

class AssetBundle : public Object {
public:
    /// Opens the bundle at `offset` in `path` (a file or a package address, see BundleFile::Open) at
    /// once. Throws BundleError naming the file when it cannot be opened, and when the same bundle
    /// (file and offset) is already loaded.
    static Ref<AssetBundle> LoadFromFile(std::string_view path, std::uint64_t offset = 0);
    /// The same on the worker pool; the request tells the outcome. A second request for a bundle that
    /// is being opened completes with the first, and LoadFromFile of it completes that open at once.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string_view path,
                                                                       std::uint64_t offset = 0);

    /// Every bundle loaded now, in order of loading.
    static std::vector<Ref<AssetBundle>> GetAllLoadedAssetBundles();
    /// Unloads every loaded bundle (see Unload).
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    ~AssetBundle() override;

    /// The entry names that are assets, sorted.
    std::vector<std::string> GetAllAssetNames() const;
    /// The entry names that are scenes, sorted.
    std::vector<std::string> GetAllScenePaths() const;
    /// Whether the bundle holds scenes.
    bool isStreamedSceneAssetBundle() const;

    /// The asset of that entry name, loaded now (or the one already loaded), or with a `type` the first
    /// object of that type made from the entry. Null when there is no such entry, or no such object. Throws
    /// BundleError naming the file and the entry when the entry is damaged or cannot be decoded, and when the
    /// bundle has been unloaded.
    Ref<Object> LoadAsset(std::string_view name, const TypeInfo* type = nullptr);
    template <class T>
    Ref<T> LoadAsset(std::string_view name);
    /// The same on the worker pool.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, const TypeInfo* type = nullptr);
    /// Every asset of the bundle (of `type`, when given), in name order.
    std::vector<Ref<Object>> LoadAllAssets(const TypeInfo* type = nullptr);
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const TypeInfo* type = nullptr);

    /// Closes the bundle file. With `unloadAllLoadedObjects` the assets loaded from it are destroyed
    /// now, wherever they are used; without, they stay, as objects of their own. The bundle object
    /// itself is destroyed. A second call does nothing.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return !file; }

    /// The open file (null once unloaded): its path, offset, table and bytes read.
    const std::shared_ptr<const BundleFile>& File() const { return file; }

    /// An unloaded bundle; bundles come from LoadFromFile.
    AssetBundle() = default;

private:
    friend class AssetBundles;
    std::shared_ptr<AssetBundleRequest> LoadAsync(std::vector<std::string> names, const TypeInfo* type);

    std::shared_ptr<const BundleFile> file;
    /// The bundle's key in the asset store, which holds the assets loaded from it.
    std::uint32_t storeKey = 0;
};

template <class T>
Ref<T> AssetBundle::LoadAsset(std::string_view name) {
    return LoadAsset(name, &Types::Of<T>()).template As<T>();
}

/// What the rest of the engine asks of the loaded bundles.
class AssetBundles {
public:
    /// Hooks the finished loads into the frame (FrameStep::Requests) and the waits for work in flight
    /// into the loop. Called by RegisterAssetTypes.
    static void Install();

    /// The asset that a reference path names, searched in the loaded bundles ("resources/a.png" is the
    /// entry "assets/resources/a.png"); null when no loaded bundle holds it or it is no `type`.
    static Ref<Object> Resolve(std::string_view path, const TypeInfo& type);
    /// The text of the scene `name` ("Battle", or an entry name "assets/scenes/battle.scene") from the
    /// loaded bundles, or none. Safe from any thread (the scene loader reads on a worker).
    static std::optional<std::string> ReadScene(std::string_view name);

    /// Blocks until every operation started so far has finished on the pool, then makes their objects
    /// (main thread). The frame step does this by itself under a fixed step.
    static void FinishAll();

private:
    friend class AssetBundle;
    /// Makes the bundle object of an open file and adds it to the loaded ones.
    static Ref<AssetBundle> Register(std::shared_ptr<const BundleFile> file);
};

}  // namespace kiln
