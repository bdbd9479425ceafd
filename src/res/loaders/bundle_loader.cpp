/*
 * Turns requests into queued jobs and drives each one until its event or callback goes out. A
 * request appends its job, books its key on the bundles, then queues an open for each bundle
 * neither loaded nor opening. LoadBundle counts the job's missing bundles down; at 0
 * CheckForLoaderStatus may start LoadAsset or LoadLevel, which mark the job Done and check the
 * queue again. Booking must come before opening, because LoadBundle takes a missing loadedBundles
 * entry to mean that the bundle was unloaded meanwhile. Other calls may change the maps while a
 * routine is suspended, so LoadBundle and LoadAsset look again after their co_yield.
 */
#include "res/loaders/bundle_loader.h"

#include <filesystem>

#include <fmt/format.h>

#include "kiln/assets/asset_bundle.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/render/shader.h"
#include "kiln/text/font.h"
#include "res/res_loader.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "services/unique_string.h"

namespace hbr::res {
namespace {

// Gives the error event a type of its own to be looked up by. The event belongs to no loader, so
// the static routines can report without one.
struct ErrorChannel {
    BundleLoader::ErrorEvent event;
};

// Starting count of the shader and font bundles. _unloadPath spares a bundle whose count is 1 or
// more, so keys coming and going do not unload these two; ClearAll and UnloadAllBundle ignore
// counts and do.
constexpr std::int32_t commonBundleRefs = 99999;

// Nothing is put between path and extension, so the extension brings its own dot: "ui/icon" and
// ".png" give "assets/resources/ui/icon.png".
std::string AssetName(const ResInfo& info) {
    return "assets/resources/" + info.path + info.ext;
}

/// Starts pending tasks as jobs of the runner while fewer than `most` run.
template <class Task, class Make>
void StartPending(std::deque<Task>& pending, int& running, int most, const char* what, Make make) {
    // With 12 tasks pending, none running and a limit of 10, ten start and two stay in the deque
    // until a later call finds a free slot.
    while (running < most && !pending.empty()) {
        Task task = std::move(pending.front());
        pending.pop_front();
        // Takes the slot that LoadBundle or LoadAsset gives back by lowering the same counter.
        // Each way out of those routines must lower it once, or the limit shrinks for good.
        ++running;
        // Built before the task is moved into the routine, after which its job pointer is gone.
        const std::string desc = what + task.job->asset;
        ResLoader::StartAsyncLoad(make(std::move(task)), desc);
    }
}

}  // namespace

// ---- making, errors, the tick ----

std::shared_ptr<BundleLoader> BundleLoader::Create() {
    // The constructor is private, which rules out make_shared. The loader must be owned by a
    // shared_ptr from the start, since Self() relies on shared_from_this.
    std::shared_ptr<BundleLoader> loader(new BundleLoader());
    const GlobalState& global = HbrGlobal::State();
    // Must precede the checker's Init, which is given the DLCBundle list of this index.
    loader->resCfg.Init(global.bundleCfg, global.patchCfg, global.patch2hashEx);
    loader->dlc = std::make_unique<DLC>();
    loader->dlc->Init(loader->resCfg.DLCBundle);
    ResLoader::StartAsyncLoad(LoadCommonBundles(loader), "CommonBundle");
    ResLoader::SetCheckFunc([loader] { loader->Tick(); });
    return loader;
}

BundleLoader::ErrorEvent& BundleLoader::OnBundleLoaderError() {
    return kiln::ProcessState<ErrorChannel>::Get().event;
}

void BundleLoader::ReportError(std::string_view msg) {
    ErrorEvent& event = OnBundleLoaderError();
    if (event.HasHandler())
        event.Raise(msg);
    else
        kiln::debug::Error("BundleLoader " + std::string(msg));
}

// Refills the load slots. A routine that ends frees its slot but starts no successor, so pending
// tasks wait for this tick or for the next added task.
void BundleLoader::Tick() {
    UpdateBundleTask();
    UpdateAssetTask();
    if (dlc) dlc->Update();
}

// Opens the two bundles one after the other, outside the job queue. The first failure ends the
// routine, so after a failed shader bundle the font bundle is not tried.
kiln::Routine BundleLoader::LoadCommonBundles(std::shared_ptr<BundleLoader> self) {
    const BundleLoaderPaths& paths = BundleLoaderPaths::Get();
    const std::pair<const std::string*, const char*> common[] = {
        {&paths.shaderBundlePath, "![BundleLoader] <FAILED!> shader bundle "},
        {&paths.fontBundlePath, "![BundleLoader] <FAILED!> font bundle "}};
    for (const auto& [path, failed] : common) {
        std::shared_ptr<kiln::AssetBundleCreateRequest> request = kiln::AssetBundle::LoadFromFileAsync(*path);
        kiln::AsyncOperationRef operation = request;
        co_yield operation;
        if (!request->assetBundle()) {
            ReportError(failed + *path);
            co_return;
        }
        // Keyed by the configured path, not by a bundle's origin as elsewhere; GetFont and
        // DoLoadShader look the bundles up by that same path.
        BundleItem& item = self->loadedBundles[*path];
        item.bundle = request->assetBundle();
        item.refCnt = commonBundleRefs;
    }
}

// ---- requests ----

void BundleLoader::Append(Job job) {
    loadingQueue.push_back(std::move(job));
    // A list's end iterator survives push_back, so this still tells whether every earlier job had
    // been passed. If so, the new job is the first one to look at; otherwise the walk is held at
    // an older job and must stay there.
    if (waiting == loadingQueue.end()) waiting = std::prev(loadingQueue.end());
}

void BundleLoader::LoadLevelAsync(std::int32_t id, const std::string& scene, bool additive) {
    const ResInfo* info = nullptr;
    if (!resCfg.TryGetValue(scene, info)) return;
    auto job = std::make_shared<LoadingQueueJob>();
    job->id = id;
    job->info = info;
    job->isLevel = true;
    job->additiveLevel = additive;
    job->asset = scene;
    job->waitingCnt = static_cast<std::int32_t>(info->bundles.size());
    job->fireEvent = true;
    Append(job);
    // Books the new scene before the additive ones are released below. A bundle that both use then
    // keeps a count of at least 1 and stays loaded.
    AddAssetRef(scene);
    if (!additive) {
        // A copy, because UnloadLevel erases from loadedScene while the loop runs and takes the
        // name by reference. The scene added last is released first.
        const std::vector<std::string> additives = loadedScene;
        for (auto scene = additives.rbegin(); scene != additives.rend(); ++scene) UnloadLevel(*scene);
    }
    DoBeginAsyncLoad(job);
}

void BundleLoader::PreloadAssetsAsync(std::int32_t id, PathList list, bool) {
    std::vector<const ResInfo*> resolved;
    resolved.reserve(list.size());
    for (const std::string& key : list) {
        const ResInfo* info = nullptr;
        if (resCfg.TryGetValue(key, info))
            resolved.push_back(info);
        else
            ReportError("PreloadAssetsAsync:Missing asset cfg in resCfg " + key);
    }
    // With no key resolved, a job born Done still passes through the queue, so the caller gets its
    // event, and gets it after the requests made before.
    if (resolved.empty()) {
        auto job = std::make_shared<LoadingQueueJob>();
        job->id = id;
        job->instState = AssetInstState::Done;
        job->fireEvent = true;
        Append(job);
        DoBeginAsyncLoad(job);
        return;
    }
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        auto job = std::make_shared<LoadingQueueJob>();
        job->id = id;
        job->info = resolved[i];
        job->asset = resolved[i]->path;
        job->waitingCnt = static_cast<std::int32_t>(resolved[i]->bundles.size());
        // An asset without bundles has nothing to be loaded from, so its job is born Done. This
        // also keeps it away from LoadAsset, which takes the last entry of the bundle list.
        job->instState = resolved[i]->bundles.empty() ? AssetInstState::Done : AssetInstState::No;
        // Jobs leave the queue in order, so the last one leaving means the whole batch has ended.
        // Of three keys with one unknown, two jobs are made and the second raises the event.
        job->fireEvent = i + 1 == resolved.size();
        Append(job);
        DoBeginAsyncLoad(job);
    }
}

