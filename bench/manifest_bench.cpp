// The bundle manifest of a whole game: 5,000 bundles and 100,000 assets in some 12 MB, read into its
// records and indexed, against a bare on-demand pass of simdjson over the same file.

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include <simdjson.h>

#include "harness.h"
#include "kiln/core/process_state.h"
#include "memory.h"
#include "services/manifest/res_index.h"

namespace hbr::bench {
namespace {

constexpr int bundleCount = 5'000;
constexpr int assetCount = 100'000;

/// A manifest as a game's packer writes it: nodes with dependency lists, assets under a few thousand
/// folders, half stored split into folder and name.
std::string Manifest() {
    std::mt19937 random(7);
    SerBundles bundles;
    for (int i = 0; i < bundleCount; ++i) {
        SerNode node;
        node.name = "bundle_" + std::to_string(i) + ".j";
        node.idx = i;
        node.hash = std::string(32, "0123456789abcdef"[i % 16]);
        node.size = static_cast<int>(random() % 4000);
        for (int d = 0; d < 6; ++d) node.depends.push_back(static_cast<int>(random() % bundleCount));
        bundles.nodes.push_back(std::move(node));
    }
    for (int i = 0; i < assetCount; ++i) {
        SerResInfo info;
        const std::string folder = "ui/panel_" + std::to_string(i / 40) + "/";
        const std::string name = "icon_item_" + std::to_string(i);
        if (i % 2) {
            info.path = folder;
            info.name = name;
        } else {
            info.path = folder + name;
        }
        info.bundle = static_cast<int>(random() % bundleCount);
        info.ext = i % 3 ? ".png" : ".template";
        bundles.infos.push_back(std::move(info));
    }
    // The packer's lists that nothing reads are in a game's manifest too: added to each asset record.
    std::string json = bundles.ToJson();
    std::string withLists;
    withLists.reserve(json.size() * 2);
    std::size_t from = json.find("\"infos\":");
    withLists.append(json, 0, from);
    for (std::size_t at; (at = json.find("\"name\":", from)) != std::string::npos; from = at) {
        withLists.append(json, from, at - from);
        withLists += "\"depends\":[" + std::to_string(random() % assetCount) + "," +
                     std::to_string(random() % assetCount) + "],\"hightDepPathIds\":[" +
                     std::to_string(random()) + "],";
        withLists += "\"name\":";
        at += 7;
    }
    withLists.append(json, from);
    return withLists;
}

const std::string& ManifestFile() {
    static TemporaryFolder folder;
    static const std::string path = [] {
        const std::string file = folder.Path() + "/res_cfg.json";
        const std::string text = Manifest();
        std::ofstream(file, std::ios::binary) << text;
        // Beside the table, which stays one table.
        std::fprintf(stderr, "manifest: %.1f MB\n", static_cast<double>(text.size()) / (1 << 20));
        return file;
    }();
    return path;
}

/// Visits every value once, as the least a reader of the document must do.
void Walk(simdjson::ondemand::value value, std::size_t& seen) {
    switch (value.type()) {
        case simdjson::ondemand::json_type::object:
            for (auto field : value.get_object()) {
                seen += field.unescaped_key().value().size();
                Walk(field.value(), seen);
            }
            break;
        case simdjson::ondemand::json_type::array:
            for (auto element : value.get_array()) Walk(element.value(), seen);
            break;
        case simdjson::ondemand::json_type::string: seen += value.get_string().value().size(); break;
        case simdjson::ondemand::json_type::number:
            seen += static_cast<std::size_t>(value.get_int64().value());
            break;
        case simdjson::ondemand::json_type::boolean: seen += value.get_bool().value(); break;
        case simdjson::ondemand::json_type::null: break;
    }
}

void BarePass(Stopwatch& watch) {
    const std::string& path = ManifestFile();
    watch.Start();
    simdjson::padded_string text = simdjson::padded_string::load(path);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(text);
    std::size_t seen = 0;
    Walk(document.get_value(), seen);
    watch.Stop();
    if (seen == 0) throw std::runtime_error("the bare pass saw nothing");
}

void ReadAndIndex(Stopwatch& watch) {
    const std::string& path = ManifestFile();
    PeakMeter meter;
    watch.Start();
    {
        auto bundles = std::make_shared<SerBundles>(SerBundles::Load(path));
        res::AllResInfo index;
        index.Init(bundles, nullptr, nullptr);
        watch.Stop();
        watch.SetPeakBytes(meter.Peak());
        if (!index.ContainsKey("ui/panel_10/icon_item_401"))
            throw std::runtime_error("the index lacks a key");
    }
    kiln::ProcessStates::DropAll();
}

}  // namespace

void AddManifestBenchmarks(Harness& harness) {
    harness.Add({.name = "manifest: 5,000 bundles and 100,000 assets read and indexed against a bare pass "
                         "over the document",
                 .limit = 3,
                 .reference = BarePass,
                 .subject = ReadAndIndex,
                 .operations = assetCount,
                 .operation = "an asset",
                 .memoryLimit = std::size_t(80) << 20});
}

}  // namespace hbr::bench
