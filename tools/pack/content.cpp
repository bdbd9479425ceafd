/*
 * Reads a content folder's JSON plan into a ContentPlan and loads the files its layers name into
 * one sorted map of bytes. Content::Read drives the work: layers go into the tree first and extra
 * files after them, then come the bundles, and ReadDelivery follows later because it checks its
 * names against the bundle list. Plan texts that name tree paths pass through TreePath, so
 * selectors and tree keys share one form when Selects compares them. A failed check throws
 * PackError with a text that starts with the source at fault.
 */
#include "tools/pack/content.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace hbr::pack {
namespace {

using Json = nlohmann::json;

/// A tree path from a relative text: "/" between folders, no empty, "." or ".." segment.
std::string TreePath(const std::string& text, const std::string& where) {
    std::string path = text;
    std::replace(path.begin(), path.end(), '\\', '/');
    const bool folder = path.ends_with('/');
    if (folder) path.pop_back();
    std::string clean;
    std::stringstream segments(path);
    for (std::string segment; std::getline(segments, segment, '/');) {
        // A leading slash yields an empty first segment, so "/ui" is refused here, as are "ui//a"
        // and "ui/../a".
        if (segment.empty() || segment == "." || segment == "..")
            throw PackError(where + ": \"" + text + "\" is not a relative path inside the content");
        clean += clean.empty() ? segment : "/" + segment;
    }
    // A text of "" or "/" has no segments and gives "", the root of the tree, so no slash is added
    // to an empty result.
    if (folder && !clean.empty()) clean += '/';
    return clean;
}

std::vector<std::string> Texts(const Json& json, const std::string& key, const std::string& where) {
    std::vector<std::string> texts;
    // A missing key means an empty list. The test has to come before json[key], since operator[]
    // on a const object requires the key to exist.
    if (!json.contains(key)) return texts;
    if (!json[key].is_array()) throw PackError(where + ": \"" + key + "\" is a list of paths");
    for (const Json& item : json[key]) {
        if (!item.is_string()) throw PackError(where + ": \"" + key + "\" is a list of paths");
        texts.push_back(TreePath(item.get<std::string>(), where));
    }
    return texts;
}

/// Lays a file or a folder of the disk into the tree under `to`.
void Lay(const std::filesystem::path& from, const std::string& to, FileSet& tree, const std::string& where) {
    // With an error code, a failed lookup returns false instead of throwing, so a path that does
    // not exist falls through to the PackError below.
    std::error_code error;
    if (std::filesystem::is_regular_file(from, error)) {
        // A single file brings no name of its own: its target must be a full file path. The root
        // or a target ending in "/" is refused.
        if (to.empty() || to.ends_with('/'))
            throw PackError(where + ": the file " + from.string() + " needs a file path to go to");
        // Assignment replaces an entry that an earlier layer made at the same path, which is how
        // later layers win.
        tree[to] = ReadFile(from);
        return;
    }
    if (!std::filesystem::is_directory(from, error))
        throw PackError(where + ": " + from.string() + " does not exist");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // The relative paths are distinct, so sorting does not change the resulting tree; it makes the
    // read order, and with it the first unreadable file reported, independent of the directory
    // iteration order.
    std::sort(files.begin(), files.end());
    // A folder may go to "ui" or "ui/" alike: its file "a/b.png" lands at "ui/a/b.png". With an
    // empty target it lands at "a/b.png".
    const std::string prefix = to.empty() ? "" : (to.ends_with('/') ? to : to + "/");
    // generic_string writes "/" between folders on every platform, as the tree keys need.
    for (const auto& file : files)
        tree[prefix + std::filesystem::relative(file, from).generic_string()] = ReadFile(file);
}

/// A list of bundle names of the plan.
std::vector<std::string> BundleNames(const Json& json, const std::string& key, const ContentPlan& plan,
                                     const std::string& where) {
    // Needs plan.bundles to be complete, since a name that is not in it yet is refused. The result
    // keeps the order of the JSON list and holds no duplicates; a missing key gives an empty list.
    std::vector<std::string> names;
    if (!json.contains(key)) return names;
    if (!json[key].is_array()) throw PackError(where + ": \"" + key + "\" is a list of bundle names");
    for (const Json& item : json[key]) {
        if (!item.is_string()) throw PackError(where + ": \"" + key + "\" is a list of bundle names");
        const std::string name = item.get<std::string>();
        if (std::none_of(plan.bundles.begin(), plan.bundles.end(),
                         [&](const BundlePlan& bundle) { return bundle.name == name; }))
            throw PackError(where + ": \"" + key + "\" names " + name + ", which is no bundle of the plan");
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw PackError(where + ": \"" + key + "\" names " + name + " twice");
        names.push_back(name);
    }
    return names;
}

/// How the bundles travel besides bundles/: packed, on demand, from the bundle-patch server, and the
/// packaged extras' plan.
void ReadDelivery(const Json& json, ContentPlan& plan, const std::string& where) {
    // Holds one destination per bundle across packs, on-demand delivery and bundle patches, so
    // that no bundle leaves bundles/ by two routes.
    std::map<std::string, std::string> travels;  ///< Bundle → where it goes instead of bundles/.
    const auto leave = [&](const std::string& bundle, const std::string& to) {
        // emplace leaves an existing entry alone and returns it, so the message can name both
        // routes. If "ui.j" is in the pack "res_1" and also in "dlc", the text reads "ui.j goes
        // both into the pack res_1 and on demand".
        auto [at, added] = travels.emplace(bundle, to);
        if (!added) throw PackError(where + ": " + bundle + " goes both " + at->second + " and " + to);
    };
    if (json.contains("packs")) {
        if (!json["packs"].is_array()) throw PackError(where + ": \"packs\" is a list");
        for (const Json& pack : json["packs"]) {
            if (!pack.is_object() || !pack.contains("key") || !pack["key"].is_string())
                throw PackError(where +
                                ": a pack is { \"key\": \"res_1\", \"bundles\": [...], \"bases\": [...] }");
            PackPlan made{pack["key"].get<std::string>(), BundleNames(pack, "bundles", plan, where),
                          BundleNames(pack, "bases", plan, where)};
            // The key serves as a file name stem, so separators, line breaks and the two dot names
            // are refused.
            if (made.key.empty() || made.key == "." || made.key == ".." ||
                made.key.find_first_of("/\\\n\r") != std::string::npos)
                throw PackError(where + ": the pack key \"" + made.key + "\" is not a file name");
            for (const PackPlan& earlier : plan.packs)
                if (earlier.key == made.key) throw PackError(where + ": two packs are keyed " + made.key);
            // Only the pack's bundles are entered as leaving bundles/. Its bases are not, because
            // they keep their place there.
            for (const std::string& bundle : made.bundles) leave(bundle, "into the pack " + made.key);
            plan.packs.push_back(std::move(made));
        }
    }
    if (json.contains("dlc")) {
        const Json& dlc = json["dlc"];
        if (!dlc.is_object())
            throw PackError(where + ": \"dlc\" is { \"bundles\": [...], \"packaged\": [...] }");
        plan.dlc = BundleNames(dlc, "bundles", plan, where);
        plan.packagedDlc = BundleNames(dlc, "packaged", plan, where);
        for (const std::string& bundle : plan.dlc) leave(bundle, "on demand");
        // The packaged bundles are a subset of the on-demand ones. They are not passed to leave,
        // which would report each as going two ways.
        for (const std::string& bundle : plan.packagedDlc)
            if (std::find(plan.dlc.begin(), plan.dlc.end(), bundle) == plan.dlc.end())
                throw PackError(where + ": the packaged on-demand bundle " + bundle +
                                " is not delivered on demand");
    }
    plan.bundlePatches = BundleNames(json, "bundlePatches", plan, where);
    for (const std::string& bundle : plan.bundlePatches) leave(bundle, "from the bundle-patch server");
    // A base stays in bundles/, where later binary patches find it.
    for (const PackPlan& pack : plan.packs)
        for (const std::string& bundle : pack.bases) {
            // This check waits until the dlc and bundlePatches lists are both filled; while the
            // packs were being read, neither was known.
            if (std::find(plan.dlc.begin(), plan.dlc.end(), bundle) != plan.dlc.end())
                throw PackError(where + ": the on-demand bundle " + bundle + " is no base of binary patches");
            if (std::find(plan.bundlePatches.begin(), plan.bundlePatches.end(), bundle) !=
                plan.bundlePatches.end())
                throw PackError(where + ": the bundle-patch bundle " + bundle +
                                " is no base of binary patches");
        }
    if (json.contains("extras")) {
        if (!json["extras"].is_string() || json["extras"].get<std::string>().empty())
            throw PackError(where + ": \"extras\" names the plan of the packaged extras");
        // Only the plan's path is stored here. That plan is not opened in this function.
        plan.extras = TreePath(json["extras"].get<std::string>(), where);
    }
}

}  // namespace

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(path.string() + ": the file cannot be read");
    // An empty file inserts no characters, which sets the fail bit of this string stream and not
    // of the input, so the result is an empty string and not an error.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw PackError(path.string() + ": the file cannot be read");
    return bytes.str();
}