void BundleLoader::PreloadAsset(const std::string& path, LoadedCallback onAssetLoaded) {
    const ResInfo* info = nullptr;
    // An unknown key queues no job, so its callback is not called.
    if (!resCfg.TryGetValue(path, info)) {
        ReportError("PreloadAsset:Missing asset cfg in resCfg " + path);
        return;
    }
    auto job = std::make_shared<LoadingQueueJob>();
    job->info = info;
    job->asset = info->path;
    job->onResLoaded = std::move(onAssetLoaded);
    job->waitingCnt = static_cast<std::int32_t>(info->bundles.size());
    job->instState = info->bundles.empty() ? AssetInstState::Done : AssetInstState::No;
    job->fireEvent = true;
    Append(job);
    DoBeginAsyncLoad(job);
}

// Expects the job to be in the queue already, since the checks made from here look only at queued
// jobs. For bundles [shared, own] with shared already opening for an earlier job, waitingCnt goes
// from 2 to 1 here, and LoadBundle brings it to 0 once own is open.
void BundleLoader::DoBeginAsyncLoad(const Job& job) {
    // An empty batch or a job without bundles: nothing to open, but the queue must be checked, as
    // no routine will do it for this job.
    if (job->waitingCnt <= 0) {
        CheckForLoaderStatus();
        return;
    }
    // Creates the loadedBundles entries that LoadBundle will fill. LoadLevelAsync has already done
    // this for a scene.
    if (!job->isLevel) AddAssetRef(job->asset);
    for (std::size_t idx = 0; idx < job->info->bundles.size(); ++idx) {
        const std::string& name = job->info->bundles[idx]->origin;
        if (!Bundle(name) && !loadingBundles.contains(name)) {
            AddBundleTask({job, idx});
            continue;
        }
        // A bundle still opening for another job counts as present. That job stands earlier in the
        // queue, and CheckForWaitingAsset does not pass it while it waits, so this job cannot
        // start too soon.
        if (--job->waitingCnt == 0) CheckForLoaderStatus();
    }
}

