#pragma once
// The loader the game runs on: assets come from asset bundles. Each key resolves through the resource
// index into the bundles it needs, its own last. Every request is a job of one first-in-first-out queue:
// missing bundles load first (at most 10 at once, each bundle once however many jobs need it), then the
// asset from its own bundle (at most 3 at once), as jobs of ResLoader. Jobs complete strictly in queue
// order, each finished request raising its event or calling its callback. A bundle counts the keys that
// use it and is unloaded, with its objects, when the last of them goes.
//
// It owns the on-demand content checker, which it steps last in its tick and asks which on-demand
// bundles an asset still lacks; emptying the loader (the restart) ends the checker's downloads and threads.
//
// A job whose bundle or asset fails to load is reported on the error event and completes without its
// asset, so that the jobs behind it go on and a later request tries again.
//
// Main thread only. Callbacks run inside the queue check may queue new requests: a re-entry guard turns
// the nested check into one more pass of the running one.

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "res/dlc/dlc.h"
#include "res/i_loader.h"
#include "services/manifest/res_index.h"
#include "services/multicast_event.h"

namespace kiln {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace kiln

namespace hbr::res {

class BundleLoader final : public ILoader {
public:
    enum class AssetInstState : std::int32_t { No = 0, Ing = 1, Done = 2 };

    /// One request.
    struct LoadingQueueJob {
        std::int32_t id = -1;           ///< The caller's id; -1 for a single key with a callback.
        const ResInfo* info = nullptr;  ///< None for an empty batch.
        std::string asset;              ///< The resolved key, or the scene's name.
        std::int32_t waitingCnt = 0;    ///< Entries of the bundle list not yet loaded for this job.
        bool isLevel = false;
        bool fireEvent = false;  ///< This job completes its request.
        bool additiveLevel = false;
        AssetInstState instState = AssetInstState::No;
        LoadedCallback onResLoaded;
    };
    using Job = std::shared_ptr<LoadingQueueJob>;

    struct BundleTask {
        Job job;
        std::size_t idx = 0;  ///< Into the job's bundle list.
    };
    struct AssetTask {
        Job job;
    };

    /// One bundle the loader knows.
    struct BundleItem {
        kiln::Ref<kiln::AssetBundle> bundle;  ///< Null while it loads.
        std::int32_t refCnt = 0;              ///< Keys that use it; 99999 for the common bundles.
        std::unordered_set<std::string> depends;
    };

    static constexpr int maxBundleLoads = 10;
    static constexpr int maxAssetLoads = 3;

    /// A loader over the manifests that the boot left in HbrGlobal. It queues the common bundles and
    /// becomes the job runner's per-frame tick, which keeps it until another bundle loader is made.
    static std::shared_ptr<BundleLoader> Create();

    /// Carries each error text; without a handler the text is logged as an error.
    using ErrorEvent = MulticastEvent<std::string_view>;
    static ErrorEvent& OnBundleLoaderError();
    static void ReportError(std::string_view msg);

    void LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive) override;
    void PreloadAssetsAsync(std::int32_t id, PathList list, bool multi) override;
    void PreloadAsset(const std::string& path, LoadedCallback onAssetLoaded) override;
    /// Loads the key's bundles and the asset now. A bundle whose open is under way is taken from that
    /// open (the engine finishes it), not opened a second time.
    void LoadSync(const std::string& path) override;
    void OnUnloadAsset(const std::string& path) override;
    void UnloadLevel(const std::string& scene) override;
    /// Unloads every bundle with its objects and empties the queue, then the cache.
    void ClearAll() override;
    kiln::Ref<kiln::Font> GetFont() override;
    kiln::Ref<kiln::Shader> DoLoadShader(const std::string& path, const std::string& name) override;
    bool IsTampletExist(const std::string& path) override;
    bool IsFileExist(const std::string& path, const std::string& type) override;
    void AddAssetRef(const std::string& path) override;
    /// Appends the file name of every on-demand bundle of the key's list that is not present.
    void CheckDlcBundle(const std::string& path, std::vector<std::string>& errList) override;

    /// Unloads every bundle, keeping the objects loaded from them.
    void UnloadAllBundle();
    /// Counts the key once on each of its bundles.
    void AddBundleRef(const std::string& key);
    /// Drops the key from each of its bundles.
    void SubBundleRef(const std::string& key);
    /// Unloads the key's bundles that no key uses any more.
    void _unloadPath(const std::string& key);

    /// Per frame: starts pending bundle and asset loads, then steps the on-demand content checker.
    void Tick();
    /// The on-demand content checker; null once the loader has been emptied.
    DLC* Dlc() { return dlc.get(); }

    AllResInfo& Index() { return resCfg; }
    const std::unordered_map<std::string, BundleItem>& LoadedBundles() const { return loadedBundles; }
    const std::unordered_set<std::string>& LoadingBundles() const { return loadingBundles; }
    std::size_t QueuedJobs() const { return loadingQueue.size(); }
    int LoadingBundleCount() const { return loadingBundleCount; }
    int LoadingAssetCount() const { return loadingAssetCount; }
    const std::string& CurrentMainScene() const { return currentMainScene; }

private:
    BundleLoader() = default;

    void Append(Job job);
    void DoBeginAsyncLoad(const Job& job);
    void AddBundleTask(BundleTask task);
    void UpdateBundleTask();
    void AddAssetTask(AssetTask task);
    void UpdateAssetTask();
    void CheckForLoaderStatus();
    void CheckForDoneAsset();
    void CheckForWaitingAsset();
    /// A job that cannot load its asset completes without it.
    void GiveUp(const Job& job);
    kiln::AssetBundle* Bundle(const std::string& origin) const;
    /// The key's resolved record; an unknown key is logged.
    const ResInfo* Known(const std::string& key);
    std::shared_ptr<BundleLoader> Self();

    static kiln::Routine LoadCommonBundles(std::shared_ptr<BundleLoader> self);
    static kiln::Routine LoadBundle(std::shared_ptr<BundleLoader> self, BundleTask task);
    static kiln::Routine LoadAsset(std::shared_ptr<BundleLoader> self, Job job);
    static kiln::Routine LoadLevel(std::shared_ptr<BundleLoader> self, Job job);

    AllResInfo resCfg;
    std::unique_ptr<DLC> dlc;
    std::unordered_set<std::string> loadingBundles;
    std::unordered_map<std::string, BundleItem> loadedBundles;
    std::vector<std::string> loadedScene;  ///< Scenes loaded additively.
    std::string currentMainScene;
    std::list<Job> loadingQueue;
    /// The first job that has not started (all before it have): the walk for jobs to start begins here,
    /// so completing a batch costs in step with its length.
    std::list<Job>::iterator waiting = loadingQueue.end();
    bool QueueLocked = false;
    bool IsQueueDirty = false;
    std::deque<BundleTask> listBundleTask;
    int loadingBundleCount = 0;
    std::deque<AssetTask> listAssetTask;
    int loadingAssetCount = 0;
};

}  // namespace hbr::res
