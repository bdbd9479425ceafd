#pragma once
// Where the app's files live: the app package, the persistent data folder and the temporary-cache folder.
// The player sets them at start (`--package`, `--data`); everything else asks here. Paths are texts
// with "/" as the separator, as the game's own path joins expect.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kiln/io/package.h"

namespace kiln::io {

/// Opens the app package at `path` and makes it the current one. Throws PackageError.
void SetPackage(const std::filesystem::path& path);
/// The current app package. Throws std::logic_error when none is set.
const Package& CurrentPackage();

/// The persistent data folder is `folder`; the temporary-cache folder is its "cache" sub-folder. Both
/// are created when missing (a failure throws std::filesystem::filesystem_error). kiln::Application
/// reports the same folders.
void SetDataFolder(const std::filesystem::path& folder);

/// The path of the app package (the application data path). Throws std::logic_error when none is set.
std::string DataPath();
/// The address of the packaged files, "jar:file://" + DataPath() + "!/assets"; it holds "://", so callers
/// read below it through a web request.
std::string StreamingAssetsPath();
/// The persistent data folder. Throws std::logic_error when none is set.
std::string PersistentDataPath();
/// The temporary-cache folder. Throws std::logic_error when none is set.
std::string TemporaryCachePath();

/// Whether `address` has the form "jar:file://PACKAGE!/assets/..." or "jar:file://PACKAGE!assets/...".
bool IsPackageAddress(std::string_view address);
/// Reads the file that such an address names, from the current package when PACKAGE is its path, else
/// from the package at PACKAGE (kept open for later reads). None when the file is missing; throws
/// std::invalid_argument for a malformed or climbing address and PackageError for an unusable package.
std::optional<std::string> ReadPackageAddress(std::string_view address);

}  // namespace kiln::io
