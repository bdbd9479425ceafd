/*
 * Opens bundle files, directly or through jobs, and loads their assets into a shared store.
 * Register gives a bundle a fresh origin number; loads file their assets in the store under it,
 * and Unload drops them by it. A job has two functions: the first reads files and touches only
 * what it captured, the second changes the shared state and finishes the requests. Scene entries
 * are kept apart: asset loads skip them, and ReadScene finds them through a separate list under a
 * lock. Install has to run once so that the engine's frames finish the jobs.
 */
#include "kiln/assets/asset_bundle.h"

#include <condition_variable>
#include <mutex>

#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/asset_store.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"

namespace kiln {
namespace {

/// An open in flight: the job, and every request waiting for it.
struct Opening {
    std::shared_ptr<assets::Job> job;
    std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
};

/// What the bundles keep beside the store: opens in flight, and the files that hold scenes, which the
/// scene loader reads from its worker.
struct BundleState {
    std::unordered_map<std::string, Opening> opening;  ///< By label.
    // Guards `sceneFiles` only. `opening` is used without a lock, so the reading function of a job
    // must stay away from it.
    std::mutex sceneMutex;
    std::vector<std::shared_ptr<const BundleFile>> sceneFiles;
};

BundleState& Bundles() {
    return ProcessState<BundleState>::Get();
}

// Offset 0 gives the bare path, and "a.bundle" at 512 gives "a.bundle@512", so one file at two
// offsets counts as two bundles. FindLoaded compares this with BundleFile::Label, so the two must
// have the same form.
std::string LabelOf(std::string_view path, std::uint64_t offset) {
    return offset ? std::string(path) + "@" + std::to_string(offset) : std::string(path);
}

AssetBundle* FindLoaded(const std::string& label) {
    for (const auto& [origin, bundle] : assets::Get().bundles)
        if (bundle && !bundle->IsUnloaded() && bundle->File()->Label() == label) return bundle.Raw();
    return nullptr;
}

bool HoldsScenes(const BundleFile& file) {
    for (const BundleEntry& entry : file.Entries())
        if (AssetDecoders::IsScene(entry.name)) return true;
    return false;
}

/// Whether an asset made by `decoder` may be of `asked`.
bool MayBe(const AssetDecoder& decoder, const TypeInfo* asked) {
    // A first sieve by the decoder's declared type, with no declared type counting as possible.
    // Both directions pass, because a decoder that declares a base type may still make the derived
    // type asked for; Pick decides later on the made object.
    if (!asked || !decoder.type) return true;
    const TypeInfo* made = decoder.type();
    return made->IsA(*asked) || asked->IsA(*made);
}

bool IsLoadedOrigin(std::uint32_t origin) {
    // Origins are handed out once each, so the first match settles the answer.
    for (const auto& [bundleOrigin, bundle] : assets::Get().bundles)
        if (bundleOrigin == origin) return bundle && !bundle->IsUnloaded();
    return false;
}

}  // namespace

void AssetBundleCreateRequest::Finish(Ref<AssetBundle> made, std::string failure) {
    // The result and `done` are set before NotifyCompleted, so whoever is told finds the request
    // finished.
    bundle = std::move(made);
    error = std::move(failure);
    done = true;
    NotifyCompleted();
}

void AssetBundleCreateRequest::Complete() {
    if (done) return;
    // The job is held weakly; once it is gone, lock() gives null and nothing happens.
    if (auto held = std::static_pointer_cast<assets::Job>(job.lock())) assets::Complete(held);
}

void AssetBundleRequest::Finish(std::vector<Ref<Object>> made, std::string failure) {
    assets = std::move(made);
    error = std::move(failure);
    done = true;
    NotifyCompleted();
}

void AssetBundleRequest::Complete() {
    if (done) return;
    // The cast needs `job` to be filled from assets::Start alone, as LoadAsync does.
    if (auto held = std::static_pointer_cast<assets::Job>(job.lock())) assets::Complete(held);
}

// ---- opening ----

Ref<AssetBundle> AssetBundle::LoadFromFile(std::string_view path, std::uint64_t offset) {
    const std::string label = LabelOf(path, offset);
    if (auto at = Bundles().opening.find(label); at != Bundles().opening.end()) {
        // Being opened: that open ends now and its bundle is the answer.
        assets::Complete(std::shared_ptr<assets::Job>(at->second.job));
        if (AssetBundle* opened = FindLoaded(label)) return Ref<AssetBundle>(opened);
    }
    // Also reached when the open that was waited for has failed. Nothing is loaded then, so the
    // file is opened again here and its error reaches this caller.
    if (FindLoaded(label)) throw BundleError(label + ": the bundle is already loaded");
    return AssetBundles::Register(BundleFile::Open(path, offset));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string_view path,
                                                                         std::uint64_t offset) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->label = LabelOf(path, offset);
    BundleState& state = Bundles();
    if (auto at = state.opening.find(request->label); at != state.opening.end()) {
        // The file is read once for all requests of the same label, and they get the same bundle
        // or the same error.
        at->second.requests.push_back(request);
        return request;
    }
    if (FindLoaded(request->label)) {
        // Reported through the request, where LoadFromFile throws.
        assets::Start(
            [] {},
            [request] { request->Finish(nullptr, request->label + ": the bundle is already loaded"); });
        return request;
    }
    struct Outcome {
        std::shared_ptr<const BundleFile> file;
        std::string failure;
    };
    // Shared by the two functions of the job: the first leaves a file or an error text in it, the
    // second reads them.
    auto outcome = std::make_shared<Outcome>();
    const std::string label = request->label;
    auto job = assets::Start(
        [outcome, file = std::string(path), offset] {
            try {
                outcome->file = BundleFile::Open(file, offset);
            } catch (const std::exception& error) {
                outcome->failure = error.what();
            }
        },
        [outcome, label] {
            BundleState& bundles = Bundles();
            auto at = bundles.opening.find(label);
            if (at == bundles.opening.end()) return;
            // The requests are taken out and the entry erased before any Finish. A completion
            // callback that opens the same label again then starts afresh instead of joining an
            // open that is over.
            std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests = std::move(at->second.requests);
            bundles.opening.erase(at);
            Ref<AssetBundle> bundle;
            std::string failure = outcome->failure;
            // Asked again, because the first check was made before the file was read.
            if (outcome->file && FindLoaded(label)) failure = label + ": the bundle is already loaded";
            if (failure.empty()) bundle = AssetBundles::Register(std::move(outcome->file));
            for (const auto& waiting : requests) waiting->Finish(bundle, failure);
        });
    request->job = job;
    state.opening[request->label] = Opening{job, {request}};
    return request;
}

