#pragma once
// Writing script packages, for the packer: a base package holds every file whole; a patch package holds
// what changed since the older version, as whole files, removals or deltas, whichever is smaller.
// The same input always gives the same bytes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "native/gnback/format.h"

namespace vq::gnb {

/// Script texts by path relative to the script folder ("ui/MainView.lua"); paths are stored in lower
/// case with '/' between folders, as the loader asks for them.
using ScriptFiles = std::map<std::string, std::string>;

struct PackageSource {
    std::uint32_t fromVersion = 0;  ///< 0 for a base package.
    std::uint32_t toVersion = 0;
    Key key{};
    ScriptFiles files;                   ///< Every file of the new version.
    const ScriptFiles* older = nullptr;  ///< Every file of version `fromVersion`; null for a base package.
};

/// The package's bytes. Throws std::invalid_argument for versions that do not rise, a patch without
/// its older files (or a base package with them), two paths that differ only in case, and a path or
/// text too long for the format.
std::vector<std::uint8_t> WritePackage(const PackageSource& source);

/// The stored form of a path: lower case, '/' between folders.
std::string PackagePath(std::string path);

}  // namespace vq::gnb