// ---- bundle loads ----

void BundleLoader::AddBundleTask(BundleTask task) {
    // Marked when queued, not when the open starts, so that a job arriving in between does not
    // queue the same bundle again.
    loadingBundles.insert(task.job->info->bundles[task.idx]->origin);
    listBundleTask.push_back(std::move(task));
    UpdateBundleTask();
}

void BundleLoader::UpdateBundleTask() {
    StartPending(listBundleTask, loadingBundleCount, maxBundleLoads, "UpdateBundleTask",
                 [this](BundleTask task) { return LoadBundle(Self(), std::move(task)); });
}

kiln::Routine BundleLoader::LoadBundle(std::shared_ptr<BundleLoader> self, BundleTask task) {
    const BundlePath_& where = *task.job->info->bundles[task.idx];
    std::shared_ptr<kiln::AssetBundleCreateRequest> request;
    // LoadSync may have opened the bundle while this task was pending. Then there is no request
    // and the routine goes straight on to the bookkeeping.
    if (!self->Bundle(where.origin)) {
        request = kiln::AssetBundle::LoadFromFileAsync(where.file, where.offset);
        kiln::AsyncOperationRef operation = request;
        co_yield operation;
    }
    --self->loadingBundleCount;
    // Looked up only after the wait, since an iterator taken before it could be stale by now.
    const auto item = self->loadedBundles.find(where.origin);
    kiln::Ref<kiln::AssetBundle> opened = request ? request->assetBundle() : nullptr;
    if (item == self->loadedBundles.end()) {
        if (opened) opened->Unload(true);
        // A restart emptied the loader and its jobs: nothing wants the bundle. Otherwise every bundle was
        // unloaded while this one opened, and its job ends without its asset rather than wait for ever.
        if (self->loadingBundles.erase(where.origin) == 0) co_return;
        ReportError(
            fmt::format("![BundleLoader] ->> <FAILED> load bundle from apk: id[{}]->bundle[{} {}]: the "
                        "bundles were unloaded while it opened",
                        task.job->id, where.file, where.origin));
        self->GiveUp(task.job);
        co_return;
    }
    // A synchronous load may have taken the bundle from this very open.
    if (!item->second.bundle) item->second.bundle = opened;
    if (!item->second.bundle) {
        // Without this, later requests would take the bundle for one still opening and never try
        // it again.
        self->loadingBundles.erase(where.origin);
        ReportError(fmt::format("![BundleLoader] ->> <FAILED> load bundle from apk: id[{}]->bundle[{} {}]{}",
                                task.job->id, where.file, where.origin,
                                request && !request->Error().empty() ? ": " + request->Error() : ""));
        self->GiveUp(task.job);
        co_return;
    }
    self->loadingBundles.erase(where.origin);
    // Reached only with the bundle in place. A failed bundle is not counted down, so a job given
    // up with one of its two bundles open stops at 1 and does not trigger this check.
    if (--task.job->waitingCnt == 0) self->CheckForLoaderStatus();
}