Ref<AssetBundle> AssetBundles::Register(std::shared_ptr<const BundleFile> file) {
    Ref<AssetBundle> bundle(new AssetBundle);
    // Takes what follows the last "/" or "!": "packs/level.bundle" gives "level.bundle". With
    // neither, find_last_of gives npos, which plus 1 is 0, and the whole path is the name.
    std::string name = file->Path().substr(file->Path().find_last_of("/!") + 1);
    bundle->SetName(std::move(name));
    assets::State& state = assets::Get();
    // A new number for every registration, even of the same path, so a job started for an earlier
    // bundle can't mistake a later one for its own.
    const std::uint32_t origin = state.nextOrigin++;
    if (HoldsScenes(*file)) {
        BundleState& bundles = Bundles();
        std::lock_guard lock(bundles.sceneMutex);
        bundles.sceneFiles.push_back(file);
    }
    // Moved only now, since the name and the scene check above still read the file.
    bundle->file = std::move(file);
    bundle->storeKey = origin;
    state.bundles.emplace_back(origin, bundle);
    return bundle;
}

std::vector<Ref<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<Ref<AssetBundle>> loaded;
    for (const auto& [origin, bundle] : assets::Get().bundles)
        if (bundle && !bundle->IsUnloaded()) loaded.push_back(bundle);
    return loaded;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Walks a copy of the list, because Unload erases from the store's own.
    for (const Ref<AssetBundle>& bundle : GetAllLoadedAssetBundles()) bundle->Unload(unloadAllObjects);
}

