#pragma once
// The packer: from a content folder the app package (bundles, the bundle manifest with complete
// dependency lists, the base script package, the files copied as they are, the bootstrap URL list),
// and from a later state of that folder the server tree that brings an app packed from the earlier
// state up to date. The same input gives the same bytes. docs/packer.md describes both outputs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/pack/content.h"

namespace hbr::pack {

struct PackOptions {
    std::filesystem::path content;
    std::string plan = "pack.json";  ///< The plan's file name in the content folder.
    /// Files of the disk laid over the content's tree: tree path and file (a system font, say).
    std::vector<std::pair<std::string, std::filesystem::path>> extra;
    /// Where the server tree is served; the package's bootstrap URL list and the server's documents
    /// point there.
    std::string server = "http://127.0.0.1:8000";
    std::string branch = "tw";      ///< Second path segment below the patch server.
    std::string cfgId = "release";  ///< Third path segment below the patch server.
    int compressionLevel = 9;       ///< zstd's, for bundle entries.
};

/// Everything below the app package's assets/, by path. Throws PackError naming the asset or file at
/// fault: a reference to something the content lacks, a dependency loop, an asset in two bundles.
FileSet BuildPackage(const PackOptions& options);

/// The server tree, by path from its root, for an app packed from `base`. Throws PackError.
FileSet BuildServerTree(const PackOptions& later, const PackOptions& base);

/// Writes the files into the folder `out` (below `prefix` in it), replacing the folder whole: the
/// new folder is made beside it and then put in its place. Throws PackError.
void WriteFolder(const FileSet& files, const std::filesystem::path& out, const std::string& prefix = "");

}  // namespace hbr::pack