// ---- asset loads ----

void BundleLoader::AddAssetTask(AssetTask task) {
    listAssetTask.push_back(std::move(task));
    UpdateAssetTask();
}

void BundleLoader::UpdateAssetTask() {
    StartPending(listAssetTask, loadingAssetCount, maxAssetLoads, "UpdateAssetTask:", [this](AssetTask task) {
        return LoadAsset(Self(), std::move(task.job));
    });
}

kiln::Routine BundleLoader::LoadAsset(std::shared_ptr<BundleLoader> self, Job job) {
    // An earlier job for the same key may have loaded the asset since this one was queued; the
    // slot is still to be given back.
    if (self->IsAssetLoaded(job->asset)) {
        --self->loadingAssetCount;
        job->instState = AssetInstState::Done;
        self->CheckForLoaderStatus();
        co_return;
    }
    const ResInfo& info = *job->info;
    const BundlePath_& own = *info.bundles.back();
    std::shared_ptr<kiln::AssetBundleRequest> request;
    // The bundle can be absent here, for instance when the job that was opening it gave up. The
    // request then stays null and the job ends in the failure branch below.
    if (kiln::AssetBundle* bundle = self->Bundle(own.origin)) {
        request = bundle->LoadAssetAsync(AssetName(info));
        kiln::AsyncOperationRef operation = request;
        co_yield operation;
    }
    --self->loadingAssetCount;
    kiln::Ref<kiln::Object> asset = request ? request->asset() : nullptr;
    if (!asset) {
        ReportError(
            fmt::format("[BundleLoader] FAILED Load [{0} ext: {4}] From Bundle[{1}] origin:{2} file:{3}",
                        job->asset, job->id, own.origin, own.file, info.ext));
        self->GiveUp(job);
        co_return;
    }
    // A cache emptied meanwhile (a restart) no longer wants it.
    if (self->resCache.contains(job->asset)) self->OnAssetLoaded(job->asset, asset);
    job->instState = AssetInstState::Done;
    self->CheckForLoaderStatus();
}

void BundleLoader::GiveUp(const Job& job) {
    // Done is set whatever waitingCnt says, because CheckForDoneAsset looks at the state alone.
    // The request still gets its event or callback, without the asset.
    job->instState = AssetInstState::Done;
    CheckForLoaderStatus();
}

// ---- scenes ----

