/*
 * Builds and checks bundle paths, and keeps a table that maps a bundle's name to the combined file
 * holding it and the offset inside that file. AddCominbeInfo fills the table, GetBundleInfo looks
 * names up and Clear empties it, all on the one map that CombineInfo returns by reference. The
 * folder paths are computed together when their holder is constructed.
 */
#include "services/manifest/bundle_location.h"

#include <algorithm>
#include <stdexcept>

#include "kiln/core/process_state.h"
#include "kiln/io/paths.h"

namespace hbr::res {
namespace {

struct Combined {
    std::map<std::string, SerBundleCombineNode, std::less<>> table;
};

}  // namespace

// Puts one separator at the joint: "a/" with "/b" and "a" with "b" both give "a/b". One leading
// separator of the name is dropped. An empty folder returns the name untouched, and an empty name
// leaves "a/".
std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string path(folder);
    const bool folderEnds = path.back() == '/' || path.back() == '\\';
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
    if (!folderEnds) path += '/';
    path += name;
    return path;
}

bool NameStaysInFolder(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return false;
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return false;
    // "C:..." names a drive wherever it is joined.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.size() >= 2 && letter(name[0]) && name[1] == ':') return false;
    // Compares whole components, so "a/../b" is refused while "a..b" passes. The bound includes
    // name.size() so that a last component after a separator is looked at too; `end` is then the
    // size and `start` moves past it, which ends the loop.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

const BundleLoaderPaths& BundleLoaderPaths::Get() {
    struct Held {
        BundleLoaderPaths paths;
        Held() {
            paths.BundlePath = kiln::io::DataPath() + "!assets/bundles";
            paths.PatchPath = JoinPath(kiln::io::PersistentDataPath(), "patches");
            paths.BundlePatchPath = JoinPath(kiln::io::PersistentDataPath(), "bundle_patches");
            // Reads PatchPath, and the next line reads BundlePath, so both must be assigned before
            // these two.
            paths.shaderBundlePath = JoinPath(paths.PatchPath, "shader.j");
            paths.fontBundlePath = JoinPath(paths.BundlePath, "font.j");
        }
    };
    return kiln::ProcessState<Held>::Get().paths;
}

std::string ReplaceLastOccurrence(std::string_view source, std::string_view find, std::string_view replace) {
    // rfind would match an empty `find` at the end and append the replacement, so that case counts
    // as not found. Replacing "." by "-" in "a.b.c" gives "a.b-c".
    const std::size_t at = find.empty() ? std::string_view::npos : source.rfind(find);
    if (at == std::string_view::npos) return std::string(source);
    std::string result(source.substr(0, at));
    result += replace;
    result += source.substr(at + find.size());
    return result;
}

namespace TarBundleMgr {

std::map<std::string, SerBundleCombineNode, std::less<>>& CombineInfo() {
    return kiln::ProcessState<Combined>::Get().table;
}

void AddCominbeInfo(const std::string& bundle, const std::vector<std::string>& files,
                    const std::vector<std::uint64_t>& offset) {
    // Checked before the table is touched, so a mismatched list adds nothing.
    if (files.size() != offset.size())
        throw std::invalid_argument("a combined bundle file " + bundle + " lists " +
                                    std::to_string(files.size()) + " bundles and " +
                                    std::to_string(offset.size()) + " offsets");
    auto& table = CombineInfo();
    // A name already in the table is overwritten, so the last call that lists a bundle decides
    // where it is found.
    for (std::size_t i = 0; i < files.size(); ++i)
        table[files[i]] = SerBundleCombineNode{bundle, offset[i], false};
}

bool GetBundleInfo(std::string_view file, std::string& fileName, std::uint64_t& offset) {
    const auto& table = CombineInfo();
    auto found = table.find(file);
    if (found == table.end()) {
        // A miss resets both outputs, so a caller that reuses its variables does not keep the
        // previous bundle's location.
        fileName.clear();
        offset = 0;
        return false;
    }
    fileName = found->second.File;
    offset = found->second.Offset;
    return true;
}

void Clear() {
    CombineInfo().clear();
}

}  // namespace TarBundleMgr
}  // namespace hbr::res