bool Selects(const std::string& selector, const std::string& path) {
    // The slash keeps a folder from matching its neighbours: "ui/" selects "ui/a.png" but not
    // "uix/a.png" or "ui.png". Without the slash, "ui" selects only the exact path "ui".
    return selector.ends_with('/') ? path.starts_with(selector) : path == selector;
}

Content Content::Read(const std::filesystem::path& folder, const std::string& planName,
                      const std::vector<std::pair<std::string, std::filesystem::path>>& extra) {
    const std::filesystem::path planFile = folder / planName;
    const std::string where = planFile.string();
    Json json;
    // Only the JSON library's errors are rewritten with the file name. A PackError from ReadFile
    // names the file already and passes through.
    try {
        json = Json::parse(ReadFile(planFile));
    } catch (const Json::exception& error) {
        throw PackError(where + ": " + error.what());
    }
    if (!json.is_object()) throw PackError(where + ": the plan is a JSON object");
    Content content;
    ContentPlan& plan = content.plan;

    if (json.contains("tree")) {
        if (!json["tree"].is_array()) throw PackError(where + ": \"tree\" is a list of { \"from\", \"to\" }");
        for (const Json& layer : json["tree"]) {
            if (!layer.is_object() || !layer.contains("from") || !layer["from"].is_string() ||
                (layer.contains("to") && !layer["to"].is_string()))
                throw PackError(where + ": a layer of \"tree\" is { \"from\": path, \"to\": path }");
            const std::string from = TreePath(layer["from"].get<std::string>(), where);
            // A layer without "to" is laid at the root of the tree.
            const std::string to = TreePath(layer.value("to", std::string()), where);
            Lay(folder / from, to, content.tree, where);
        }
    }
    // Extra files come after all layers, so they replace layer files at the same path. Their disk
    // paths are used as given, not taken relative to the content folder.
    for (const auto& [path, file] : extra)
        Lay(file, TreePath(path, "--file " + path), content.tree, "--file");

    // Entries are checked for their form alone here, not for whether the tree holds a match.
    plan.package = Texts(json, "package", where);
    if (json.contains("bundles")) {
        if (!json["bundles"].is_array()) throw PackError(where + ": \"bundles\" is a list");
        for (const Json& bundle : json["bundles"]) {
            if (!bundle.is_object() || !bundle.contains("name") || !bundle["name"].is_string())
                throw PackError(where + ": a bundle is { \"name\": \"a.j\", \"assets\": [...] }");
            BundlePlan made{bundle["name"].get<std::string>(), Texts(bundle, "assets", where)};
            if (made.name.empty() || made.name.find_first_of("/\\") != std::string::npos)
                throw PackError(where + ": the bundle name \"" + made.name + "\" is not a file name");
            // Bundle names must be unique because the delivery lists refer to bundles by name
            // only.
            for (const BundlePlan& earlier : plan.bundles)
                if (earlier.name == made.name)
                    throw PackError(where + ": two bundles are named " + made.name);
            plan.bundles.push_back(std::move(made));
        }
    }
    if (json.contains("scripts")) {
        const Json& scripts = json["scripts"];
        if (!scripts.is_object() || !scripts.contains("folder") || !scripts["folder"].is_string())
            throw PackError(where + ": \"scripts\" is { \"folder\": path, \"version\": n }");
        plan.scriptFolder = TreePath(scripts["folder"].get<std::string>(), where);
        // The ending slash makes the folder usable as a Selects selector: "dev/LuaScript" is
        // stored as "dev/LuaScript/".
        if (!plan.scriptFolder.ends_with('/')) plan.scriptFolder += '/';
        if (scripts.contains("version")) {
            // The value is compared as 64 bits before it is narrowed; otherwise 4294967296 would
            // turn into 0. Negative numbers and fractions fail the unsigned test, and 0 fails the
            // lower bound.
            if (!scripts["version"].is_number_unsigned() || scripts["version"].get<std::uint64_t>() < 1 ||
                scripts["version"].get<std::uint64_t>() > UINT32_MAX)
                throw PackError(where + ": the scripts' \"version\" is a whole number from 1");
            plan.scriptVersion = scripts["version"].get<std::uint32_t>();
        }
    }
    if (json.contains("resourceVersion")) {
        if (!json["resourceVersion"].is_number_integer())
            throw PackError(where + ": \"resourceVersion\" is a whole number");
        plan.resourceVersion = json["resourceVersion"].get<std::int32_t>();
    }
    // Has to run after the bundles are read, since every name in the delivery lists is looked up
    // in plan.bundles.
    ReadDelivery(json, plan, where);
    if (json.contains("bootstrap")) {
        if (!json["bootstrap"].is_object()) throw PackError(where + ": \"bootstrap\" is an object of items");
        // Kept as JSON text, so the plan's header needs no JSON type. Without the key the default
        // "{}" stands.
        plan.bootstrapItems = json["bootstrap"].dump();
    }
    return content;
}

}  // namespace hbr::pack
