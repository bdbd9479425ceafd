/*
 * Keeps the assets loaded from bundles, finds them again by origin and name, and runs the jobs
 * that load them. LoadEntry returns a stored asset or goes through Prepare (read and decode) and
 * Make (build objects and store them); Make may come back to LoadEntry through Resolve when an
 * asset refers to others. Stored assets leave through DropOrigin, when a bundle goes, or through
 * Sweep, when nobody else holds them. Start puts work on the pool, and its finish step runs later
 * from Complete or FinishReady. The State behind Get has no lock: workers only set a job's ready
 * flag, under the mutex in Signal.
 */
#include "kiln/assets/asset_store.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/worker_pool.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"

namespace kiln::assets {
namespace {

/// Wakes the main thread when a worker has finished a job.
struct Signal {
    std::mutex mutex;
    std::condition_variable done;
};

Signal& Wake() {
    return ProcessState<Signal>::Get();
}

// The colon keeps origin and name apart: origin 1 with "2x" gives "1:2x", while origin 12 with "x"
// gives "12:x".
std::string Key(std::uint32_t origin, std::string_view name) {
    std::string key = std::to_string(origin);
    key += ':';
    key += name;
    return key;
}

/// The context of one asset being made: it resolves references for it and keeps its parts.
class MakeContext : public AssetContext {
public:
    MakeContext(std::uint32_t origin, const std::string& name) : origin(origin), entry(name) {}
    const std::string& Name() const override { return entry; }
    Ref<Object> Resolve(std::string_view path, const TypeInfo& type) override {
        return assets::Resolve(origin, path, type);
    }
    void Keep(Ref<Object> made) override {
        if (made) parts.push_back(std::move(made));
    }

