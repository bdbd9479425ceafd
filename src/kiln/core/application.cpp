#include "kiln/core/application.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>
#include <sys/utsname.h>
#include <unistd.h>

#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"

namespace kiln {
namespace {

struct AppState {
    std::string persistent = ".";
    std::string temporary;
    std::string streaming;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string version = "1.0";
    std::string identifier = "com.hbr.game";
    bool focused = true;
    bool paused = false;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int width = 1280, height = 720;
    float dpi = 0;
    int sleepTimeout = -2;  // The system's own setting.
    std::string deviceId;
    std::string graphicsDevice;
};

AppState& State() {
    return ProcessState<AppState>::Get();
}

std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes under a temporary name and renames, so the file is whole or absent.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path);
}

using PrefValue = std::variant<int, float, std::string>;

struct Prefs {
    std::map<std::string, PrefValue, std::less<>> values;
    bool loaded = false;
    bool dirty = false;
    std::string file;

    ~Prefs() {
        try {
            Write();
        } catch (const std::exception& error) {
            debug::Warning(std::string("the player preferences were not saved: ") + error.what());
        }
    }

    void Load() {
        if (loaded) return;
        loaded = true;
        file = (std::filesystem::path(Application::persistentDataPath()) / "prefs.json").string();
        if (!std::filesystem::exists(file)) return;
        try {
            const nlohmann::json document = nlohmann::json::parse(ReadFileText(file));
            for (const auto& [key, value] : document.items()) {
                if (value.is_number_integer())
                    values[key] = value.get<int>();
                else if (value.is_number())
                    values[key] = value.get<float>();
                else if (value.is_string())
                    values[key] = value.get<std::string>();
            }
        } catch (const std::exception& error) {
            debug::Warning("the player preferences in " + file + " could not be read: " + error.what());
        }
    }

    void Write() {
        if (!loaded || !dirty) return;
        nlohmann::json document = nlohmann::json::object();
        for (const auto& [key, value] : values) {
            if (const int* number = std::get_if<int>(&value))
                document[key] = *number;
            else if (const float* real = std::get_if<float>(&value))
                document[key] = *real;
            else
                document[key] = std::get<std::string>(value);
        }
        // A text that is not UTF-8 is kept with its bad bytes replaced; as they are, no JSON could hold
        // them, and every other preference would go unsaved with it.
        WriteFileAtomically(file, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
        dirty = false;
    }
};

Prefs& ThePrefs() {
    Prefs& prefs = ProcessState<Prefs>::Get();
    prefs.Load();
    return prefs;
}

}  // namespace

const std::string& Application::persistentDataPath() {
    return State().persistent;
}
void Application::SetPersistentDataPath(std::string path) {
    State().persistent = std::move(path);
}

const std::string& Application::temporaryCachePath() {
    AppState& state = State();
    if (state.temporary.empty())
        state.temporary = (std::filesystem::path(state.persistent) / "cache").string();
    return state.temporary;
}

void Application::SetTemporaryCachePath(std::string path) {
    State().temporary = std::move(path);
}
const std::string& Application::streamingAssetsPath() {
    return State().streaming;
}
void Application::SetStreamingAssetsPath(std::string path) {
    State().streaming = std::move(path);
}
RuntimePlatform Application::platform() {
    return State().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
    State().platform = platform;
}

bool Application::isMobilePlatform() {
    return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer;
}

bool Application::isEditor() {
    return platform() == RuntimePlatform::WindowsEditor;
}
const std::string& Application::version() {
    return State().version;
}
void Application::SetVersion(std::string version) {
    State().version = std::move(version);
}
const std::string& Application::identifier() {
    return State().identifier;
}
bool Application::isFocused() {
    return State().focused;
}
bool Application::isPaused() {
    return State().paused;
}
NetworkReachability Application::internetReachability() {
    return State().reachability;
}
void Application::SetInternetReachability(NetworkReachability reachability) {
    State().reachability = reachability;
}
void Application::Quit(int exitCode) {
    Engine::Quit(exitCode);
}
void Application::SetFocusedState(bool focused) {
    State().focused = focused;
}
void Application::SetPausedState(bool paused) {
    State().paused = paused;
}

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}

void Screen::SetSize(int width, int height) {
    State().width = width;
    State().height = height;
}

float Screen::dpi() {
    return State().dpi;
}
int Screen::sleepTimeout() {
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
    State().sleepTimeout = timeout;
}

const std::string& SystemInfo::deviceUniqueIdentifier() {
    AppState& state = State();
    if (!state.deviceId.empty()) return state.deviceId;
    // The machine id is stable across runs; without one, an id is made once and kept with the data.
    std::string id = ReadFileText("/etc/machine-id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.size() < 16) {
        const std::filesystem::path kept = std::filesystem::path(state.persistent) / "device_id";
        id = ReadFileText(kept);
        if (id.size() < 16) {
            std::random_device random;
            std::ostringstream made;
            for (int i = 0; i < 4; ++i) made << std::hex << random();
            id = made.str();
            try {
                WriteFileAtomically(kept, id);
            } catch (const std::exception&) {
                // An id that changes next run is better than none.
            }
        }
    }
    state.deviceId = id;
    return state.deviceId;
}

std::string SystemInfo::deviceModel() {
    std::string model = ReadFileText("/sys/devices/virtual/dmi/id/product_name");
    while (!model.empty() && model.back() == '\n') model.pop_back();
    return model.empty() ? "PC" : model;
}

std::string SystemInfo::deviceName() {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
}

std::string SystemInfo::operatingSystem() {
    utsname system{};
    if (uname(&system) != 0) return "Linux";
    return std::string(system.sysname) + " " + system.release;
}

int SystemInfo::processorCount() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int SystemInfo::systemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024)) : 0;
}

const std::string& SystemInfo::graphicsDeviceName() {
    return State().graphicsDevice;
}
void SystemInfo::SetGraphicsDeviceName(std::string name) {
    State().graphicsDevice = std::move(name);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return ThePrefs().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Prefs& prefs = ThePrefs();
    if (auto found = prefs.values.find(key); found != prefs.values.end()) {
        prefs.values.erase(found);
        prefs.dirty = true;
    }
}

void PlayerPrefs::DeleteAll() {
    Prefs& prefs = ThePrefs();
    prefs.values.clear();
    prefs.dirty = true;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    Prefs& prefs = ThePrefs();
    auto found = prefs.values.find(key);
    if (found == prefs.values.end()) return defaultValue;
    if (const int* number = std::get_if<int>(&found->second)) return *number;
    return defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    Prefs& prefs = ThePrefs();
    auto found = prefs.values.find(key);
    if (found == prefs.values.end()) return defaultValue;
    if (const float* number = std::get_if<float>(&found->second)) return *number;
    return defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    Prefs& prefs = ThePrefs();
    auto found = prefs.values.find(key);
    if (found == prefs.values.end()) return std::string(defaultValue);
    if (const std::string* text = std::get_if<std::string>(&found->second)) return *text;
    return std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Prefs& prefs = ThePrefs();
    prefs.values.insert_or_assign(std::string(key), value);
    prefs.dirty = true;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Prefs& prefs = ThePrefs();
    prefs.values.insert_or_assign(std::string(key), value);
    prefs.dirty = true;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Prefs& prefs = ThePrefs();
    prefs.values.insert_or_assign(std::string(key), std::string(value));
    prefs.dirty = true;
}

void PlayerPrefs::Save() {
    ThePrefs().Write();
}

}  // namespace kiln