// Does nothing after Unload, which clears `file`, or when Peek finds no store.
AssetBundle::~AssetBundle() {
    // Destroyed without Unload: its assets stay, as after Unload(false).
    if (file && ProcessState<assets::State>::Peek()) Unload(false);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // A second call ends here, as `file` is cleared below.
    if (!file) return;
    assets::State& state = assets::Get();
    std::erase_if(state.bundles, [this](const auto& entry) { return entry.first == storeKey; });
    if (BundleState* bundles = ProcessState<BundleState>::Peek()) {
        std::lock_guard lock(bundles->sceneMutex);
        // Compares pointers, so it has to come before file.reset(); afterwards there would be
        // nothing to match.
        std::erase(bundles->sceneFiles, file);
    }
    file.reset();
    assets::DropOrigin(storeKey, unloadAllLoadedObjects);
    // The destructor comes through here too, and an object already being destroyed must not be
    // handed to Destroy again.
    if (!IsDestroying()) Destroy(this);
}

// ---- contents ----

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    // An unloaded bundle gives an empty list, where LoadAsset throws.
    std::vector<std::string> names;
    if (file)
        for (const BundleEntry& entry : file->Entries())
            if (!AssetDecoders::IsScene(entry.name)) names.push_back(entry.name);
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> names;
    if (file)
        for (const BundleEntry& entry : file->Entries())
            if (AssetDecoders::IsScene(entry.name)) names.push_back(entry.name);
    return names;
}

bool AssetBundle::isStreamedSceneAssetBundle() const {
    return file && HoldsScenes(*file);
}

Ref<Object> AssetBundle::LoadAsset(std::string_view name, const TypeInfo* type) {
    if (!file) throw BundleError(Name() + ": the bundle has been unloaded");
    const BundleEntry* entry = file->Find(name);
    // A missing name, a scene and an unsuitable type all give null, before anything is read from
    // the entry.
    if (!entry || AssetDecoders::IsScene(entry->name) || !MayBe(AssetDecoders::For(entry->name), type))
        return nullptr;
    Ref<Object> asset = assets::LoadEntry(storeKey, *file, *entry);
    return type ? assets::Pick(asset, {}, *type) : asset;
}

