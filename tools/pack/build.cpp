/*
 * Turns a content tree and its plan into bundles, a manifest and a set of scripts, and wraps those
 * scripts into packages. Build works in stages that share the map from asset to bundle: it fills
 * and checks the map, takes out files that glTF assets carry themselves, follows references to
 * find what each bundle depends on, then writes the bundles and their records. The order matters,
 * as each stage trusts what the earlier ones settled. Mistakes found in the content or plan end
 * the run with a PackError. The other functions read a finished Built or start a second build from
 * its plan.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "host/lua_state.h"
#include "kiln/assets/bundle_file.h"
#include "native/kiln_vq.h"
#include "tools/pack/built.h"
#include "tools/pack/gltf.h"
#include "tools/pack/references.h"

namespace hbr::pack {

using Json = nlohmann::json;

namespace {

// Only A to Z change, whatever the locale, so keys come out the same on every machine and the
// bytes of non-ASCII names stay as they are.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

vq::gnb::Key PackageKey(const Content& content) {
    const std::optional<std::string> text = Setting(content, "packageKey");
    if (!text) return DefaultPackageKey;
    vq::gnb::Key key{};
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw PackError("settings.json: packageKey is not 16 hex digits");
    };
    // Checked before the loop, which reads two characters for each key byte and would otherwise
    // run past a short text.
    if (text->size() != key.size() * 2) throw PackError("settings.json: packageKey is not 16 hex digits");
    // The first digit of a pair is the high one: "1f" gives 1 * 16 + 15 = 31.
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(digit((*text)[2 * i]) * 16 + digit((*text)[2 * i + 1]));
    return key;
}

/// The key of a bundled asset in the manifest and its extension: "resources/UI/Main.template" is
/// "ui/main" and ".template"; a bundled scene is known by its name. None for other bundled files
/// (shaders, fonts outside resources/), which are loaded by their entry names.
std::optional<std::pair<std::string, std::string>> AssetKey(const std::string& path) {
    const std::string lower = Lower(path);
    const std::size_t slash = lower.find_last_of('/');
    const std::size_t dot = lower.find_last_of('.');
    // A dot in a folder name starts no extension: in "fonts.v2/readme" the dot at 5 comes before
    // the slash at 8.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string ext = hasExtension ? lower.substr(dot) : "";
    const std::string stem = hasExtension ? lower.substr(0, dot) : lower;
    // The 10 is the length of "resources/". This test comes before the one for scenes, so
    // "resources/maps/Town.scene" keeps its folder and becomes "maps/town", while
    // "levels/Town.scene" becomes just "town".
    if (lower.starts_with("resources/")) return std::pair{stem.substr(10), ext};
    if (ext == ".scene") return std::pair{stem.substr(slash == std::string::npos ? 0 : slash + 1), ext};
    return std::nullopt;
}

}  // namespace

std::string Md5(const std::string& bytes) {
    char digest[32];
    if (hbr_md5_signature(bytes.data(), bytes.size(), digest) != 0) throw PackError("no md5 could be made");
    // The length is given because the buffer has room for the 32 characters only, with no
    // terminator.
    return std::string(digest, sizeof digest);
}

// Rounds up: 1 and 1024 bytes both give 1, 1025 gives 2, and only an empty file gives 0.
std::int32_t SizeInKB(std::size_t bytes) {
    return static_cast<std::int32_t>((bytes + 1023) / 1024);
}

// A missing file, a missing key and a value that is not a string all count as not set; only text
// that fails to parse as JSON is an error.
std::optional<std::string> Setting(const Content& content, const std::string& key) {
    auto file = content.tree.find("settings.json");
    if (file == content.tree.end()) return std::nullopt;
    try {
        const Json json = Json::parse(file->second);
        if (json.is_object() && json.contains(key) && json[key].is_string())
            return json[key].get<std::string>();
    } catch (const Json::exception& error) {
        throw PackError("settings.json: " + std::string(error.what()));
    }
    return std::nullopt;
}

Built Build(const PackOptions& options) {
    Built built;
    built.content = Content::Read(options.content, options.plan, options.extra);
    const Content& content = built.content;
    const ContentPlan& plan = content.plan;

    // Every tree path by its lower-cased form, as references and entry names are compared.
    std::map<std::string, std::string> byLower;
    for (const auto& [path, bytes] : content.tree) {
        // On a clash emplace leaves the map alone and returns the entry already there, which gives
        // the message its second path.
        auto [at, added] = byLower.emplace(Lower(path), path);
        if (!added) throw PackError(path + " and " + at->second + " differ only in case");
    }

    // Which bundle holds each asset.
    std::map<std::string, int> bundleOf;
    for (const auto& [path, bytes] : content.tree) {
        for (int b = 0; b < static_cast<int>(plan.bundles.size()); ++b) {
            for (const std::string& selector : plan.bundles[b].assets) {
                if (!Selects(selector, path)) continue;
                auto [at, added] = bundleOf.emplace(path, b);
                // Two selectors of the same bundle may pick the same file; only a second bundle is
                // a conflict.
                if (!added && at->second != b)
                    throw PackError(path + " is in two bundles, " + plan.bundles[at->second].name + " and " +
                                    plan.bundles[b].name);
            }
        }
    }
    // Runs before glTF files take in their pictures and buffers, so a file that will be carried
    // that way still counts as bundled here.
    for (const auto& [path, b] : bundleOf)
        for (const std::string& selector : plan.package)
            if (Selects(selector, path))
                throw PackError(path + " is both in bundle " + plan.bundles[b].name + " and in the package");
    // A selector that matches nothing is an error, so a misspelt path cannot quietly leave an
    // asset out.
    for (const BundlePlan& bundle : plan.bundles)
        for (const std::string& selector : bundle.assets)
            if (std::none_of(content.tree.begin(), content.tree.end(),
                             [&](const auto& file) { return Selects(selector, file.first); }))
                throw PackError("bundle " + bundle.name + " names " + selector + ", which the content lacks");

    // glTF files carry the buffers and pictures they name, which then are no assets of their own.
    const TreeLookup lookup = [&](const std::string& treePath, std::string& found) -> const std::string* {
        // Finds a file whatever its case and hands back the tree's own spelling through found. The
        // returned pointer leads into the content tree, which must not change while it is in use.
        auto at = byLower.find(Lower(treePath));
        if (at == byLower.end()) return nullptr;
        found = at->second;
        return &content.tree.at(at->second);
    };
    std::set<std::string> takenIn;
    for (const auto& file : content.tree) {
        const std::string& path = file.first;
        const auto& bytes = file.second;
        const bool packed =
            bundleOf.contains(path) || std::any_of(plan.package.begin(), plan.package.end(),
                                                   [&](const auto& s) { return Selects(s, path); });
        if (!packed || !IsGltf(path)) continue;
        PackedGltf gltf = PackGltf(path, bytes, lookup);
        // Only a bundled glTF file removes what it carries from the bundles; one that goes into
        // the package leaves bundled pictures where they are.
        if (bundleOf.contains(path)) takenIn.insert(gltf.files.begin(), gltf.files.end());
        built.packedGltf[path] = std::move(gltf.bytes);
    }
    // Must come before the stages below, which all take the bundled assets from this map. Erasing
    // a path that was in no bundle does nothing.
    for (const std::string& path : takenIn)
        if (!IsGltf(path)) bundleOf.erase(path);

    // References: each must name something the content has; those into other bundles make the
    // bundles' dependencies. A reference into a glTF file may name one of its meshes or clips.
    std::map<std::string, std::vector<std::string>> references;  ///< Asset → tree paths it names.
    for (const auto& [path, b] : bundleOf) {
        for (const std::string& named : FindReferences(path, content.tree.at(path))) {
            if (named.starts_with("builtin/")) continue;
            const std::size_t hash = named.find('#');
            // "Assets/Models/Hero.glb#Body" becomes "assets/models/hero.glb" and then, less the 7
            // characters of "assets/", "models/hero.glb". The part after the # keeps its case and
            // must match exactly. Without a # the whole name is used.
            std::string lower = Lower(named.substr(0, hash));
            if (lower.starts_with("assets/")) lower.erase(0, 7);
            auto target = byLower.find(lower);
            if (target == byLower.end())
                throw PackError(path + " names " + named + ", which the content does not have");
            if (hash != std::string::npos) {
                const std::string part = named.substr(hash + 1);
                // Files other than glTF have no parts, so a # after one of them always fails.
                const std::vector<std::string> parts =
                    IsGltf(target->second) ? GltfPartNames(target->second, content.tree.at(target->second))
                                           : std::vector<std::string>{};
                if (std::find(parts.begin(), parts.end(), part) == parts.end())
                    throw PackError(path + " names " + named + ", which the content does not have");
            }
            // Stored in the tree's spelling, since the lookups below compare paths exactly.
            references[path].push_back(target->second);
        }
    }

    // An asset whose references lead back to it can never be made.
    std::map<std::string, int> state;  ///< 0 unseen, 1 on the path, 2 done.
    std::function<void(const std::string&, std::vector<std::string>&)> visit =
        [&](const std::string& path, std::vector<std::string>& trail) {
            // The reference outlives the recursion below, because a std::map does not move its
            // entries when others are added.
            int& mark = state[path];
            if (mark == 2) return;
            trail.push_back(path);
            // Meeting a path that is still being walked closes a loop. If x names a, a names b and
            // b names a, the trail is x, a, b, a; starting at the first a drops x and reports "a
            // -> b -> a".
            if (mark == 1) {
                std::string loop;
                for (auto at = std::find(trail.begin(), trail.end(), path); at != trail.end(); ++at)
                    loop += (loop.empty() ? "" : " -> ") + *at;
                throw PackError(path + ": its references lead back to it (" + loop + ")");
            }
            mark = 1;
            // A file outside the bundles can be named but has no references recorded, so the walk
            // ends there.
            if (auto found = references.find(path); found != references.end())
                for (const std::string& next : found->second) visit(next, trail);
            mark = 2;
            trail.pop_back();
        };
    // The marks are shared between starts, so what one walk has finished the next ones skip.
    for (const auto& [path, b] : bundleOf) {
        std::vector<std::string> trail;
        visit(path, trail);
    }

    // The bundles each bundle needs, and the asset that makes each need.
    const int count = static_cast<int>(plan.bundles.size());
    std::vector<std::map<int, std::string>> needs(static_cast<std::size_t>(count));
    // References inside a bundle, or to files in none, create no need. The first asset found to
    // need a bundle stays as the reason, as emplace does not overwrite.
    for (const auto& [path, named] : references)
        for (const std::string& target : named)
            if (auto other = bundleOf.find(target);
                other != bundleOf.end() && other->second != bundleOf.at(path))
                needs[bundleOf.at(path)].emplace(other->second, path + " names " + target);
    // Complete lists in load order: a bundle's own needs come before it; a loop is an error.
    std::vector<std::vector<std::int32_t>> complete(static_cast<std::size_t>(count));
    for (int root = 0; root < count; ++root) {
        // Marks are fresh for each root, because its list must be complete in itself. If bundle 0
        // needs 1 and 2, and 1 needs 2, the walk from 0 adds 2, then 1, and skips 2 the second
        // time: the list is 2, 1.
        std::vector<int> mark(static_cast<std::size_t>(count), 0);
        std::vector<std::string> why;
        std::function<void(int)> walk = [&](int b) {
            mark[b] = 1;
            for (const auto& [next, because] : needs[b]) {
                why.push_back(because);
                // A mark of 1 means the bundle is still on the current path. The reasons collected
                // along that path then explain the loop, and the first one supplies the asset that
                // opens the message.
                if (next == root || mark[next] == 1) {
                    std::string chain;
                    for (const std::string& step : why) chain += (chain.empty() ? "" : "; ") + step;
                    throw PackError(why.front().substr(0, why.front().find(" names ")) +
                                    ": the bundles depend on each other in a loop (" + chain + ")");
                }
                if (mark[next] == 0) walk(next);
                why.pop_back();
            }
            mark[b] = 2;
            // Added only after its needs were walked, which puts them ahead of it. The root itself
            // is not in its own list.
            if (b != root) complete[root].push_back(b);
        };
        walk(root);
    }

    // The bundles themselves, and their records.
    std::map<std::string, std::string> keys;  ///< Manifest key → asset, for collisions.
    built.bundleBytes.resize(static_cast<std::size_t>(count));
    for (int b = 0; b < count; ++b) {
        kiln::BundleWriter writer(options.compressionLevel);
        // The map is sorted by path, so entries are added in the same order for the same content.
        // Packed swaps in the self-contained form of glTF files.
        for (const auto& [path, holder] : bundleOf)
            if (holder == b) writer.Add("assets/" + path, built.Packed(path));
        built.bundleBytes[b] = writer.Finish();
        SerNode node;
        node.name = plan.bundles[b].name;
        // Nodes are added in plan order, so a node's place in the list equals its index in the
        // plan; the lookups through Find below rely on that.
        node.idx = b;
        node.hash = Md5(built.bundleBytes[b]);
        node.size = SizeInKB(built.bundleBytes[b].size());
        node.depends = complete[b];
        built.manifest.nodes.push_back(std::move(node));
    }
    for (const auto& [path, b] : bundleOf) {
        auto key = AssetKey(path);
        if (!key) continue;
        // The extension is not part of the key, so "resources/icon.png" and "resources/icon.mat"
        // collide as "icon".
        auto [at, added] = keys.emplace(key->first, path);
        if (!added) throw PackError(path + " and " + at->second + " have the same key " + key->first);
        built.manifest.infos.push_back(SerResInfo{key->first, b, key->second, ""});
    }
    // On-demand bundles stay nodes, so that their assets resolve; the list says where they come from.
    for (const std::string& name : plan.dlc) {
        // Hash and size are copied, so this has to follow the loop that fills in the nodes.
        const SerNode& node = built.manifest.nodes[*built.Find(name)];
        built.manifest.DLCList.push_back(DLCBundles{node.name, node.hash, node.size});
    }
    // The app fetches these from the bundle-patch server into its own folder, checked by this md5.
    for (const std::string& name : plan.bundlePatches) built.manifest.nodes[*built.Find(name)].isPatch = true;

    if (!plan.scriptFolder.empty()) {
        // The prefix is cut off as plain text: with "lua/" as the folder, "lua/ui/main.lua" is
        // stored as "ui/main.lua".
        for (const auto& [path, bytes] : content.tree)
            if (path.starts_with(plan.scriptFolder))
                built.scripts[path.substr(plan.scriptFolder.size())] = bytes;
        if (built.scripts.empty())
            throw PackError("the script folder " + plan.scriptFolder + " holds no scripts");
    }
    return built;
}

std::string ScriptPackage(const Built& built, std::uint32_t from, const vq::gnb::ScriptFiles* older) {
    vq::gnb::PackageSource source;
    source.fromVersion = from;
    source.toVersion = built.content.plan.scriptVersion;
    source.key = PackageKey(built.content);
    source.files = built.scripts;
    source.older = older;
    // Turns a refusal of the package's input into the error type used elsewhere here.
    try {
        const std::vector<std::uint8_t> bytes = vq::gnb::WritePackage(source);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::invalid_argument& error) {
        throw PackError(std::string("the script package: ") + error.what());
    }
}

// The reference points into this Built and lasts no longer than it does. A path the content lacks
// makes at() throw.
const std::string& Built::Packed(const std::string& path) const {
    const auto gltf = packedGltf.find(path);
    return gltf != packedGltf.end() ? gltf->second : content.tree.at(path);
}

std::optional<std::size_t> Built::Find(const std::string& name) const {
    const auto& bundles = content.plan.bundles;
    for (std::size_t b = 0; b < bundles.size(); ++b)
        if (bundles[b].name == name) return b;
    return std::nullopt;
}

// True when the plan lists the name as on-demand, as a bundle patch or in a pack. Names are
// compared exactly, and one found nowhere gives false.
bool Built::TravelsApart(const std::string& name) const {
    const ContentPlan& plan = content.plan;
    if (std::find(plan.dlc.begin(), plan.dlc.end(), name) != plan.dlc.end()) return true;
    if (std::find(plan.bundlePatches.begin(), plan.bundlePatches.end(), name) != plan.bundlePatches.end())
        return true;
    for (const PackPlan& pack : plan.packs)
        if (std::find(pack.bundles.begin(), pack.bundles.end(), name) != pack.bundles.end()) return true;
    return false;
}

Built BuildExtras(const PackOptions& options, const Built& base) {
    // Only the plan is exchanged, so the content is read again and the result shares nothing with
    // the base build.
    PackOptions extras = options;
    extras.plan = base.content.plan.extras;
    return Build(extras);
}

}  // namespace hbr::pack
