/*
 * Turns bundle manifest text into a checked record and back. Both ways in, from text and from a
 * path, end in the same Read, which parses first, then tests the indices, then the names, and
 * stops at the first failure with a ManifestError. A caller therefore gets a record that passed
 * these tests or none.
 */
#include "services/manifest/bundle_manifest.h"

#include "services/manifest/manifest_json.h"

namespace hbr {
namespace {

SerBundles Read(const simdjson::padded_string& json, std::string_view file) {
    SerBundles bundles = manifest::ReadDocument<SerBundles>(json, file);
    // Every index is checked once here, so that no reader of the record goes outside its lists.
    const auto count = static_cast<std::int64_t>(bundles.nodes.size());
    const auto fail = [&](const std::string& what, std::int64_t index) {
        throw ManifestError(std::string(file) + ": " + what + std::to_string(index) + ", outside the " +
                            std::to_string(count) + " nodes");
    };
    // With 3 nodes the indices 0 to 2 pass, while -1 and 3 throw. A document without nodes has a
    // count of 0, so even one entry in `infos` makes it an error.
    for (std::size_t i = 0; i < bundles.nodes.size(); ++i)
        for (std::int32_t depend : bundles.nodes[i].depends)
            if (depend < 0 || depend >= count)
                fail("nodes[" + std::to_string(i) + "].depends holds ", depend);
    for (std::size_t i = 0; i < bundles.infos.size(); ++i)
        if (bundles.infos[i].bundle < 0 || bundles.infos[i].bundle >= count)
            fail("infos[" + std::to_string(i) + "].bundle is ", bundles.infos[i].bundle);
    // Bundle names become paths below the bundle and patch folders.
    for (std::size_t i = 0; i < bundles.nodes.size(); ++i)
        manifest::CheckName(file, "nodes", i, "name", bundles.nodes[i].name);
    for (std::size_t i = 0; i < bundles.DLCList.size(); ++i)
        manifest::CheckName(file, "DLCList", i, "name", bundles.DLCList[i].name);
    return bundles;
}

}  // namespace

SerBundles SerBundles::FromJson(std::string_view json, std::string_view file) {
    return Read(simdjson::padded_string(json), file);
}

SerBundles SerBundles::Load(const std::filesystem::path& path) {
    // The path doubles as the document's name in error texts.
    return Read(manifest::LoadPadded(path), path.string());
}

std::string SerBundles::ToJson() const {
    return manifest::WriteDocument(*this);
}

}  // namespace hbr
