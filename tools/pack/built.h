#pragma once
// A content folder built: its bundles, the bundle manifest that describes them and its scripts, with the
// small helpers that the package and the server tree share.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native/gnback/package_writer.h"
#include "services/manifest/bundle_manifest.h"
#include "tools/pack/content.h"
#include "tools/pack/packer.h"

namespace hbr::pack {

inline constexpr std::string_view kMajorVersion = "5";
inline constexpr std::string_view kBaseScripts = "luascript.0.gnb";

struct Built {
    Content content;
    std::vector<std::string> bundleBytes;  ///< In plan order.
    SerBundles manifest;                   ///< Every bundle of the plan, the on-demand ones listed again.
    vq::gnb::ScriptFiles scripts;
    /// glTF files of the bundles and the package as they are packed, with the files they name inside.
    FileSet packedGltf;

    /// The bytes a tree path is packed as: its file, or its packed glTF.
    const std::string& Packed(const std::string& path) const;

    /// The index of the bundle named `name` in plan (and manifest) order, or none.
    std::optional<std::size_t> Find(const std::string& name) const;
    /// Whether the bundle travels packed or on demand rather than in the package's bundles/.
    bool TravelsApart(const std::string& name) const;
};

/// Builds every bundle of the content folder that `options` names. Throws PackError.
Built Build(const PackOptions& options);
/// The same content folder under the plan of its packaged extras. Throws PackError.
Built BuildExtras(const PackOptions& options, const Built& base);

std::string Md5(const std::string& bytes);
std::int32_t SizeInKB(std::size_t bytes);
/// A setting of the content's "settings.json", or none.
std::optional<std::string> Setting(const Content& content, const std::string& key);
/// The script package of `built`'s scripts from version `from`; with `older`, as a change to them.
std::string ScriptPackage(const Built& built, std::uint32_t from, const vq::gnb::ScriptFiles* older);

}  // namespace hbr::pack