    std::uint32_t origin;
    // A reference to the caller's string, so the context must not outlive the name given to Make.
    const std::string& entry;
    std::vector<Ref<Object>> parts;
};

/// While an asset is made, scene references and nested templates are found from its own origin
/// first; the resolver and reader in place before are the fallback.
class ScopedSceneLookups {
public:
    // The lookups in place are saved before the new ones are set, and each lambda keeps its own
    // copy as fallback. When making one asset leads to another, the scopes nest: the inner origin
    // is searched first, then the outer one's lookup runs, and each destructor puts back what it
    // found.
    explicit ScopedSceneLookups(std::uint32_t origin)
        : resolver(Scenes::GetAssetResolver()), reader(Scenes::GetTemplateReader()) {
        Scenes::SetAssetResolver([origin, fallback = resolver](std::string_view path, const TypeInfo& type) {
            if (Ref<Object> found = assets::Resolve(origin, path, type)) return found;
            return fallback ? fallback(path, type) : Ref<Object>();
        });
        Scenes::SetTemplateReader(
            [origin, fallback = reader](std::string_view path) -> std::optional<std::string> {
                // "UI/Main" becomes "assets/resources/ui/main.template".
                const std::string entry = "assets/resources/" + Lower(path) + ".template";
                // Called twice: with true it looks only at the bundle of this origin, with false
                // only at the others, in list order.
                const auto read = [&](bool own) -> std::optional<std::string> {
                    for (const auto& [bundleOrigin, bundle] : Get().bundles)
                        if (bundle && !bundle->IsUnloaded() && (bundleOrigin == origin) == own &&
                            bundle->File()->Find(entry))
                            return bundle->File()->Read(entry);
                    return std::nullopt;
                };
                if (auto text = read(true)) return text;
                if (auto text = read(false)) return text;
                return fallback ? fallback(path) : std::nullopt;
            });
    }
    ~ScopedSceneLookups() {
        Scenes::SetAssetResolver(resolver);
        Scenes::SetTemplateReader(reader);
    }
    ScopedSceneLookups(const ScopedSceneLookups&) = delete;
    ScopedSceneLookups& operator=(const ScopedSceneLookups&) = delete;

private:
    Scenes::AssetResolver resolver;
    Scenes::Reader reader;
};

}  // namespace

State& Get() {
    return ProcessState<State>::Get();
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only named assets can be found here; parts are stored without a name and are reached through
// Pick. An object that is being destroyed counts as gone.
Ref<Object> Find(std::uint32_t origin, std::string_view name) {
    State& state = Get();
    auto named = state.named.find(Key(origin, name));
    if (named == state.named.end()) return nullptr;
    auto stored = state.assets.find(named->second);
    if (stored != state.assets.end() && stored->second.object && !stored->second.object->IsDestroying())
        return stored->second.object;
    // Destroyed by someone else: forget it, so that the next load makes it again.
    if (stored != state.assets.end()) state.assets.erase(stored);
    state.named.erase(named);
    return nullptr;
}

void Add(std::uint32_t origin, std::string name, Ref<Object> asset, std::uint32_t ownHolders) {
    State& state = Get();
    // The id is read before the asset is moved into the store, and the key is built before the
    // name is moved.
    const std::int32_t id = asset->GetInstanceID();
    if (!name.empty()) state.named[Key(origin, name)] = id;
    state.assets[id] = StoredAsset{std::move(asset), origin, std::move(name), ownHolders};
}

// With destroy, the origin's assets leave the store and are then destroyed. Without it they stay
// stored under kOrphanOrigin, so that Sweep can still free them once unused, but they lose their
// names and Find no longer returns them.
void DropOrigin(std::uint32_t origin, bool destroy) {
    State& state = Get();
    std::vector<Ref<Object>> doomed;
    for (auto& [id, stored] : state.assets) {
        if (stored.origin != origin) continue;
        if (!stored.name.empty()) state.named.erase(Key(origin, stored.name));
        if (destroy) {
            doomed.push_back(stored.object);
        } else {
            stored.origin = kOrphanOrigin;
            stored.name.clear();
        }
    }
    if (destroy) {
        // The entries go before any object is destroyed, so code that runs during destruction no
        // longer finds them in the store. The Refs in doomed keep the objects alive until then.
        std::erase_if(state.assets, [origin](const auto& entry) { return entry.second.origin == origin; });
        for (const Ref<Object>& object : doomed)
            if (object && !object->IsDestroying()) DestroyImmediate(object);
    }
}

// Destroys the assets that have no holders beyond their ownHolders and returns how many. It
// repeats until a pass destroys nothing: if a material is the last user of a texture, the first
// pass takes the material (holders 1, own 1) but not the texture (holders 2); the second pass
// takes the texture, now at 1; the third finds nothing, and the result is 2.
int Sweep() {
    State& state = Get();
    int destroyed = 0;
    for (bool again = true; again;) {
        again = false;
        std::vector<Ref<Object>> doomed;
        for (auto at = state.assets.begin(); at != state.assets.end();) {
            StoredAsset& stored = at->second;
            if (!stored.object || stored.object->IsDestroying()) {
                if (!stored.name.empty()) state.named.erase(Key(stored.origin, stored.name));
                at = state.assets.erase(at);
                continue;
            }
            // ownHolders counts the store's own Ref, plus a template's Refs to itself, so a count
            // at or below it means no outside user.
            if (stored.object->Holders() <= stored.ownHolders) {
                if (!stored.name.empty()) state.named.erase(Key(stored.origin, stored.name));
                // Collected first and destroyed after the scan, because destroying an object can
                // reach back into the map being walked.
                doomed.push_back(std::move(stored.object));
                at = state.assets.erase(at);
                continue;
            }
            ++at;
        }
        // Destroying drops the Refs that the doomed assets hold, which may free more of them.
        for (Ref<Object>& object : doomed) {
            if (object && !object->IsDestroying()) {
                DestroyImmediate(object);
                ++destroyed;
                again = true;
            }
        }
    }
    return destroyed;
}

std::unique_ptr<PreparedAsset> Prepare(const BundleFile& file, const BundleEntry& entry) {
    // Outside the try block, so an error from reading reaches the caller unchanged; only decoding
    // errors are wrapped with the bundle's label and the entry's name.
    std::string bytes = file.Read(entry);
    try {
        return AssetDecoders::For(entry.name).prepare(std::move(bytes), entry.name);
    } catch (const BundleError&) {
        throw;
    } catch (const std::exception& error) {
        throw BundleError(file.Label() + ": the entry " + entry.name + " cannot be decoded: " + error.what());
    }
}

// For bytes that do not come from a bundle entry: errors from the decoder pass through as they
// are.
std::unique_ptr<PreparedAsset> Prepare(std::string bytes, const std::string& name) {
    return AssetDecoders::For(name).prepare(std::move(bytes), name);
}

// Builds the objects of one prepared asset and stores them. The asset enters the store only at the
// end, so until then Find cannot return it, and the building set is what stops circular
// references.
Ref<Object> Make(std::uint32_t origin, const std::string& name, const std::string& label,
                 PreparedAsset& prepared) {
    State& state = Get();
    const std::string key = Key(origin, name);
    // If A refers to B and B back to A, the second Make of A finds its key already here and
    // throws. That throw is outside the try block, so it leaves the key for the outer Make of A to
    // erase.
    if (!state.building.insert(key).second)
        throw BundleError(label + ": the entry " + name + " refers to itself through its references");
    MakeContext context(origin, name);
    Ref<Object> asset;
    try {
        // Lives only inside the try block, so the earlier lookups are back in place before the
        // catch block or the code below runs.
        ScopedSceneLookups lookups(origin);
        asset = prepared.Make(context);
    } catch (const std::exception& error) {
        // Without this, a later attempt at the same entry would be reported as referring to
        // itself.
        state.building.erase(key);
        for (const Ref<Object>& part : context.parts)
            if (part && !part->IsDestroying()) DestroyImmediate(part);
        // A BundleError from a nested load already names its own entry, so it is passed on without
        // another layer of text.
        if (dynamic_cast<const BundleError*>(&error)) throw;
        throw BundleError(label + ": the entry " + name + " cannot be decoded: " + error.what());
    }
    state.building.erase(key);
    if (!asset) throw BundleError(label + ": the entry " + name + " gives no asset");
    if (asset->Name().empty()) {
        // Named as the file, without its folders and extension.
        std::string plain = name.substr(name.find_last_of('/') + 1);
        asset->SetName(plain.substr(0, plain.find_last_of('.')));
    }
    std::vector<std::int32_t> parts;
    for (Ref<Object>& part : context.parts) {
        // The asset may also have been kept as a part; it is stored once, under its name, further
        // down.
        if (!part || part == asset) continue;
        parts.push_back(part->GetInstanceID());
        Add(origin, "", std::move(part));
    }
    // A template's components may refer to the template itself; those Refs are no users. Only this
    // function's own Ref is held besides them now, and the store's takes its place.
    const std::uint32_t own = dynamic_cast<Sceno*>(asset.Raw()) ? asset->Holders() : 1;
    Add(origin, name, asset, own);
    // Must follow Add, which replaces the whole stored record and would drop the list of parts.
    state.assets[asset->GetInstanceID()].parts = std::move(parts);
    return asset;
}

Ref<Object> LoadEntry(std::uint32_t origin, const BundleFile& file, const BundleEntry& entry) {
    if (Ref<Object> found = Find(origin, entry.name)) return found;
    std::unique_ptr<PreparedAsset> prepared = Prepare(file, entry);
    return Make(origin, entry.name, file.Label(), *prepared);
}

// Gives the asset itself if it fits the type and the part name, otherwise the first of its parts
// that does, in the order they were kept. An empty part name fits any object. Parts are looked up
// by id, so one that has since left the store is skipped.
Ref<Object> Pick(const Ref<Object>& asset, std::string_view part, const TypeInfo& type) {
    if (!asset) return nullptr;
    const auto fits = [&](const Object* object) {
        return object && !object->IsDestroying() && type.IsInstance(object) &&
               (part.empty() || object->Name() == part);
    };
    if (fits(asset.Raw())) return asset;
    State& state = Get();
    const auto stored = state.assets.find(asset->GetInstanceID());
    if (stored == state.assets.end()) return nullptr;
    for (std::int32_t id : stored->second.parts)
        if (auto made = state.assets.find(id); made != state.assets.end() && fits(made->second.object.Raw()))
            return made->second.object;
    return nullptr;
}

// Finds what a reference names, loading it if needed. An entry that exists but holds no object of
// the type counts as not found, and the search goes on to the next place; an entry that fails to
// load throws and ends the search.
Ref<Object> Resolve(std::uint32_t origin, std::string_view reference, const TypeInfo& type) {
    if (reference.starts_with("builtin/")) return RenderAssets::Resolve(reference, type);
    // "models/hero.glb#Body": the object named Body among those made from the file.
    const std::size_t hash = reference.find('#');
    const std::string_view path = reference.substr(0, hash);
    const std::string_view part =
        hash == std::string_view::npos ? std::string_view() : reference.substr(hash + 1);
    // "resources/UI/Icon.png" becomes "assets/resources/ui/icon.png"; the part after "#" keeps its
    // case.
    std::string entry = Lower(path);
    if (!entry.starts_with("assets/")) entry = "assets/" + entry;
    State& state = Get();
    const auto fromBundle = [&](std::uint32_t bundleOrigin, const AssetBundle& bundle) -> Ref<Object> {
        const BundleEntry* found = bundle.File()->Find(entry);
        if (!found || AssetDecoders::IsScene(entry)) return nullptr;
        return Pick(LoadEntry(bundleOrigin, *bundle.File(), *found), part, type);
    };
    // Its own bundle first, then the others in order of loading.
    for (const auto& [bundleOrigin, bundle] : state.bundles)
        if (bundleOrigin == origin && bundle && !bundle->IsUnloaded())
            if (Ref<Object> asset = fromBundle(bundleOrigin, *bundle)) return asset;
    for (std::size_t i = 0; i < state.bundles.size(); ++i) {
        // By index and copied: making the asset resolves its own references, which walk this list too.
        const auto [bundleOrigin, bundle] = state.bundles[i];
        if (bundleOrigin != origin && bundle && !bundle->IsUnloaded())
            if (Ref<Object> asset = fromBundle(bundleOrigin, *bundle)) return asset;
    }
    // Then the package: its resources folder, and the drawing assets beside it.
    const std::string inPackage = entry.substr(7);
    if (inPackage.starts_with("resources/")) return LoadResourceFile(inPackage, type, part);
    try {
        io::CurrentPackage();
    } catch (const std::logic_error&) {
        return nullptr;  // No package.
    }
    for (std::string_view drawing : {".png", ".jpg", ".jpeg", ".shader", ".mat"})
        if (inPackage.ends_with(drawing)) return RenderAssets::Resolve(inPackage, type);
    return nullptr;
}

// Queues work for a worker and finish for the main thread. The job counts as ready only once work
// has returned, so work has to deal with its own errors and leave the outcome where finish can
// read it.
std::shared_ptr<Job> Start(std::function<void()> work, std::function<void()> finish) {
    auto job = std::make_shared<Job>();
    job->finish = std::move(finish);
    // Listed before the pool gets it, so the job can be waited for from the moment it may run.
    Get().jobs.push_back(job);
    // Made before the pool, so that it outlives the workers when the process states are dropped.
    Wake();
    WorkerPool::Run([job, work = std::move(work)]() mutable {
        work();
        // What the work holds (an open bundle file) goes before the main thread hears of the end.
        work = nullptr;
        Signal& signal = Wake();
        {
            std::lock_guard lock(signal.mutex);
            // Set under the mutex: otherwise it could change between a waiter's check and its
            // sleep, and the wake-up would be missed.
            job->ready.store(true, std::memory_order_release);
        }
        signal.done.notify_all();
    });
    return job;
}

namespace {

void Run(const std::shared_ptr<Job>& job) {
    // Taken out of the job before the call, so the step cannot run twice, and what it holds is
    // released when this function returns even if someone still keeps the job.
    std::function<void()> finish = std::move(job->finish);
    job->finish = nullptr;
    if (finish) finish();
}

void WaitFor(const std::shared_ptr<Job>& job) {
    Signal& signal = Wake();
    std::unique_lock lock(signal.mutex);
    // Returns at once when the job is already ready, so a wake-up sent before the wait began is
    // not needed.
    signal.done.wait(lock, [&] { return job->ready.load(std::memory_order_acquire); });
}

}  // namespace

void Complete(const std::shared_ptr<Job>& job) {
    State& state = Get();
    auto at = std::find(state.jobs.begin(), state.jobs.end(), job);
    if (at == state.jobs.end()) return;  // Finished already.
    WaitFor(job);
    // Removed before its finish step runs, so that a Complete or FinishReady called from within
    // that step does not pick it up again.
    state.jobs.erase(at);
    Run(job);
}

// Finishes jobs in the order they were started. Without wait, those not yet ready stay in the list
// for a later call; with wait, each one is waited for in turn.
void FinishReady(bool wait) {
    State& state = Get();
    if (state.jobs.empty()) return;
    // The jobs started so far; what their endings start waits for the next frame.
    std::vector<std::shared_ptr<Job>> due = state.jobs;
    for (const std::shared_ptr<Job>& job : due) {
        if (wait) WaitFor(job);
        if (!job->ready.load(std::memory_order_acquire)) continue;
        auto at = std::find(state.jobs.begin(), state.jobs.end(), job);
        if (at == state.jobs.end()) continue;  // Completed by an earlier ending.
        state.jobs.erase(at);
        Run(job);
    }
}

// Sleeps until some job is ready or the time is up. The result tells whether there were jobs in
// flight, not whether one is ready: it is true after a timeout as well. Negative seconds count as
// zero.
bool WaitForAny(float seconds) {
    State& state = Get();
    if (state.jobs.empty()) return false;
    Signal& signal = Wake();
    std::unique_lock lock(signal.mutex);
    signal.done.wait_for(lock, std::chrono::duration<float>(std::max(0.0f, seconds)), [&state] {
        for (const auto& job : state.jobs)
            if (job->ready.load(std::memory_order_acquire)) return true;
        return false;
    });
    return true;
}

// Made on first use, and again if the old one has been destroyed. It is set inactive before a
// template is put under it, and DontDestroyOnLoad keeps it through scene changes.
Sceno& TemplateHolder() {
    State& state = Get();
    if (!state.templateHolder || state.templateHolder->IsDestroying()) {
        Ref<Sceno> holder = New<Sceno>("Loaded templates");
        holder->SetActive(false);
        Scenes::DontDestroyOnLoad(*holder);
        state.templateHolder = holder;
    }
    return *state.templateHolder;
}

}  // namespace kiln::assets
