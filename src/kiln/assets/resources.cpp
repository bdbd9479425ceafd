/*
 * Turns a path without extension, in any letter case, into an asset made from a file of the
 * package's resources folder. An index of the folder, kept in a process state, gives the candidate
 * files; the asked type narrows them by their decoder, and the asset store is searched before a
 * file is read, so one already loaded is shared. Both kinds of load find, read, prepare and make,
 * but the asynchronous one splits this into a callback that reads and prepares and a second that
 * makes the object. Unloading and counting work on the asset store itself.
 */
#include "kiln/assets/resources.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/asset_store.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"

namespace kiln {
namespace {

/// The files of assets/resources/, found once per package: by path without extension, and by whole
/// path, both in lower case.
struct ResourceIndex {
    // Path of the package the index was made from, empty for none; Index() compares it to notice a
    // change of package.
    std::string package;
    // Keys lack the leading "resources/" and the extension, so icons.png and icons.json share one.
    // The values keep the spelling that List gave, which is what Read is asked for.
    std::unordered_map<std::string, std::vector<std::string>> byStem;
    std::unordered_map<std::string, std::string> byPath;
};

void Walk(const io::Package& package, const std::string& folder, ResourceIndex& index, int depth) {
    if (depth > 64) return;  // A folder tree this deep is no game's; a link loop must not hang us.
    for (const std::string& name : package.List(folder)) {
        const std::string path = folder + "/" + name;
        if (package.Exists(path)) {
            const std::string lower = assets::Lower(path);
            index.byPath[lower] = path;
            const std::size_t slash = lower.find_last_of('/');
            const std::size_t dot = lower.find_last_of('.');
            // The stem starts after "resources/", which is 10 characters long:
            // "resources/ui/icons.png" has its last dot at 18, so 8 characters from 10 on give
            // "ui/icons". A dot before the last slash belongs to a folder, as in
            // "resources/v1.2/readme", and the name is then kept whole.
            const std::string stem =
                lower.substr(10, (dot == std::string::npos || dot < slash ? lower.size() : dot) - 10);
            index.byStem[stem].push_back(path);
        } else {
            // A listed name that Exists does not confirm as a file is taken for a folder.
            Walk(package, path, index, depth + 1);
        }
    }
}

const io::Package* CurrentPackage() {
    try {
        return &io::CurrentPackage();
    } catch (const std::logic_error&) {
        return nullptr;  // No package: the folder is empty.
    }
}

/// The index of the current package, made on first use.
const ResourceIndex& Index() {
    ResourceIndex& index = ProcessState<ResourceIndex>::Get();
    const io::Package* package = CurrentPackage();
    const std::string path = package ? package->Path().string() : std::string();
    // An index without files is built again at the next call while there is a package; one with
    // files stays as it is until the package path changes.
    if (index.package != path || (package && index.byPath.empty())) {
        index = ResourceIndex{path, {}, {}};
        if (package) Walk(*package, "resources", index, 0);
        // Sorted so that the file a load takes first does not depend on the order in which List
        // returns names.
        for (auto& [stem, paths] : index.byStem) std::sort(paths.begin(), paths.end());
    }
    return index;
}

// Judges by the decoder alone, before the file is read. Inheritance counts in both directions, as
// the decoder's type may derive from the asked one or be a base of it. If either type is unknown
// the file passes, and Pick decides once the asset exists.
bool MayBe(const std::string& path, const TypeInfo* type) {
    const AssetDecoder& decoder = AssetDecoders::For(path);
    if (!type || !decoder.type) return true;
    return decoder.type()->IsA(*type) || type->IsA(*decoder.type());
}

/// Reads, prepares and makes one file of the folder. Errors name it.
Ref<Object> LoadFile(const std::string& path) {
    if (Ref<Object> found = assets::Find(assets::kResourcesOrigin, path)) return found;
    std::optional<std::string> bytes = io::CurrentPackage().Read(path);
    if (!bytes) throw std::runtime_error("assets/" + path + ": the file cannot be read");
    std::unique_ptr<PreparedAsset> prepared = assets::Prepare(std::move(*bytes), "assets/" + path);
    return assets::Make(assets::kResourcesOrigin, path, "assets/" + path, *prepared);
}

/// The files a load may take, in order.
std::vector<std::string> Candidates(std::string_view path, const TypeInfo* type) {
    std::vector<std::string> fitting;
    // Brings the request to the form of the byStem keys: "/ui/Icons" becomes "ui/icons".
    std::string key = assets::Lower(path);
    while (key.starts_with('/')) key.erase(0, 1);
    const ResourceIndex& index = Index();
    // Scene files are left out even when no type is asked for.
    if (auto found = index.byStem.find(key); found != index.byStem.end())
        for (const std::string& file : found->second)
            if (MayBe(file, type) && !AssetDecoders::IsScene(file)) fitting.push_back(file);
    return fitting;
}

}  // namespace

namespace assets {

// Takes the path with folder and extension, as in "resources/ui/icons.png", and lets the errors of
// LoadFile pass to the caller, where Load logs them.
Ref<Object> LoadResourceFile(std::string_view path, const TypeInfo& type, std::string_view part) {
    const ResourceIndex& index = Index();
    auto found = index.byPath.find(Lower(path));
    if (found == index.byPath.end() || !MayBe(found->second, &type)) return nullptr;
    return Pick(LoadFile(found->second), part, type);
}

}  // namespace assets

void ResourceRequest::Finish(Ref<Object> made) {
    // The result is set before `done` and the notification, so whoever is told of the completion
    // can already read it.
    result = std::move(made);
    done = true;
    NotifyCompleted();
}

Ref<Object> Resources::Load(std::string_view path, const TypeInfo* type) {
    // A file without an object of the asked type passes the turn to the next candidate, but one
    // that throws ends the search with null.
    for (const std::string& file : Candidates(path, type)) {
        try {
            Ref<Object> asset = LoadFile(file);
            if (!type) return asset;
            if (Ref<Object> picked = assets::Pick(asset, {}, *type)) return picked;
        } catch (const std::exception& error) {
            debug::Error(error.what());
            return nullptr;
        }
    }
    return nullptr;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, const TypeInfo* type) {
    auto request = std::make_shared<ResourceRequest>();
    std::vector<std::string> files = Candidates(path, type);
    if (files.empty()) {
        // Completion goes through assets::Start even with nothing to load, as it does in the other
        // branches. The callback's copy of the request keeps it alive if the caller drops it.
        assets::Start([] {}, [request] { request->Finish(nullptr); });
        return request;
    }
    const std::string file = files.front();
    if (Ref<Object> found = assets::Find(assets::kResourcesOrigin, file)) {
        assets::Start([] {}, [request, found,
                              type] { request->Finish(type ? assets::Pick(found, {}, *type) : found); });
        return request;
    }
    struct Outcome {
        std::unique_ptr<PreparedAsset> prepared;
        std::string failure;
    };
    // Shared by both callbacks: the first leaves either the prepared asset or the error text here,
    // the second turns it into an object or a log entry.
    auto outcome = std::make_shared<Outcome>();
    assets::Start(
        [outcome, file] {
            try {
                std::optional<std::string> bytes = io::CurrentPackage().Read(file);
                if (!bytes) throw std::runtime_error("assets/" + file + ": the file cannot be read");
                outcome->prepared = assets::Prepare(std::move(*bytes), "assets/" + file);
            } catch (const std::exception& error) {
                outcome->failure = error.what();
            }
        },
        [request, outcome, file, type] {
            // Looked up again, as another load may have made the same file in the meantime. Its
            // object is then used, and this load's own outcome, even a failure, no longer matters.
            Ref<Object> asset = assets::Find(assets::kResourcesOrigin, file);
            try {
                if (!asset && !outcome->failure.empty()) throw std::runtime_error(outcome->failure);
                if (!asset)
                    asset =
                        assets::Make(assets::kResourcesOrigin, file, "assets/" + file, *outcome->prepared);
            } catch (const std::exception& error) {
                debug::Error(error.what());
                asset = nullptr;
            }
            request->Finish(type ? assets::Pick(asset, {}, *type) : asset);
        });
    return request;
}

void Resources::UnloadAsset(Object* asset) {
    assets::State& state = assets::Get();
    // A null asset ends up at the same refusal as an object the store does not know.
    auto found = asset ? state.assets.find(asset->GetInstanceID()) : state.assets.end();
    if (found == state.assets.end())
        throw std::invalid_argument(
            "only assets loaded from bundles or the resources folder can be unloaded");
    if (dynamic_cast<Sceno*>(asset))
        throw std::invalid_argument("a template is unloaded with its bundle, not on its own");
    // Holds the object while its entries go: erasing the store's Ref could otherwise free it, and
    // its id is still needed for the names below.
    Ref<Object> held = std::move(found->second.object);
    state.assets.erase(found);
    std::erase_if(state.named,
                  [id = asset->GetInstanceID()](const auto& entry) { return entry.second == id; });
    DestroyImmediate(held);
}

AsyncOperationRef Resources::UnloadUnusedAssets() {
    class Sweep : public AsyncOperation {
    public:
        bool IsDone() const override { return done; }
        void Finish() {
            done = true;
            NotifyCompleted();
        }
        bool done = false;
    };
    auto operation = std::make_shared<Sweep>();
    assets::Start([] {},
                  [operation] {
                      assets::Sweep();
                      operation->Finish();
                  });
    return operation;
}

std::size_t Resources::LoadedAssetCount() {
    std::size_t count = 0;
    for (const auto& [id, stored] : assets::Get().assets)
        if (stored.object && !stored.object->IsDestroying()) ++count;
    return count;
}

}  // namespace kiln
