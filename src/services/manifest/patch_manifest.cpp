#include "services/manifest/patch_manifest.h"

#include "services/manifest/manifest_json.h"

namespace hbr {
namespace {

using manifest::Place;
using manifest::Value;

SerPatchBundles Read(const simdjson::padded_string& json, std::string_view file) {
    SerPatchBundles patch;
    Place place{file};
    manifest::ReadDocument(json, place, [&](std::string_view key, Value value) {
        if (key == "nodes") {
            manifest::ReadList(value, place, "nodes", patch.nodes, [&](Value item, SerPatchNode& node) {
                manifest::ReadObject(item, [&](std::string_view field, Value v) {
                    place.key = field;
                    if (field == "name")
                        node.name = manifest::Text(v);
                    else if (field == "idx")
                        node.idx = manifest::Int(v, place);
                    else if (field == "hash")
                        node.hash = manifest::Text(v);
                    else if (field == "size")
                        node.size = manifest::Int(v, place);
                    else if (field == "depends")
                        node.depends = manifest::Texts(v);
                    else if (field == "isUsePPatch")
                        node.isUsePPatch = manifest::Bool(v);
                });
            });
        } else if (key == "infos") {
            manifest::ReadList(value, place, "infos", patch.infos, [&](Value item, SerResInfo& info) {
                info = manifest::ReadResInfo(item, place);
            });
        } else if (key == "shaderHash") {
            patch.shaderHash = manifest::Text(value);
        } else if (key == "version") {
            patch.version = manifest::Int(value, place);
        } else if (key == "useLocalCache") {
            patch.useLocalCache = manifest::Bool(value);
        } else if (key == "names") {
            patch.names = manifest::Texts(value);
        } else if (key == "assets") {
            manifest::ReadList(value, place, "assets", patch.assets, [&](Value item, SerPatchAsset& asset) {
                manifest::ReadObject(item, [&](std::string_view field, Value v) {
                    place.key = field;
                    if (field == "name")
                        asset.name = manifest::Text(v);
                    else if (field == "hash")
                        asset.hash = manifest::Text(v);
                    else if (field == "size")
                        asset.size = manifest::Int(v, place);
                });
            });
        } else if (key == "patchs") {
            manifest::ReadList(value, place, "patchs", patch.patchs,
                               [&](Value item, SerPatchPatchNode& node) {
                                   manifest::ReadObject(item, [&](std::string_view field, Value v) {
                                       place.key = field;
                                       if (field == "srcFileName")
                                           node.srcFileName = manifest::Text(v);
                                       else if (field == "patchFileName")
                                           node.patchFileName = manifest::Text(v);
                                       else if (field == "dstFileName")
                                           node.dstFileName = manifest::Text(v);
                                       else if (field == "dstFileMd5")
                                           node.dstFileMd5 = manifest::Text(v);
                                   });
                               });
        }
    });
    const auto count = static_cast<std::int64_t>(patch.nodes.size());
    for (std::size_t i = 0; i < patch.infos.size(); ++i)
        if (patch.infos[i].bundle < 0 || patch.infos[i].bundle >= count)
            throw ManifestError(std::string(file) + ": infos[" + std::to_string(i) + "].bundle is " +
                                std::to_string(patch.infos[i].bundle) + ", outside the " +
                                std::to_string(count) + " nodes");
    return patch;
}

}  // namespace

SerPatchBundles SerPatchBundles::FromJson(std::string_view json, std::string_view file) {
    return Read(simdjson::padded_string(json), file);
}

SerPatchBundles SerPatchBundles::Load(const std::filesystem::path& path) {
    return Read(manifest::LoadPadded(path), path.string());
}

std::string SerPatchBundles::ToJson() const {
    manifest::Writer out;
    out.Open();
    out.ItemsOnLines(true);
    out.List("nodes", nodes, [&](const SerPatchNode& node) {
        out.Open();
        out.Key("name");
        out.Text(node.name);
        out.Key("idx");
        out.Int(node.idx);
        out.Key("hash");
        out.Text(node.hash);
        out.Key("size");
        out.Int(node.size);
        out.Texts("depends", node.depends);
        out.Key("isUsePPatch");
        out.Bool(node.isUsePPatch);
        out.Close();
    });
    out.List("infos", infos, [&](const SerResInfo& info) { out.ResInfo(info); });
    out.Key("shaderHash");
    out.Text(shaderHash);
    out.Key("version");
    out.Int(version);
    out.Key("useLocalCache");
    out.Bool(useLocalCache);
    out.Texts("names", names);
    out.List("assets", assets, [&](const SerPatchAsset& asset) {
        out.Open();
        out.Key("name");
        out.Text(asset.name);
        out.Key("hash");
        out.Text(asset.hash);
        out.Key("size");
        out.Int(asset.size);
        out.Close();
    });
    out.List("patchs", patchs, [&](const SerPatchPatchNode& node) {
        out.Open();
        out.Key("srcFileName");
        out.Text(node.srcFileName);
        out.Key("patchFileName");
        out.Text(node.patchFileName);
        out.Key("dstFileName");
        out.Text(node.dstFileName);
        out.Key("dstFileMd5");
        out.Text(node.dstFileMd5);
        out.Close();
    });
    out.Close();
    return out.Finish() + "\n";
}

BDPatchMsg BDPatchMsg::FromJson(std::string_view json, std::string_view file) {
    BDPatchMsg message;
    Place place{file};
    const simdjson::padded_string padded(json);
    manifest::ReadDocument(padded, place, [&](std::string_view key, Value value) {
        if (key == "info") {
            manifest::ReadList(value, place, "info", message.info, [&](Value item, BDPatchInfo& segment) {
                manifest::ReadObject(item, [&](std::string_view field, Value v) {
                    place.key = field;
                    if (field == "offset")
                        segment.offset = manifest::Int(v, place);
                    else if (field == "size")
                        segment.size = manifest::Int(v, place);
                    else if (field == "isPatch")
                        segment.isPatch = manifest::Bool(v);
                });
                if (segment.offset < 0 || segment.size < 0)
                    place.Fail("a segment's offset and size are not negative");
            });
        } else if (key == "srcFileName") {
            message.srcFileName = manifest::Text(value);
        } else if (key == "patchFileName") {
            message.patchFileName = manifest::Text(value);
        } else if (key == "dstFileName") {
            message.dstFileName = manifest::Text(value);
        } else if (key == "dstFileMd5") {
            message.dstFileMd5 = manifest::Text(value);
        }
    });
    return message;
}

std::string BDPatchMsg::ToJson() const {
    manifest::Writer out;
    out.Open();
    out.List("info", info, [&](const BDPatchInfo& segment) {
        out.Open();
        out.Key("offset");
        out.Int(segment.offset);
        out.Key("size");
        out.Int(segment.size);
        out.Key("isPatch");
        out.Bool(segment.isPatch);
        out.Close();
    });
    out.Key("srcFileName");
    out.Text(srcFileName);
    out.Key("patchFileName");
    out.Text(patchFileName);
    out.Key("dstFileName");
    out.Text(dstFileName);
    out.Key("dstFileMd5");
    out.Text(dstFileMd5);
    out.Close();
    return out.Finish() + "\n";
}

}  // namespace hbr
