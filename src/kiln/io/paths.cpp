#include "kiln/io/paths.h"

#include <map>
#include <memory>
#include <mutex>

#include "kiln/core/application.h"
#include "kiln/core/process_state.h"

namespace kiln::io {
namespace {

// The mutex guards every other field. The keys of `others` are absolute, normalised paths, so
// "/a/./b.zip" and "/a/b.zip" share one entry.
struct Places {
    std::mutex mutex;
    std::unique_ptr<Package> current;
    std::string dataPath;
    std::string persistent;
    std::string temporaryCache;
    std::map<std::string, std::unique_ptr<Package>> others;  ///< Packages named by addresses, by path.
};

Places& State() {
    return ProcessState<Places>::Get();
}

// Empty text stands for "not set". Returning by value matters: the getters build their result
// while they still hold the lock.
std::string Set(const std::string& value, const char* what) {
    if (value.empty()) throw std::logic_error(std::string("no ") + what + " has been set");
    return value;
}

// Works on the text alone, so links are not resolved; a trailing "/" survives.
std::string Text(const std::filesystem::path& path) {
    return path.lexically_normal().generic_string();
}

}  // namespace

void SetPackage(const std::filesystem::path& path) {
    // Opened before anything is stored, so a failure leaves the earlier package and its path in
    // place.
    auto package = Package::Open(path);
    const std::string dataPath = Text(std::filesystem::absolute(path));
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.current = std::move(package);
        state.dataPath = dataPath;
    }
    // Outside the lock: the application's state may be made now, under the lock of all process
    // states, which a state's constructor may hold while it asks for these paths.
    Application::SetStreamingAssetsPath("jar:file://" + dataPath + "!/assets");
}

// The lock covers only the lookup. The reference stays valid until the next SetPackage, which
// destroys the package it replaces.
const Package& CurrentPackage() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.current) throw std::logic_error("no app package has been set");
    return *state.current;
}

void SetDataFolder(const std::filesystem::path& folder) {
    std::filesystem::path absolute = std::filesystem::absolute(folder);
    // The folders are made before the paths are recorded, so a failure here changes no stored
    // state.
    std::filesystem::create_directories(absolute);
    std::filesystem::create_directories(absolute / "cache");
    // Normalising keeps a trailing "/", which has to go before "/cache" is appended: "/data/app/"
    // becomes "/data/app" and the cache "/data/app/cache".
    std::string persistent = Text(absolute);
    while (persistent.size() > 1 && persistent.ends_with('/')) persistent.pop_back();
    const std::string temporaryCache = persistent + "/cache";
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.persistent = persistent;
        state.temporaryCache = temporaryCache;
    }
    // The engine's own view of the folders, for code that asks the application; outside the lock, as
    // in SetPackage.
    Application::SetPersistentDataPath(persistent);
    Application::SetTemporaryCachePath(temporaryCache);
}

std::string DataPath() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return Set(state.dataPath, "app package");
}

std::string StreamingAssetsPath() {
    // DataPath takes the mutex itself; it is not recursive, so it must not be held here.
    return "jar:file://" + DataPath() + "!/assets";
}

std::string PersistentDataPath() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return Set(state.persistent, "data folder");
}

std::string TemporaryCachePath() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return Set(state.temporaryCache, "data folder");
}

namespace {

struct Address {
    std::string package;
    std::string path;  ///< Below assets/.
};

constexpr std::string_view kScheme = "jar:file://";

std::optional<Address> Split(std::string_view address) {
    if (!address.starts_with(kScheme)) return std::nullopt;
    address.remove_prefix(kScheme.size());
    size_t bang = address.find('!');
    if (bang == std::string_view::npos || bang == 0) return std::nullopt;
    std::string_view inner = address.substr(bang + 1);
    if (inner.starts_with('/')) inner.remove_prefix(1);
    // Testing for the slash as well refuses a sibling such as "assetsextra/x".
    if (inner != "assets" && !inner.starts_with("assets/")) return std::nullopt;
    // Seven is the length of "assets/"; a bare "assets" has only six characters, so the minimum
    // keeps the cut in range and leaves an empty path.
    inner.remove_prefix(std::min<size_t>(inner.size(), 7));
    return Address{std::string(address.substr(0, bang)), std::string(inner)};
}

}  // namespace

bool IsPackageAddress(std::string_view address) {
    return Split(address).has_value();
}

std::optional<std::string> ReadPackageAddress(std::string_view address) {
    auto split = Split(address);
    if (!split) throw std::invalid_argument("not an address inside an app package: " + std::string(address));
    // Comes first, so that a climbing path throws before any package is opened.
    std::string path = NormalPackagePath(split->path);
    std::string packagePath = Text(std::filesystem::absolute(split->package));
    auto& state = State();
    const Package* package = nullptr;
    {
        // Held while a package opens too, so two threads asking for the same one open it once.
        std::lock_guard lock(state.mutex);
        if (state.current && packagePath == state.dataPath) {
            package = state.current.get();
        } else {
            auto& other = state.others[packagePath];
            if (!other) {
                try {
                    other = Package::Open(split->package);
                } catch (...) {
                    // The lookup above inserted a null entry; removing it keeps only opened
                    // packages in the map. `other` refers to nothing after this.
                    state.others.erase(packagePath);
                    throw;
                }
            }
            package = other.get();
        }
    }
    // Packages are only replaced by SetPackage at start, before anything reads; reads lock themselves.
    return package->Read(path);
}

}  // namespace kiln::io
