#pragma once
// The development loader: assets come from the built-in resources folder of the app package instead of
// bundles, and existence is checked against that folder. ResMgr::Init installs it where no bundle
// manifest was read (the local and developer starts).
//
// Each request is a job of the loading queue; the jobs complete in queue order. A key that the cache
// already holds (even one whose load is still under way) counts as loaded at once, so a batch that names
// a key an earlier batch is loading completes as soon as its other keys are loaded. A key that fails to
// load is logged and still counts, so its batch completes.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "res/i_loader.h"

namespace hbr::res {

class ResourcesLoader final : public ILoader {
public:
    /// One request.
    struct LoadingQueueJob {
        std::int32_t id = -1;  ///< The caller's id; -1 for a single key with a callback.
        std::vector<std::string> path;
        std::int32_t waitingCnt = 0;  ///< Keys not yet loaded.
        LoadedCallback onResLoaded;
    };

    /// A single load first empties the scene ("GameOver") and sweeps unused assets, without waiting.
    void LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive) override;
    void PreloadAssetsAsync(std::int32_t id, PathList list, bool multi) override;
    void PreloadAsset(const std::string& path, LoadedCallback onResLoaded) override;
    void LoadSync(const std::string& path) override;
    /// Whether the folder holds "{path}.{type}".
    bool IsFileExist(const std::string& path, const std::string& type) override;
    bool IsTampletExist(const std::string& path) override;
    /// The engine's shader of that name.
    kiln::Ref<kiln::Shader> DoLoadShader(const std::string& path, const std::string& name) override;
    /// The common font from the folder.
    kiln::Ref<kiln::Font> GetFont() override;

    std::size_t QueuedJobs() const { return loadingQueue.size(); }

private:
    void Begin(std::shared_ptr<LoadingQueueJob> job);
    void CompleteFinishedJobs();
    static kiln::Routine LoadKey(std::shared_ptr<ILoader> self, std::shared_ptr<LoadingQueueJob> job,
                                 std::string key);
    static kiln::Routine LoadLevel(std::int32_t id, std::string scene, bool additive);

    std::deque<std::shared_ptr<LoadingQueueJob>> loadingQueue;
};

}  // namespace hbr::res
