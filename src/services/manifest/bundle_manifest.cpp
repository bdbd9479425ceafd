#include "services/manifest/bundle_manifest.h"

#include "services/manifest/manifest_json.h"

namespace hbr {
namespace {

using manifest::Place;
using manifest::Value;

SerBundles Read(const simdjson::padded_string& json, std::string_view file) {
    SerBundles bundles;
    Place place{file};
    manifest::ReadDocument(json, place, [&](std::string_view key, Value value) {
        if (key == "nodes") {
            manifest::ReadList(value, place, "nodes", bundles.nodes, [&](Value item, SerNode& node) {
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
                        node.depends = manifest::Ints(v, place);
                    else if (field == "isPatch")
                        node.isPatch = manifest::Bool(v);
                });
            });
        } else if (key == "infos") {
            manifest::ReadList(value, place, "infos", bundles.infos, [&](Value item, SerResInfo& info) {
                info = manifest::ReadResInfo(item, place);
            });
        } else if (key == "DLCList") {
            manifest::ReadList(value, place, "DLCList", bundles.DLCList, [&](Value item, DLCBundles& dlc) {
                manifest::ReadObject(item, [&](std::string_view field, Value v) {
                    place.key = field;
                    if (field == "name")
                        dlc.name = manifest::Text(v);
                    else if (field == "hash")
                        dlc.hash = manifest::Text(v);
                    else if (field == "size")
                        dlc.size = manifest::Int(v, place);
                });
            });
        } else if (key == "names") {
            bundles.names = manifest::Texts(value);
        }
    });

    // Every index is checked once here, so that no reader of the record goes outside its lists.
    const auto count = static_cast<std::int64_t>(bundles.nodes.size());
    const auto fail = [&](const std::string& what, std::int64_t index) {
        throw ManifestError(std::string(file) + ": " + what + std::to_string(index) + ", outside the " +
                            std::to_string(count) + " nodes");
    };
    for (std::size_t i = 0; i < bundles.nodes.size(); ++i)
        for (std::int32_t depend : bundles.nodes[i].depends)
            if (depend < 0 || depend >= count)
                fail("nodes[" + std::to_string(i) + "].depends holds ", depend);
    for (std::size_t i = 0; i < bundles.infos.size(); ++i)
        if (bundles.infos[i].bundle < 0 || bundles.infos[i].bundle >= count)
            fail("infos[" + std::to_string(i) + "].bundle is ", bundles.infos[i].bundle);
    return bundles;
}

}  // namespace

SerBundles SerBundles::FromJson(std::string_view json, std::string_view file) {
    return Read(simdjson::padded_string(json), file);
}

SerBundles SerBundles::Load(const std::filesystem::path& path) {
    return Read(manifest::LoadPadded(path), path.string());
}

std::string SerBundles::ToJson() const {
    manifest::Writer out;
    out.Open();
    out.ItemsOnLines(true);
    out.List("nodes", nodes, [&](const SerNode& node) {
        out.Open();
        out.Key("name");
        out.Text(node.name);
        out.Key("idx");
        out.Int(node.idx);
        out.Key("hash");
        out.Text(node.hash);
        out.Key("size");
        out.Int(node.size);
        out.Numbers("depends", node.depends);
        out.Key("isPatch");
        out.Bool(node.isPatch);
        out.Close();
    });
    out.List("infos", infos, [&](const SerResInfo& info) { out.ResInfo(info); });
    out.List("DLCList", DLCList, [&](const DLCBundles& dlc) {
        out.Open();
        out.Key("name");
        out.Text(dlc.name);
        out.Key("hash");
        out.Text(dlc.hash);
        out.Key("size");
        out.Int(dlc.size);
        out.Close();
    });
    out.Texts("names", names);
    out.Close();
    return out.Finish() + "\n";
}

}  // namespace hbr
