#pragma once
// The running app: its folders, its platform, its focus and pause state, the device it runs on, the
// screen, and the player preferences kept on disk.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiln {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, WindowsEditor, OSXPlayer, Android, IPhonePlayer };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    /// Where the app keeps its files across runs (the player's --data folder).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    /// Files that may be dropped between runs: "cache" below the data folder unless set.
    static const std::string& temporaryCachePath();
    static void SetTemporaryCachePath(std::string path);
    /// The packaged assets, as an address that the engine's file access reads (a folder, or
    /// "jar:file://PACKAGE.zip!/assets").
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool isMobilePlatform();
    static bool isEditor();
    /// The app's version text, from the settings.
    static const std::string& version();
    static void SetVersion(std::string version);
    static const std::string& identifier();

    static bool isFocused();
    static bool isPaused();
    /// The network kind; on the desktop it is a setting.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    /// Ends the app after this frame.
    static void Quit(int exitCode = 0);

    // Set by the frame loop when it delivers app events.
    static void SetFocusedState(bool focused);
    static void SetPausedState(bool paused);
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static int width();
    static int height();
    static void SetSize(int width, int height);
    /// Dots per inch; 0 when unknown.
    static float dpi();
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
};

/// Facts about the device.
class SystemInfo {
public:
    /// Stable for this machine: a digest of the machine id, or one made once and kept in the data folder.
    static const std::string& deviceUniqueIdentifier();
    static std::string deviceModel();
    static std::string deviceName();
    static std::string operatingSystem();
    static int processorCount();
    /// In megabytes.
    static int systemMemorySize();
    /// Name of the graphics device; set by the renderer, empty without one.
    static const std::string& graphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);
};

/// Player preferences: typed values by key, kept in "prefs.json" in the persistent data folder.
class PlayerPrefs {
public:
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    /// Writes the preferences to disk now (also done at shutdown).
    static void Save();
};

}  // namespace kiln
