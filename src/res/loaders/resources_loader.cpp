/*
 * Answers load requests from the engine's resources folder through one queue of jobs.
 * PreloadAssetsAsync and PreloadAsset build a job and pass it to Begin, which starts a LoadKey
 * routine on ResLoader for each key the cache lacks. Keys that are cached or whose load has ended
 * lower the job's waitingCnt, and CompleteFinishedJobs then takes finished jobs from the front, so
 * a job never overtakes an earlier one. Level loads and LoadSync bypass this queue.
 */
#include "res/loaders/resources_loader.h"

#include "kiln/assets/resources.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/scene.h"
#include "kiln/io/paths.h"
#include "kiln/render/shader.h"
#include "kiln/text/font.h"
#include "res/res_loader.h"
#include "services/events/event_center.h"
#include "services/unique_string.h"

namespace hbr::res {
namespace {

/// Whether the package's resources folder holds `relative` ("ui/icons.png"), ignoring case as the
/// folder's loads do.
bool ResourceFileExists(std::string_view relative) {
    // Walks the path one segment at a time, extending `folder` with the name as the package spells
    // it. For "ui/icons.png" a listed "UI" matches first and gives "resources/UI", then
    // "icons.png" is looked up there.
    const kiln::io::Package& package = kiln::io::CurrentPackage();
    std::string folder = "resources";
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string wanted = UniqueString::ToLower(relative.substr(0, slash));
        const bool last = slash == std::string_view::npos;
        bool found = false;
        for (const std::string& name : package.List(folder)) {
            if (UniqueString::ToLower(name) != wanted) continue;
            const std::string path = folder + "/" + name;
            // The last segment must exist as a file. An earlier one must list something, so an
            // empty folder does not count and the search goes on.
            if (last ? package.Exists(path) : !package.List(path).empty()) {
                folder = path;
                found = true;
                break;
            }
        }
        if (!found) return false;
        if (last) return true;
        relative.remove_prefix(slash + 1);
    }
    // Reached for an empty path, or for one ending in a slash, where nothing is left after the
    // last folder.
    return false;
}

}  // namespace

void ResourcesLoader::LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive) {
    if (!additive) {
        kiln::Scenes::LoadScene("GameOver");
        kiln::Resources::UnloadUnusedAssets();
    }
    ResLoader::StartAsyncLoad(LoadLevel(id, scene, additive), scene);
}

// The scene name is taken by value because the routine goes on after the caller's string may be
// gone.
kiln::Routine ResourcesLoader::LoadLevel(std::int32_t id, std::string scene, bool additive) {
    kiln::AsyncOperationRef load = kiln::Scenes::LoadSceneAsync(
        scene, additive ? kiln::LoadSceneMode::Additive : kiln::LoadSceneMode::Single);
    while (!load->IsDone()) co_yield nullptr;
    // Raised only once the operation reports done, so listeners can rely on the scene being
    // loaded.
    EventCenter::AddLevelLoaded(id);
}

void ResourcesLoader::PreloadAssetsAsync(std::int32_t id, PathList list, bool) {
    auto job = std::make_shared<LoadingQueueJob>();
    job->id = id;
    // The job keeps its own copy of the keys, since loading goes on after this call returns.
    job->path.assign(list.begin(), list.end());
    Begin(std::move(job));
}

void ResourcesLoader::PreloadAsset(const std::string& path, LoadedCallback onResLoaded) {
    auto job = std::make_shared<LoadingQueueJob>();
    // Exactly one key: CompleteFinishedJobs reads path.front() for every job that has a callback.
    job->path = {path};
    job->onResLoaded = std::move(onResLoaded);
    Begin(std::move(job));
}

