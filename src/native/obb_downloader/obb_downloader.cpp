/*
 * Finds the app's expansion files by looking at the disk on each call, from a folder, version code
 * and package name kept in one shared instance. The main and patch lookups both go through
 * FilePath, which first asks GetExpansionFilePath for the folder. No lookup result is kept, so a
 * file that turns up later is found by the next call.
 */
#include "native/obb_downloader/obb_downloader.h"

#include <filesystem>
#include <system_error>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"

namespace obb_downloader {

Downloader& Downloader::Get() {
    return kiln::ProcessState<Downloader>::Get();
}

void Downloader::UseStorage(Storage given) {
    storage = std::move(given);
}

bool Downloader::IsAvailable() const {
    return !storage.folder.empty();
}

std::optional<std::string> Downloader::GetExpansionFilePath() const {
    // With the error code, a lookup that fails reads as no folder instead of throwing.
    std::error_code error;
    if (storage.folder.empty() || !std::filesystem::is_directory(storage.folder, error)) return std::nullopt;
    // Trailing slashes are cut because FilePath adds its own; a lone "/" stays.
    std::string folder = storage.folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::optional<std::string> Downloader::FilePath(const char* kind) const {
    const std::optional<std::string> folder = GetExpansionFilePath();
    if (!folder) return std::nullopt;
    // Kind "main", version code 7 and package "a.b" give "main.7.a.b.obb".
    const std::string path =
        *folder + "/" + kind + "." + std::to_string(storage.versionCode) + "." + storage.packageName + ".obb";
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path;
}

std::optional<std::string> Downloader::GetMainOBBPath() const {
    return FilePath("main");
}

std::optional<std::string> Downloader::GetPatchOBBPath() const {
    return FilePath("patch");
}

void Downloader::FetchOBB() {
    kiln::debug::Log("No store to download expansion files from on this desktop: waiting for main." +
                     std::to_string(storage.versionCode) + "." + storage.packageName + ".obb in " +
                     storage.folder + ", looked for again when the app resumes");
}

}  // namespace obb_downloader
