#pragma once
// Inside the asset system: the store that holds every asset loaded from bundles or from the resources
// folder (one Ref each, so that Holders() above that count means a user elsewhere), the jobs in flight
// on the worker pool, and the building of one asset from its bytes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/core/object.h"

namespace kiln {

class AssetBundle;
class Sceno;

namespace assets {

/// Where an asset came from: the resources folder, a loaded bundle, or a bundle unloaded without its
/// objects (whose assets wait for the sweep).
constexpr std::uint32_t kResourcesOrigin = 1;
constexpr std::uint32_t kOrphanOrigin = 2;
constexpr std::uint32_t kFirstBundleOrigin = 3;

struct StoredAsset {
    Ref<Object> object;
    std::uint32_t origin = 0;
    std::string name;              ///< Empty for objects made along with another.
    std::uint32_t ownHolders = 1;  ///< Refs that the asset holds to itself through its own parts.
    /// Instance ids of the objects made along with it, in the order made (a model's meshes and clips).
    std::vector<std::int32_t> parts;
};

/// A piece of work on the pool whose end is taken up on the main thread.
struct Job {
    std::atomic<bool> ready{false};
    /// Main thread, once ready: makes the objects and completes the operation.
    std::function<void()> finish;
};

struct State {
    std::unordered_map<std::int32_t, StoredAsset> assets;  ///< By instance id.
    std::unordered_map<std::string, std::int32_t> named;   ///< Origin and name → instance id.
    std::uint32_t nextOrigin = kFirstBundleOrigin;
    /// Loaded bundles in order of loading, by origin.
    std::vector<std::pair<std::uint32_t, Ref<AssetBundle>>> bundles;
    /// Jobs in flight, in order of starting.
    std::vector<std::shared_ptr<Job>> jobs;
    /// Entries being built now (origin and name), so that a reference cycle ends.
    std::unordered_set<std::string> building;
    /// The inactive root under which loaded templates wait to be copied.
    Ref<Sceno> templateHolder;
    bool installed = false;
};

State& Get();

/// The asset stored under that origin and name, or null.
Ref<Object> Find(std::uint32_t origin, std::string_view name);
/// Stores an asset under an origin and name (empty for a part made along with another); `ownHolders`
/// counts the store's Ref and those the asset holds to itself.
void Add(std::uint32_t origin, std::string name, Ref<Object> asset, std::uint32_t ownHolders = 1);
/// Every stored object of an origin: destroyed now, or handed over to the sweep.
void DropOrigin(std::uint32_t origin, bool destroy);
/// Destroys stored assets without outside holders until none is left; returns how many went.
int Sweep();

/// Reads and prepares an entry of a bundle (any thread). Errors name the bundle file and the entry.
std::unique_ptr<PreparedAsset> Prepare(const BundleFile& file, const BundleEntry& entry);
/// Prepares bytes of the resources folder (any thread).
std::unique_ptr<PreparedAsset> Prepare(std::string bytes, const std::string& name);
/// Makes a prepared asset of `origin` and stores it; errors name `label` (main thread).
Ref<Object> Make(std::uint32_t origin, const std::string& name, const std::string& label,
                 PreparedAsset& prepared);
/// Loads one entry of a loaded bundle now, or gives the stored asset (main thread).
Ref<Object> LoadEntry(std::uint32_t origin, const BundleFile& file, const BundleEntry& entry);

/// `asset` when it is a `type` and no part is named; otherwise the first of the asset and the objects
/// made along with it that is a `type` and, when `part` is given, has that name. Null for none.
Ref<Object> Pick(const Ref<Object>& asset, std::string_view part, const TypeInfo& type);

/// Resolves a reference made by an asset of `origin`: its own bundle, then the loaded bundles, then
/// the resources folder for its own assets, then the built-in drawing assets.
Ref<Object> Resolve(std::uint32_t origin, std::string_view path, const TypeInfo& type);

/// The file of the resources folder at `path` (below assets/, any case), loaded now or taken from the
/// store, or its object of `type` named `part` (see Pick); null when there is none. Errors name the file.
Ref<Object> LoadResourceFile(std::string_view path, const TypeInfo& type, std::string_view part = {});

/// Hands work to the pool; `finish` runs on the main thread once `work` has run.
std::shared_ptr<Job> Start(std::function<void()> work, std::function<void()> finish);
/// Waits for a job and finishes it now, if it has not been (main thread).
void Complete(const std::shared_ptr<Job>& job);
/// Finishes the jobs that are ready; with `wait`, first waits for all jobs started so far.
void FinishReady(bool wait);
/// Waits up to `seconds` for a job to be ready; whether any job is still to be finished.
bool WaitForAny(float seconds);

/// The holder of loaded templates, made when missing.
Sceno& TemplateHolder();

/// Lower case, as entry names are stored.
std::string Lower(std::string_view text);

}  // namespace assets
}  // namespace kiln
