#pragma once
// The desktop stand-in for the store's expansion-file downloader. On a phone the downloader answers where
// the store has put the app's expansion files on external storage, and opens its download screen when
// the main file is missing. Here a folder of the disk, named by the settings, stands for the app's
// expansion folder ("Android/obb/<package>" on external storage); the files in it keep the store's
// names, "main.<version code>.<package>.obb" and "patch.<version code>.<package>.obb". Without a folder
// the desktop has no downloader, as a build for any platform but Android has none.
//
// Main thread only.

#include <optional>
#include <string>

namespace obb_downloader {

/// Where the desktop keeps its expansion files.
struct Storage {
    std::string folder;       ///< The expansion folder; empty for none.
    int versionCode = 1;      ///< The app's version code, as the store names the files with it.
    std::string packageName;  ///< The app's package name.
};

/// The process-wide downloader; every caller gets the same one.
class Downloader {
public:
    static Downloader& Get();

    /// The desktop's expansion folder (the player sets it from the settings).
    void UseStorage(Storage storage);

    /// Whether the downloader and its download screen exist here: on the desktop, once a folder is set.
    bool IsAvailable() const;
    /// The expansion folder, or none while external storage is not mounted (the folder does not exist).
    std::optional<std::string> GetExpansionFilePath() const;
    /// The full path of the main expansion file when it exists, else none.
    std::optional<std::string> GetMainOBBPath() const;
    /// The full path of the patch expansion file when it exists, else none.
    std::optional<std::string> GetPatchOBBPath() const;
    /// Opens the download screen over the app. The desktop has no store to download from: it says on the
    /// engine log which file it waits for and where, and the app goes on; the boot looks for the file
    /// again when the app is resumed.
    void FetchOBB();

private:
    std::optional<std::string> FilePath(const char* kind) const;

    Storage storage;
};

}  // namespace obb_downloader
