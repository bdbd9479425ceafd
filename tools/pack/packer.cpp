#include "tools/pack/packer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "services/manifest/bundle_location.h"
#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"
#include "tools/pack/binary_patch.h"
#include "tools/pack/built.h"
#include "tools/pack/packed_file.h"

namespace hbr::pack {
namespace {

using Json = nlohmann::json;

/// The name a file has in the package's bundles/ folder beside the bundles of the same name: every "."
/// but the last becomes "$" ("a.b.c" is "a$b.c").
std::string PackageName(const std::string& name) {
    std::string changed = name;
    std::replace(changed.begin(), changed.end(), '.', '$');
    return res::ReplaceLastOccurrence(changed, "$", ".");
}

const std::string& Bytes(const Built& built, const std::string& bundle) {
    return built.bundleBytes[*built.Find(bundle)];
}

/// Bundle `b` of `built` as a node of a patch manifest, its dependencies by name.
SerPatchNode PatchNode(const Built& built, std::size_t b, std::int32_t idx) {
    const SerNode& node = built.manifest.nodes[b];
    SerPatchNode patched;
    patched.name = node.name;
    patched.idx = idx;
    patched.hash = node.hash;
    patched.size = node.size;
    for (std::int32_t depend : node.depends) patched.depends.push_back(built.manifest.nodes[depend].name);
    return patched;
}

/// The assets of bundle `b` of `built`, pointing at node `idx` of a patch manifest.
void AddInfos(const Built& built, std::size_t b, std::int32_t idx, SerPatchBundles& patch) {
    for (const SerResInfo& info : built.manifest.infos)
        if (info.bundle == static_cast<std::int32_t>(b))
            patch.infos.push_back({info.path, idx, info.ext, info.name});
}

/// The bundles of `later`, by index, that are new or whose bytes differ from `earlier`'s bundle of the
/// same name.
std::vector<std::size_t> Changed(const Built& earlier, const Built& later) {
    std::map<std::string, std::string> hashes;
    for (const SerNode& node : earlier.manifest.nodes) hashes[node.name] = node.hash;
    std::vector<std::size_t> changed;
    for (std::size_t b = 0; b < later.manifest.nodes.size(); ++b) {
        const SerNode& node = later.manifest.nodes[b];
        auto known = hashes.find(node.name);
        if (known == hashes.end() || known->second != node.hash) changed.push_back(b);
    }
    return changed;
}

/// The launch configuration's fields, with empty file lists.
Json LaunchConfig(std::uint32_t scriptVersion) {
    return {{"major_ver", kMajorVersion}, {"script", Json::array()},  {"script_hash", Json::array()},
            {"script_sz", Json::array()}, {"spb", Json::array()},     {"spb_hash", Json::array()},
            {"cw", Json::array()},        {"cw_hash", Json::array()}, {"cw_sz", Json::array()},
            {"version", scriptVersion},   {"closeRes2Bundle", false}, {"closeP2PUpdate", false}};
}

/// The script package that changes `base`'s scripts into `later`'s, or none when they are the same.
/// Throws PackError when they changed but their version did not rise.
std::optional<std::string> ScriptChange(const Built& base, const Built& later) {
    if (later.scripts.empty() || later.scripts == base.scripts) return std::nullopt;
    const std::uint32_t from = base.content.plan.scriptVersion;
    if (base.scripts.empty()) throw PackError("the earlier content has no scripts to patch");
    if (later.content.plan.scriptVersion <= from)
        throw PackError("the scripts changed, but their version " +
                        std::to_string(later.content.plan.scriptVersion) + " is not above the earlier " +
                        std::to_string(from));
    return ScriptPackage(later, from, &base.scripts);
}

/// The packed patches: each pack's files back to back (its bundles, then its bases), LZMA-packed, with
/// its configuration, the pack list, the unpack index and the pack set manifest of what they supply.
void AddPacks(const Built& built, FileSet& package) {
    const ContentPlan& plan = built.content.plan;
    if (plan.packs.empty()) return;
    SerPatchBundles packSet;
    packSet.version = plan.resourceVersion;
    std::string list, index;
    for (const PackPlan& pack : plan.packs) {
        std::string cfg, unpacked;
        const auto add = [&](const std::string& name, const std::string& bytes) {
            if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                throw PackError(name + " is too large for a pack, which holds files below 2 GiB");
            cfg += name + "\n" + std::to_string(bytes.size()) + "\n";
            unpacked += bytes;
        };
        for (const std::string& bundle : pack.bundles) {
            add(bundle, Bytes(built, bundle));
            packSet.nodes.push_back(
                PatchNode(built, *built.Find(bundle), static_cast<std::int32_t>(packSet.nodes.size())));
        }
        for (const std::string& bundle : pack.bases) {
            const std::string& bytes = Bytes(built, bundle);
            add(bundle + ".base", bytes);
            packSet.assets.push_back({bundle + ".base", Md5(bytes), SizeInKB(bytes.size())});
        }
        package["extra_patch/pack_cfg/" + pack.key] = cfg;
        package["extra_patch/packed_patches/" + pack.key + ".pak"] = PackFile(unpacked);
        list += pack.key + "\n";
        // The unpacked file is named for its content: a device keeps an unpacked pack for as long as its
        // path is listed, so a pack whose files change under the same key must get a path of its own.
        index += pack.key + "\n" + pack.key + "." + Md5(unpacked) + ".unpack\n";
    }
    package["extra_patch/pack_cfg/packed_patches.bytes"] = list;
    package["extra_patch/pack_cfg/unpacked_md5.bytes"] = index;
    package["extra_patch/pack_cfg/res_patch_p2p.json"] = packSet.ToJson();
}

/// The on-demand bundles that the package carries, behind the presence switch "dlc.manifest".
void AddPackagedDlc(const Built& built, FileSet& package) {
    const ContentPlan& plan = built.content.plan;
    if (plan.packagedDlc.empty()) return;
    SerBundles carried;
    for (const DLCBundles& dlc : built.manifest.DLCList)
        if (std::find(plan.packagedDlc.begin(), plan.packagedDlc.end(), dlc.name) != plan.packagedDlc.end()) {
            carried.DLCList.push_back(dlc);
            package["extra_patch/dlc/" + dlc.name] = Bytes(built, dlc.name);
        }
    package["extra_patch/dlc/dlc.manifest"] = carried.ToJson();
}

/// The packaged extras: the bundles that the newer state changed, in bundles/ under their package names
/// (and in place of the older ones where the names are the same), each with the reverse patch that
/// rebuilds its older bytes ("<name>.base", the base of the server's binary patches); their patch
/// manifest; and the launch configuration and script change of the newer scripts.
void AddExtras(const PackOptions& options, const Built& base, FileSet& package) {
    const Built extras = BuildExtras(options, base);
    SerPatchBundles manifest;
    manifest.version = extras.content.plan.resourceVersion;
    for (std::size_t b : Changed(base, extras)) {
        const std::string& name = extras.content.plan.bundles[b].name;
        if (base.TravelsApart(name))
            throw PackError("the packaged extras change " + name + ", which travels packed or on demand");
        const std::string& newer = extras.bundleBytes[b];
        const auto idx = static_cast<std::int32_t>(manifest.nodes.size());
        manifest.nodes.push_back(PatchNode(extras, b, idx));
        AddInfos(extras, b, idx, manifest);
        package["bundles/" + PackageName(name)] = newer;
        if (!base.Find(name)) continue;
        const std::string& older = Bytes(base, name);
        const BinaryPatch reverse = MakeBinaryPatch(newer, older);
        BDPatchMsg message{reverse.segments, name, name + ".base_patch", name + ".base", Md5(older)};
        package["bundles/" + PackageName(name + ".base_patch")] = reverse.patch;
        package["bundles/" + PackageName(name + ".base_patch_info")] = message.ToJson();
        manifest.patchs.push_back({name + ".base", name + ".base_patch", name, manifest.nodes.back().hash});
    }
    package["extra_patch/res/res_patch_p2p.json"] = manifest.ToJson();
    package["extra_patch/cfg/cfg.json"] = LaunchConfig(extras.content.plan.scriptVersion).dump(2) + "\n";
    if (std::optional<std::string> scripts = ScriptChange(base, extras))
        package["extra_patch/cfg/luascript.0.1.gnb"] = *scripts;
}

/// The base files that an app packed from `base` holds or rebuilds, by bundle name: the bytes of each
/// bundle that a pack carries as "<name>.base", and of each that the packaged extras replace.
std::map<std::string, const std::string*> Bases(const Built& base, const std::optional<Built>& extras) {
    std::map<std::string, const std::string*> bases;
    for (const PackPlan& pack : base.content.plan.packs)
        for (const std::string& bundle : pack.bases) bases[bundle] = &Bytes(base, bundle);
    if (extras)
        for (std::size_t b : Changed(base, *extras))
            if (base.Find(extras->content.plan.bundles[b].name))
                bases[extras->content.plan.bundles[b].name] =
                    &Bytes(base, extras->content.plan.bundles[b].name);
    return bases;
}

}  // namespace

FileSet BuildPackage(const PackOptions& options) {
    const Built built = Build(options);
    const Content& content = built.content;
    FileSet package;
    for (const auto& [path, bytes] : content.tree)
        for (const std::string& selector : content.plan.package)
            if (Selects(selector, path)) package[path] = built.Packed(path);
    for (std::size_t b = 0; b < built.bundleBytes.size(); ++b)
        if (!built.TravelsApart(content.plan.bundles[b].name))
            package["bundles/" + content.plan.bundles[b].name] = built.bundleBytes[b];
    package["res_cfg.json"] = built.manifest.ToJson();
    if (!built.scripts.empty()) package[std::string(kBaseScripts)] = ScriptPackage(built, 0, nullptr);
    Json urls = {{"bootstrap", {options.server + "/bootstrap.json"}}};
    package["bootstrap.json"] = urls.dump(2) + "\n";
    AddPacks(built, package);
    AddPackagedDlc(built, package);
    if (!content.plan.extras.empty()) AddExtras(options, built, package);
    return package;
}

FileSet BuildServerTree(const PackOptions& laterOptions, const PackOptions& baseOptions) {
    const Built later = Build(laterOptions);
    const Built base = Build(baseOptions);
    std::optional<Built> baseExtras;
    if (!base.content.plan.extras.empty()) baseExtras = BuildExtras(baseOptions, base);
    const std::map<std::string, const std::string*> bases = Bases(base, baseExtras);
    const std::string platform = Setting(later.content, "platform").value_or("android");
    const std::string patchBase =
        "patches/" + laterOptions.branch + "/" + laterOptions.cfgId + "/" + platform;
    FileSet tree;

    // Bundles that are new or whose bytes changed, with the assets that lie in them. A bundle whose
    // earlier bytes the app holds as a base comes as a binary patch from that base; every one is also
    // published whole, for a patch that fails.
    SerPatchBundles patch;
    patch.version = later.content.plan.resourceVersion;
    const auto publish = [&](const std::string& name, const std::string& bytes) {
        tree[patchBase + "/res/" + name] = bytes;
        patch.assets.push_back({name, Md5(bytes), SizeInKB(bytes.size())});
    };
    for (std::size_t b : Changed(base, later)) {
        const std::string& name = later.content.plan.bundles[b].name;
        // The app checks its on-demand bundles against its own manifest's md5.
        if (std::find(base.content.plan.dlc.begin(), base.content.plan.dlc.end(), name) !=
            base.content.plan.dlc.end())
            throw PackError("the on-demand bundle " + name +
                            " changed; the app checks it against its own md5");
        const auto idx = static_cast<std::int32_t>(patch.nodes.size());
        patch.nodes.push_back(PatchNode(later, b, idx));
        SerPatchNode& node = patch.nodes.back();
        AddInfos(later, b, idx, patch);
        if (name == "shader.j") patch.shaderHash = node.hash;
        tree[patchBase + "/res/" + name] = later.bundleBytes[b];
        auto found = bases.find(name);
        if (found == bases.end()) continue;
        node.isUsePPatch = true;
        const BinaryPatch forward = MakeBinaryPatch(*found->second, later.bundleBytes[b]);
        const std::string baseName = name + ".base", patchName = name + ".patch.bytes";
        BDPatchMsg message{forward.segments, baseName, patchName, name, node.hash};
        publish(baseName, *found->second);
        publish(patchName, forward.patch);
        publish(name + ".patch.json", message.ToJson());
        patch.patchs.push_back({baseName, patchName, name, node.hash});
    }
    const std::string patchText = patch.ToJson();
    tree[patchBase + "/res/res_patch_p2p.json"] = patchText;
    tree[patchBase + "/res/res_patch.json"] = patchText;

    // On-demand bundles and bundle-patch files, as the app's manifest lists them: it checks them by the
    // md5 it carries. A later state that changes one sends the change as a patch bundle above.
    for (const DLCBundles& dlc : base.manifest.DLCList)
        tree["dlc/" + laterOptions.branch + "/" + platform + "/" + dlc.name] = Bytes(base, dlc.name);
    for (const SerNode& node : base.manifest.nodes)
        if (node.isPatch)
            tree["bundle_patches/" + laterOptions.branch + "/" + platform + "/" + node.name] =
                Bytes(base, node.name);

    // Scripts, newest first: the change to the later version when they changed, then the base package.
    Json cfg = LaunchConfig(later.content.plan.scriptVersion);
    const auto script = [&](const std::string& name, const std::string& bytes) {
        tree[patchBase + "/cfg/" + name] = bytes;
        cfg["script"].push_back(name);
        cfg["script_hash"].push_back(Md5(bytes));
        cfg["script_sz"].push_back(SizeInKB(bytes.size()));
    };
    if (std::optional<std::string> change = ScriptChange(base, later))
        script("luascript." + std::to_string(base.content.plan.scriptVersion) + "." +
                   std::to_string(later.content.plan.scriptVersion) + ".gnb",
               *change);
    if (!base.scripts.empty()) script(std::string(kBaseScripts), ScriptPackage(base, 0, nullptr));
    tree[patchBase + "/cfg/cfg.json"] = cfg.dump(2) + "\n";

    // The bootstrap document: the patch, bundle-patch and on-demand bases on this server.
    Json items = Json::parse(later.content.plan.bootstrapItems);
    items["patch_url"] = {laterOptions.server + "/patches"};
    items["bundle_url"] = {laterOptions.server + "/bundle_patches"};
    items["dlc_url"] = {laterOptions.server + "/dlc"};
    Json document = {{"formal", items}};
    if (auto version = Setting(later.content, "appVersion")) document["version"] = *version;
    tree["bootstrap.json"] = document.dump(2) + "\n";
    return tree;
}

void WriteFolder(const FileSet& files, const std::filesystem::path& out, const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path target = fs::absolute(out).lexically_normal();
    std::random_device seed;
    const fs::path staging =
        target.parent_path() / (target.filename().string() + ".new-" + std::to_string(seed()));
    const fs::path old =
        target.parent_path() / (target.filename().string() + ".old-" + std::to_string(seed()));
    try {
        fs::create_directories(target.parent_path());
        fs::create_directories(staging);
        for (const auto& [path, bytes] : files) {
            const fs::path file = staging / prefix / path;
            fs::create_directories(file.parent_path());
            std::ofstream stream(file, std::ios::binary);
            stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            stream.close();
            if (!stream) throw PackError(file.string() + ": the file cannot be written");
        }
        // The new folder takes the old one's place; the old one goes only once that has happened.
        const bool existed = fs::exists(target);
        if (existed) fs::rename(target, old);
        fs::rename(staging, target);
        if (existed) fs::remove_all(old);
    } catch (const fs::filesystem_error& error) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw PackError(target.string() + ": the folder cannot be written: " + error.what());
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
}

}  // namespace hbr::pack