kiln::Routine BundleLoader::LoadLevel(std::shared_ptr<BundleLoader> self, Job job) {
    kiln::AsyncOperationRef load;
    try {
        load = kiln::Scenes::LoadSceneAsync(
            job->asset, job->additiveLevel ? kiln::LoadSceneMode::Additive : kiln::LoadSceneMode::Single);
    } catch (const std::exception& error) {
        ReportError("LoadLevel " + job->asset + " failed: " + error.what());
        self->GiveUp(job);
        co_return;
    }
    co_yield load;
    job->instState = AssetInstState::Done;
    std::string previous;
    if (job->additiveLevel) {
        self->loadedScene.push_back(job->asset);
    } else {
        // Stays empty for the first main scene. When the same scene is loaded again nothing may be
        // released below: a key is booked once per bundle however often it is asked for, so
        // dropping it would unload the bundles of the scene just loaded.
        previous = std::exchange(self->currentMainScene, job->asset);
    }
    self->CheckForLoaderStatus();
    // After the new scene's event is queued, the old main scene's bundles go.
    if (!previous.empty() && previous != job->asset) {
        self->SubBundleRef(previous);
        self->_unloadPath(previous);
    }
}

void BundleLoader::UnloadLevel(const std::string& scene) {
    // Forgets the name, so that the next main scene's LoadLevel does not release it a second time.
    if (currentMainScene == scene) currentMainScene.clear();
    std::erase(loadedScene, scene);
    SubBundleRef(scene);
    _unloadPath(scene);
}

// ---- the queue ----

void BundleLoader::CheckForLoaderStatus() {
    if (QueueLocked) {
        IsQueueDirty = true;
        return;
    }
    QueueLocked = true;
    try {
        do {
            // Cleared before the two steps, so that a nested check made during either of them
            // brings another round.
            IsQueueDirty = false;
            CheckForDoneAsset();
            CheckForWaitingAsset();
        } while (IsQueueDirty);
    } catch (const std::exception& error) {
        ReportError("[BundleLoader]-> CheckForLoaderStatus exception + " + std::string(error.what()));
    }
    // Reached after an exception too, since the handler above swallows it; a lock left set would
    // stop the queue for good.
    QueueLocked = false;
}

void BundleLoader::CheckForDoneAsset() {
    while (!loadingQueue.empty() && loadingQueue.front()->instState == AssetInstState::Done) {
        // The front job can be Done without having been started, as with an empty batch or a
        // failed bundle. The iterator must step off it before pop_front destroys the node.
        if (waiting == loadingQueue.begin()) ++waiting;
        Job job = std::move(loadingQueue.front());
        // Taken off before its callback runs, so the callback sees a queue without this job.
        loadingQueue.pop_front();
        if (!job->fireEvent) continue;
        if (job->onResLoaded) {
            // A callback that fails must neither keep its reference nor hold up the jobs behind it.
            try {
                job->onResLoaded(job->asset);
            } catch (const std::exception& error) {
                ReportError("[BundleLoader]-> the callback of " + job->asset + " failed: " + error.what());
            }
            OnPreloadDone(PathList(&job->asset, 1), 1);
        } else if (job->isLevel) {
            EventCenter::AddLevelLoaded(job->id);
        } else {
            EventCenter::AddAssetsLoaded(job->id);
        }
    }
}

void BundleLoader::CheckForWaitingAsset() {
    // Take A waiting for one bundle and B behind it with none missing: the walk stops at A. Once
    // A's count is 0 both start, and if B's asset arrives first, B still stays queued until A has
    // left the front.
    for (; waiting != loadingQueue.end(); ++waiting) {
        const Job& job = *waiting;
        if (job->instState != AssetInstState::No) continue;
        // A job that still waits for a bundle holds back every job behind it.
        if (job->waitingCnt > 0) return;
        // Set before the start, so that a routine which finishes at once leaves its Done standing.
        job->instState = AssetInstState::Ing;
        if (job->isLevel)
            ResLoader::StartAsyncLoad(
                LoadLevel(std::static_pointer_cast<BundleLoader>(shared_from_this()), job), job->asset);
        else
            AddAssetTask({job});
    }
}

// ---- at once ----