std::vector<Ref<Object>> AssetBundle::LoadAllAssets(const TypeInfo* type) {
    std::vector<Ref<Object>> loaded;
    if (!file) throw BundleError(Name() + ": the bundle has been unloaded");
    // Scenes and entries of other types come back null and are left out. An exception from one
    // entry ends the whole call, while LoadAsync notes it and carries on.
    for (const BundleEntry& entry : file->Entries())
        if (Ref<Object> asset = LoadAsset(entry.name, type)) loaded.push_back(std::move(asset));
    return loaded;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, const TypeInfo* type) {
    std::vector<std::string> names{std::string(name)};
    return LoadAsync(std::move(names), type);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const TypeInfo* type) {
    std::vector<std::string> names;
    // Scene names may go in, as LoadAsync drops them. For an unloaded bundle the list stays empty
    // and LoadAsync reports the failure.
    if (file)
        for (const BundleEntry& entry : file->Entries()) names.push_back(entry.name);
    return LoadAsync(std::move(names), type);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAsync(std::vector<std::string> names,
                                                           const TypeInfo* type) {
    auto request = std::make_shared<AssetBundleRequest>();
    if (!file) {
        std::string failure = Name() + ": the bundle has been unloaded";
        request->job = assets::Start([] {}, [request, failure] { request->Finish({}, failure); });
        return request;
    }
    // What is to be read: the entries that exist, may be of the type and are not in the store yet.
    struct Item {
        BundleEntry entry;
        std::unique_ptr<PreparedAsset> prepared;
        std::string failure;
    };
    auto items = std::make_shared<std::vector<Item>>();
    for (const std::string& name : names) {
        const BundleEntry* entry = file->Find(name);
        // Skipped names leave no error: a request for a missing asset finishes with an empty list.
        if (!entry || AssetDecoders::IsScene(entry->name) || !MayBe(AssetDecoders::For(entry->name), type))
            continue;
        items->push_back(Item{*entry, nullptr, {}});
    }
    const std::uint32_t origin = storeKey;
    const std::string label = file->Label();
    // The job holds the file itself and not the bundle, so Unload can clear its own pointer while
    // entries are still being read.
    std::shared_ptr<const BundleFile> source = file;
    request->job = assets::Start(
        [items, source] {
            for (Item& item : *items) {
                // Caught for each item, so one broken entry doesn't stop the others.
                try {
                    item.prepared = assets::Prepare(*source, item.entry);
                } catch (const std::exception& error) {
                    item.failure = error.what();
                }
            }
        },
        [request, items, source, origin, label, type] {
            std::vector<Ref<Object>> made;
            std::string failure;
            // Without this check, assets would be put into the store under an origin that Unload
            // has already dropped.
            if (!IsLoadedOrigin(origin)) {
                request->Finish({}, label + ": the bundle was unloaded before its assets were read");
                return;
            }
            for (Item& item : *items) {
                // An asset already in the store is used as it is, even if preparing it again has
                // failed; its prepared data goes unused.
                Ref<Object> asset = assets::Find(origin, item.entry.name);
                try {
                    if (!asset && !item.failure.empty()) throw BundleError(item.failure);
                    if (!asset) asset = assets::Make(origin, item.entry.name, label, *item.prepared);
                } catch (const std::exception& error) {
                    // Only the first error is kept. If the second and third of three entries fail,
                    // the request gets one asset and the second entry's error.
                    if (failure.empty()) failure = error.what();
                    continue;
                }
                if (type) asset = assets::Pick(asset, {}, *type);
                if (asset) made.push_back(std::move(asset));
            }
            request->Finish(std::move(made), std::move(failure));
        });
    return request;
}

// ---- what the engine asks ----

void AssetBundles::Install() {
    assets::State& state = assets::Get();
    // Keeps a second call from adding the step and the waiter twice.
    if (state.installed) return;
    state.installed = true;
    // Under a fixed step the frame waits for work started before it, so that game time and loads keep
    // in step: an operation started in one frame is complete at the next.
    Engine::AddStep(FrameStep::Requests, [] { assets::FinishReady(Time::fixedFrameTime() > 0); });
    Engine::AddWaiter([](float seconds) { return assets::WaitForAny(seconds); });
}

Ref<Object> AssetBundles::Resolve(std::string_view path, const TypeInfo& type) {
    return assets::Resolve(0, path, type);
}

std::optional<std::string> AssetBundles::ReadScene(std::string_view name) {
    std::vector<std::shared_ptr<const BundleFile>> files;
    {
        BundleState& state = Bundles();
        std::lock_guard lock(state.sceneMutex);
        // Only the list is copied under the lock; searching and reading happen outside it, so they
        // don't hold up Register or Unload. The copied pointers keep the files alive even if their
        // bundles are unloaded meanwhile.
        files = state.sceneFiles;
    }
    // Only the wanted name is lowered, so the match relies on entry names being in lower case
    // already.
    const std::string wanted = assets::Lower(name);
    for (const auto& file : files) {
        for (const BundleEntry& entry : file->Entries()) {
            if (!AssetDecoders::IsScene(entry.name)) continue;
            const std::size_t slash = entry.name.find_last_of('/') + 1;
            // The name without its folders and its last six characters, which holds only while the
            // names IsScene accepts end in exactly that many. Either the full name or this stem
            // matches, and the bundle registered first wins.
            const std::string_view stem(entry.name.data() + slash, entry.name.size() - slash - 6);
            if (entry.name == wanted || stem == wanted) return file->Read(entry);
        }
    }
    return std::nullopt;
}

void AssetBundles::FinishAll() {
    // Passes true whatever the time step, where the frame step does so only under a fixed one.
    assets::FinishReady(true);
}

}  // namespace kiln