void ResourcesLoader::Begin(std::shared_ptr<LoadingQueueJob> job) {
    loadingQueue.push_back(job);
    // The full count is set before any key is handled, so the job cannot complete early. With a
    // cached "a" and an uncached "b" it goes from 2 to 1 at once and reaches 0 when b's load ends.
    job->waitingCnt = static_cast<std::int32_t>(job->path.size());
    // An empty batch has no key to trigger its completion, so it is tried here; behind an
    // unfinished job it still waits its turn.
    if (job->waitingCnt == 0) {
        CompleteFinishedJobs();
        return;
    }
    // The keys are copied: a completion below may call back into the scripts, which may queue more.
    const std::vector<std::string> keys = job->path;
    for (const std::string& key : keys) {
        // Read before AddAssetRef, so that it tells the state of the cache before this request.
        const bool cached = resCache.contains(key);
        AddAssetRef(key);
        if (!cached) {
            ResLoader::StartAsyncLoad(LoadKey(shared_from_this(), job, key), key);
            continue;
        }
        --job->waitingCnt;
        CompleteFinishedJobs();
    }
}

kiln::Routine ResourcesLoader::LoadKey(std::shared_ptr<ILoader> self, std::shared_ptr<LoadingQueueJob> job,
                                       std::string key) {
    // `self` and `job` are shared pointers so that both outlive the wait, even if the loader is
    // replaced meanwhile.
    std::shared_ptr<kiln::ResourceRequest> request = kiln::Resources::LoadAsync(key);
    kiln::AsyncOperationRef operation = request;
    co_yield operation;
    auto& loader = static_cast<ResourcesLoader&>(*self);
    if (request->asset()) {
        // A cache emptied meanwhile (a restart) no longer wants it.
        if (loader.resCache.contains(key)) loader.OnAssetLoaded(key, request->asset());
    } else {
        kiln::debug::Error("-->>>> Failed: pack[" + std::to_string(job->id) + "]->asset[" + key + "]");
    }
    // Counted down after a failure too; otherwise this job would stay at the front and block all
    // jobs behind it.
    --job->waitingCnt;
    loader.CompleteFinishedJobs();
}

void ResourcesLoader::CompleteFinishedJobs() {
    // Only the front is looked at. If A still waits for one key and B behind it for none, neither
    // completes; when A reaches 0, both do, in that order.
    while (!loadingQueue.empty() && loadingQueue.front()->waitingCnt <= 0) {
        // Off the queue before its completion runs: a callback may queue and complete more.
        std::shared_ptr<LoadingQueueJob> job = std::move(loadingQueue.front());
        loadingQueue.pop_front();
        if (job->onResLoaded) {
            const std::string key = job->path.front();
            // A callback that fails must neither keep its reference nor hold up the jobs behind it.
            try {
                job->onResLoaded(key);
            } catch (const std::exception& error) {
                kiln::debug::Error("[ResourcesLoader] the callback of " + key + " failed: " + error.what());
            }
            OnPreloadDone(PathList(&key, 1), 1);
        } else {
            EventCenter::AddAssetsLoaded(job->id);
        }
    }
}

void ResourcesLoader::LoadSync(const std::string& path) {
    if (IsAssetLoaded(path)) return;
    // An entry already made by a load under way is kept, and GetResItem is called only for a key
    // without one.
    if (!resCache.contains(path)) resCache.emplace(path, GetResItem(path));
    kiln::Ref<kiln::Object> asset = kiln::Resources::Load(path);
    if (!asset) kiln::debug::Error("[ResourcesLoader] -->Failed load asset: " + path);
    OnAssetLoaded(path, std::move(asset));
}

bool ResourcesLoader::IsFileExist(const std::string& path, const std::string& type) {
    return ResourceFileExists(path + "." + type);
}

bool ResourcesLoader::IsTampletExist(const std::string& path) {
    return IsFileExist(path, "template");
}

// The path is ignored; the name alone decides.
kiln::Ref<kiln::Shader> ResourcesLoader::DoLoadShader(const std::string&, const std::string& name) {
    return kiln::Ref<kiln::Shader>(kiln::Shader::Find(name));
}

kiln::Ref<kiln::Font> ResourcesLoader::GetFont() {
    return kiln::Resources::Load<kiln::Font>(FontPath);
}

}  // namespace hbr::res
