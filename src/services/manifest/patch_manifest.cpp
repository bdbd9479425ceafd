/*
 * Reads and writes the patch manifest and the binary patch descriptor, each with its own checks
 * after the common JSON reader has filled the record. A failed check throws, so no partly checked
 * record gets out. The nodes' dependencies are names rather than indices here, so they are not
 * checked against the node list; AllResInfo::Get looks them up later.
 */
#include "services/manifest/patch_manifest.h"

#include "services/manifest/manifest_json.h"

namespace hbr {
namespace {

SerPatchBundles Read(const simdjson::padded_string& json, std::string_view file) {
    SerPatchBundles patch = manifest::ReadDocument<SerPatchBundles>(json, file);
    const auto count = static_cast<std::int64_t>(patch.nodes.size());
    // With 3 nodes, a bundle of 2 passes and 3 throws. AllResInfo::Get later uses this index on
    // `nodes` without testing it again.
    for (std::size_t i = 0; i < patch.infos.size(); ++i)
        if (patch.infos[i].bundle < 0 || patch.infos[i].bundle >= count)
            throw ManifestError(std::string(file) + ": infos[" + std::to_string(i) + "].bundle is " +
                                std::to_string(patch.infos[i].bundle) + ", outside the " +
                                std::to_string(count) + " nodes");
    // Every name becomes a path below the patches folder (or of the patch server's res folder).
    for (std::size_t i = 0; i < patch.nodes.size(); ++i)
        manifest::CheckName(file, "nodes", i, "name", patch.nodes[i].name);
    for (std::size_t i = 0; i < patch.assets.size(); ++i)
        manifest::CheckName(file, "assets", i, "name", patch.assets[i].name);
    for (std::size_t i = 0; i < patch.patchs.size(); ++i) {
        // All three names of an entry are tested, since each can become a path of its own.
        const SerPatchPatchNode& node = patch.patchs[i];
        manifest::CheckName(file, "patchs", i, "srcFileName", node.srcFileName);
        manifest::CheckName(file, "patchs", i, "patchFileName", node.patchFileName);
        manifest::CheckName(file, "patchs", i, "dstFileName", node.dstFileName);
    }
    return patch;
}

}  // namespace

SerPatchBundles SerPatchBundles::FromJson(std::string_view json, std::string_view file) {
    // simdjson reads a little past the end of its input, so the text is copied into a padded
    // buffer. The buffer may go after the call, because the record owns its strings.
    return Read(simdjson::padded_string(json), file);
}

std::string SerPatchBundles::ToJson() const {
    return manifest::WriteDocument(*this);
}

BDPatchMsg BDPatchMsg::FromJson(std::string_view json, std::string_view file) {
    BDPatchMsg message = manifest::ReadDocument<BDPatchMsg>(simdjson::padded_string(json), file);
    // Zero is allowed for both numbers. Whether a segment ends inside its file can't be told here,
    // as the descriptor holds no file sizes.
    for (std::size_t i = 0; i < message.info.size(); ++i)
        if (message.info[i].offset < 0 || message.info[i].size < 0)
            throw ManifestError(std::string(file) + ": info[" + std::to_string(i) +
                                "]: a segment's offset and size are not negative");
    return message;
}

std::string BDPatchMsg::ToJson() const {
    return manifest::WriteDocument(*this);
}

}  // namespace hbr