void BundleLoader::LoadSync(const std::string& path) {
    const ResInfo* info = nullptr;
    if (!resCfg.TryGetValue(path, info)) return;
    for (const std::shared_ptr<const BundlePath_>& where : info->bundles) {
        // Creates an empty entry for an unknown bundle, which the open below fills; a LoadBundle
        // under way for it then finds the bundle there and keeps it.
        BundleItem& item = loadedBundles[where->origin];
        if (item.bundle) continue;
        // A bundle whose open is under way is that open's, finished now: it is not opened twice.
        try {
            item.bundle = kiln::AssetBundle::LoadFromFile(where->file, where->offset);
        } catch (const std::exception& error) {
            ReportError(fmt::format("LoadSync {}: bundle[{} {}]: {}", path, where->file, where->origin,
                                    error.what()));
            return;
        }
    }
    kiln::Ref<kiln::Object> asset;
    try {
        asset = Bundle(info->bundles.back()->origin)->LoadAsset(AssetName(*info));
    } catch (const std::exception& error) {
        ReportError(fmt::format("LoadSync {}: {}", path, error.what()));
        return;
    }
    if (!resCache.contains(info->path)) resCache.emplace(info->path, GetResItem(info->path));
    // Counts the key once however often it is loaded this way, and only after the asset has been
    // read.
    AddBundleRef(info->path);
    OnAssetLoaded(info->path, asset);
}

// ---- bundle references ----

void BundleLoader::AddAssetRef(const std::string& path) {
    ILoader::AddAssetRef(path);
    AddBundleRef(path);
}

void BundleLoader::AddBundleRef(const std::string& key) {
    const ResInfo* info = nullptr;
    if (!resCfg.TryGetValue(key, info)) return;
    for (const std::shared_ptr<const BundlePath_>& where : info->bundles) {
        BundleItem& item = loadedBundles[where->origin];
        // The set keeps one key from counting twice: preloading a key three times adds 1, two keys
        // sharing the bundle make 2.
        if (item.depends.insert(key).second) ++item.refCnt;
    }
}

const ResInfo* BundleLoader::Known(const std::string& key) {
    const ResInfo* info = nullptr;
    // Asked first without a resolve, which would report the key to the trace server once more.
    if (!resCfg.ContainsKey(key) || !resCfg.TryGetValue(key, info))
        kiln::debug::Log("<color=red>BundleLoader[_unloadPath]: can not find path:</color>" + key);
    return info;
}

void BundleLoader::SubBundleRef(const std::string& key) {
    try {
        const ResInfo* info = Known(key);
        if (!info) return;
        // Runs from the key's own bundle back to the first; the test before the decrement lets the
        // unsigned index end at 0 and skips an empty list.
        for (std::size_t i = info->bundles.size(); i-- > 0;) {
            const auto item = loadedBundles.find(info->bundles[i]->origin);
            if (item == loadedBundles.end()) continue;
            // Lowers the count only if the key was booked, so a repeated release changes nothing.
            if (item->second.depends.erase(key)) --item->second.refCnt;
        }
    } catch (const std::exception& error) {
        ReportError("sub bundle ref failed:" + key + "\t" + error.what());
    }
}

void BundleLoader::_unloadPath(const std::string& key) {
    try {
        const ResInfo* info = Known(key);
        if (!info) return;
        for (std::size_t i = info->bundles.size(); i-- > 0;) {
            const std::string& name = info->bundles[i]->origin;
            const auto item = loadedBundles.find(name);
            if (item == loadedBundles.end()) {
                kiln::debug::Log("<color=blue>[BundleLoader] can not find loaded bundle:</color>" + name);
                continue;
            }
            // An entry without a bundle is one still being opened. It must stay, or LoadBundle
            // would take the bundle for unloaded and give its job up.
            if (item->second.refCnt >= 1 || !item->second.bundle) continue;
            item->second.bundle->Unload(true);
            loadedBundles.erase(item);
        }
    } catch (const std::exception& error) {
        kiln::debug::Log("<color=red>BundleLoader[_unloadPath]: EXCEPTION</color>" +
                         std::string(error.what()));
    }
}

