#pragma once
// Where bundle files lie: the bundles folder inside the app package, the persistent folders "patches"
// and "bundle_patches", and combined bundle files that hold several bundles at byte offsets.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hbr::res {

/// Where one bundle is.
struct BundlePath_ {
    std::string origin;        ///< The name under which the loader tracks the bundle.
    std::string file;          ///< The file to open.
    std::uint64_t offset = 0;  ///< Of the bundle inside `file`; 0 for a plain file.
};

/// The bundle loader's folders and common bundles, fixed on first use (after the player has set the
/// app package and the data folder).
struct BundleLoaderPaths {
    std::string BundlePath;        ///< The application data path followed by "!assets/bundles".
    std::string PatchPath;         ///< The persistent data folder joined with "patches".
    std::string BundlePatchPath;   ///< The persistent data folder joined with "bundle_patches".
    std::string shaderBundlePath;  ///< PatchPath joined with "shader.j".
    std::string fontBundlePath;    ///< BundlePath joined with "font.j".

    static const BundleLoaderPaths& Get();
};

/// `folder` and `name` as a file path, one separator between them.
std::string JoinPath(std::string_view folder, std::string_view name);

/// Whether a file name taken from a manifest, a server or a package document stays inside the folder it
/// is joined to: not absolute (no leading "/" or "\", no drive), no ".." segment, no NUL. Names that
/// fail are refused before any path is made from them.
bool NameStaysInFolder(std::string_view name);

/// `source` with the last occurrence of `find` replaced by `replace`; `source` itself when `find` does
/// not occur (or is empty).
std::string ReplaceLastOccurrence(std::string_view source, std::string_view find, std::string_view replace);

/// A bundle inside a combined bundle file.
struct SerBundleCombineNode {
    std::string File;          ///< Path of the combined bundle file.
    std::uint64_t Offset = 0;  ///< Of the bundle inside it.
    bool IsPatch = false;      ///< Never set by the system.
};

/// The table of bundles that lie inside combined bundle files, filled by the boot while it unpacks
/// packed patches. Main thread.
namespace TarBundleMgr {

/// Bundle file name → where it lies.
std::map<std::string, SerBundleCombineNode, std::less<>>& CombineInfo();

/// Records `files[i]` at `offset[i]` of `bundle`; a later entry for a name replaces the earlier. Lists
/// of different lengths are refused with std::invalid_argument before anything is recorded.
void AddCominbeInfo(const std::string& bundle, const std::vector<std::string>& files,
                    const std::vector<std::uint64_t>& offset);
/// The combined file and offset of a bundle name; false with "" and 0 when it is unknown.
bool GetBundleInfo(std::string_view file, std::string& fileName, std::uint64_t& offset);
void Clear();

}  // namespace TarBundleMgr
}  // namespace hbr::res