void BundleLoader::OnUnloadAsset(const std::string& path) {
    try {
        // The counts must drop before _unloadPath reads them. With bundles [shared, own] and a
        // second key on shared, shared goes from 2 to 1 and stays, while own goes from 1 to 0 and
        // is unloaded.
        SubBundleRef(path);
        _unloadPath(path);
    } catch (const std::exception& error) {
        ReportError("RawUnloadAsset failed:" + path + "\t" + error.what());
    }
}

// ---- everything at once ----

void BundleLoader::ClearAll() {
    // A restart drops the on-demand checker, whose downloads and threads end here.
    dlc.reset();
    // Emptying this set tells a LoadBundle under way that nobody wants its bundle any more. The
    // running counters are left alone, because the suspended routines still lower them when they
    // resume.
    loadingBundles.clear();
    for (auto& [name, item] : loadedBundles)
        if (item.bundle) item.bundle->Unload(true);
    loadedBundles.clear();
    listAssetTask.clear();
    listBundleTask.clear();
    loadingQueue.clear();
    // The iterator may have pointed at a job just destroyed; Append and the walk both compare it
    // with end().
    waiting = loadingQueue.end();
    ILoader::ClearAll();
}

void BundleLoader::UnloadAllBundle() {
    for (auto& [name, item] : loadedBundles)
        if (item.bundle) item.bundle->Unload(false);
    // Drops the reference counts and the common bundles too. loadingBundles is kept, so a
    // LoadBundle under way can tell this from ClearAll and completes its job with an error.
    loadedBundles.clear();
}

// ---- the common bundles, and questions ----

std::shared_ptr<BundleLoader> BundleLoader::Self() {
    return std::static_pointer_cast<BundleLoader>(shared_from_this());
}

// Null both for an unknown bundle and for one still opening. The pointer is not owned and is good
// only while the entry keeps the bundle.
kiln::AssetBundle* BundleLoader::Bundle(const std::string& origin) const {
    const auto item = loadedBundles.find(origin);
    return item == loadedBundles.end() ? nullptr : item->second.bundle.Raw();
}

kiln::Ref<kiln::Font> BundleLoader::GetFont() {
    kiln::AssetBundle* fonts = Bundle(BundleLoaderPaths::Get().fontBundlePath);
    // Null until LoadCommonBundles has opened the font bundle, so an early caller has to ask
    // again.
    if (!fonts) return nullptr;
    return fonts->LoadAsset<kiln::Font>("assets/resources/" + std::string(FontPath) + ".ttf");
}

kiln::Ref<kiln::Shader> BundleLoader::DoLoadShader(const std::string& path, const std::string&) {
    kiln::AssetBundle* shaders = Bundle(BundleLoaderPaths::Get().shaderBundlePath);
    if (!shaders) return nullptr;
    return shaders->LoadAsset<kiln::Shader>("assets/rawdata/shaders/" + path + ".shader");
}

void BundleLoader::CheckDlcBundle(const std::string& path, std::vector<std::string>& errList) {
    const ResInfo* info = nullptr;
    if (!dlc || !resCfg.TryGetValue(path, info)) return;
    for (const std::shared_ptr<const BundlePath_>& where : info->bundles) {
        // The on-demand list is keyed by bare file name: an origin "a/b/ui.ab" is looked up as
        // "ui.ab". A bundle not on the list is not reported.
        const std::string name = std::filesystem::path(where->origin).filename().string();
        const auto listed = resCfg.DLCBundle.find(name);
        if (listed != resCfg.DLCBundle.end() && !dlc->CheckBundle(name, listed->second.hash))
            errList.push_back(name);
    }
}

bool BundleLoader::IsTampletExist(const std::string& path) {
    // Lowered before the lookup, so "UI/Icon" asks for "ui/icon"; the index is only asked, nothing
    // is loaded.
    return resCfg.ContainsKey(UniqueString::ToLower(path));
}

bool BundleLoader::IsFileExist(const std::string& path, const std::string&) {
    return resCfg.ContainsKey(UniqueString::ToLower(path));
}

}  // namespace hbr::res
