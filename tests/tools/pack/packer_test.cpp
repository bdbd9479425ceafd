/*
 * Small content trees are written to a scratch folder, packed with BuildPackage or
 * BuildServerTree, and the resulting maps of path to bytes are checked, partly by loading them
 * again through the engine's own bundle and script classes. WriteGame lays down a shared game of
 * three bundles, Options points the packer at a plan in that content, and a test writes further
 * plans or changed files beside it. Where two states are compared, the game folder is copied to a
 * later folder first and changed there, so the order of copy and writes matters. Error cases go
 * through Failure, which turns a PackError into its message.
 */
#include "tools/pack/packer.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "gltf_builder.h"
#include "host/lua_state.h"
#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "native/gnback/package.h"
#include "native/kiln_vq.h"
#include "services/lua_utils.h"
#include "services/manifest/res_index.h"
#include "temp_folder.h"

namespace hbr::pack {
namespace {

// Every test gets a fresh fixture, so plans and content written by one test do not reach another.
class PackerTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        // Templates name their components by type string and Png makes a texture, so the base
        // set-up and both registrations have to come before any test body.
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterAssetTypes();
    }
    // The pixels are never set, because only the size counts: Png(1) and Png(2) give different
    // bytes, and a loaded picture can be told by its width.
    static std::string Png(int side) {
        kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(side, side);
        std::string png = texture->EncodeToPNG();
        // The encoded bytes are already in the string, so the texture can go before the return.
        kiln::DestroyImmediate(texture);
        return png;
    }
    // The path is relative to content/. An existing file is replaced, which the tests use to
    // rewrite a plan between two builds. Binary mode keeps PNG and buffer bytes as they are, and
    // the temporary stream closes at the end of the statement, so the file is complete before the
    // packer reads it.
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = folder / ("content/" + path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    /// A content folder of three bundles: ui names a material in mats, which names a texture in art.
    void WriteGame() {
        // The tree entry lays game/ at the root, so game/resources/Top.txt is packed as
        // resources/Top.txt. The order of the bundles matters too: the tests expect ui.j, mats.j
        // and art.j as nodes 0, 1 and 2 of the manifest.
        Write("pack.json", R"({
            "tree": [ { "from": "game", "to": "" } ],
            "package": [ "settings.json", "scenes/", "shaders/" ],
            "bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                         { "name": "mats.j", "assets": [ "resources/mats/" ] },
                         { "name": "art.j", "assets": [ "resources/art/", "resources/Top.txt" ] } ],
            "scripts": { "folder": "lua", "version": 3 } })");
        Write("game/settings.json", R"({ "platform": "pc", "appVersion": "1.0.0" })");
        Write("game/scenes/Start.scene", R"({ "objects": [] })");
        Write("game/lua/main.lua", "return 1");
        // The capital letter is kept on disk, while the index is later asked for this file as
        // "top".
        Write("game/resources/Top.txt", "top");
        Write("game/resources/art/dot.png", Png(1));
        Write("game/resources/mats/dot.mat",
              R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "resources/art/dot.png" } })");
        Write(
            "game/resources/ui/panel.template",
            R"({ "name": "Panel", "components": [ { "type": "MeshFilter", "mesh": { "asset": "builtin/Quad" } },
                   { "type": "MeshRenderer", "materials": [ { "asset": "resources/mats/dot.mat" } ] } ] })");
    }
    // Each call returns a fresh set, so a test may change its copy, as the server test does with
    // the address. The plan is named relative to the content folder.
    PackOptions Options(const std::string& plan = "pack.json") const {
        PackOptions options;
        options.content = folder / "content";
        options.plan = plan;
        options.compressionLevel = 3;
        // The built-in shader the materials name, laid over the tree from outside it.
        options.extra = {
            {"shaders/Unlit.shader", std::filesystem::path(HBR_CONTENT_DIR) / "shaders/Unlit.shader"}};
        return options;
    }
    // Returns the message of the PackError, or an empty string when the package was built. An
    // exception of another type is not caught and fails the test through gtest.
    static std::string Failure(const PackOptions& options) {
        try {
            BuildPackage(options);
        } catch (const PackError& error) {
            return error.what();
        }
        return "";
    }
    // Root of all that a test writes: input goes under content/, and written packages go beside
    // it, so that packing does not pick up its own output.
    hbr::test::TempFolder folder;
};

TEST_F(PackerTest, ThePackageHoldsBundlesWithCompleteDependenciesThatLoadAcrossEachOther) {
    WriteGame();
    const FileSet package = BuildPackage(Options());
    EXPECT_EQ(BuildPackage(Options()), package);  // The same input gives the same bytes.
    for (const char* path :
         {"settings.json", "scenes/Start.scene", "shaders/Unlit.shader", "bundles/ui.j", "bundles/mats.j",
          "bundles/art.j", "res_cfg.json", "luascript.0.gnb", "bootstrap.json"})
        EXPECT_TRUE(package.contains(path)) << path;
    // An asset that went into a bundle is not packed loose as well: Top.txt travels in art.j
    // alone.
    EXPECT_FALSE(package.contains("resources/Top.txt"));

    // Nodes come in the order of the plan, and depends holds indexes into that list: ui is 0, mats
    // 1, art 2.
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    ASSERT_EQ(manifest.nodes.size(), 3u);
    // ui needs mats, which needs art: ui's list holds both, art first.
    EXPECT_EQ(manifest.nodes[0].depends, (std::vector<std::int32_t>{2, 1}));
    // mats names only the texture in art, which is node 2, and art names nothing.
    EXPECT_EQ(manifest.nodes[1].depends, std::vector<std::int32_t>{2});
    EXPECT_TRUE(manifest.nodes[2].depends.empty());
    // The size is in units of 1024 bytes, rounded up: 1024 bytes give 1, and 1025 bytes give 2.
    EXPECT_EQ(manifest.nodes[0].size,
              static_cast<std::int32_t>((package.at("bundles/ui.j").size() + 1023) / 1024));

    // The written package, read as the game reads it.
    WriteFolder(package, folder / "package", "assets");
    // The folders are set through free functions and not handed to the index, so this comes before
    // the index and the bundles are used.
    kiln::io::SetPackage(folder / "package");
    kiln::io::SetDataFolder(folder / "data");
    res::AllResInfo index;
    index.Init(std::make_shared<SerBundles>(SerBundles::Load(folder / "package/assets/res_cfg.json")),
               nullptr, nullptr);
    const res::ResInfo* panel = index.Get("ui/panel");
    ASSERT_NE(panel, nullptr);
    // The panel's own bundle and the two it depends on.
    ASSERT_EQ(panel->bundles.size(), 3u);
    kiln::Ref<kiln::AssetBundle> own;
    // All three are loaded, but only the last one stays in own, so the list must end with the
    // panel's own bundle. No reference to the other two is held here, yet the material and texture
    // checked below have to come out of them.
    for (const auto& bundle : panel->bundles)
        own = kiln::AssetBundle::LoadFromFile(bundle->file, bundle->offset);
    // Inside a bundle an asset goes by its full name, here assets/resources/ui/panel.template,
    // while the index key ui/panel has neither the leading folders nor the extension.
    kiln::Ref<kiln::Sceno> made = own->LoadAsset<kiln::Sceno>("assets/resources/" + panel->path + panel->ext);
    ASSERT_TRUE(made);
    kiln::Material* material = made->GetComponent<kiln::MeshRenderer>()->sharedMaterial();
    ASSERT_NE(material, nullptr);
    // Width 1 shows that the Png(1) picture was reached from the panel in ui.j through the
    // material in mats.j to art.j.
    EXPECT_EQ(material->mainTexture()->width(), 1);
    EXPECT_EQ(index.Get("top")->bundles.back()->origin, "art.j");

    // The base script package opens with the game's key.
    auto scripts = vq::gnb::Package::FromBytes(package.at("luascript.0.gnb"), "luascript.0.gnb");
    // The header is unsealed with the default key and the result given to Init before a script is
    // looked up with Find.
    scripts.Init(vq::gnb::Unseal(scripts.Header(), DefaultPackageKey));
    EXPECT_EQ(scripts.Header().toVersion, 3u);
    EXPECT_EQ(scripts.Find("main.lua").bytes, "return 1");
}

TEST_F(PackerTest, MissingReferencesLoopsAndCollisionsAreErrorsNamingTheAsset) {
    WriteGame();
    // Each case adds one bad file and expects a part of the message. The bundle loop runs art to
    // ui to mats and back to art. The a and b templates lie in the same bundle, so theirs is a
    // loop between assets, not bundles. panel.txt collides with panel.template because the key
    // drops the extension.
    const struct {
        const char* path;
        const char* text;
        const char* names;
    } cases[] = {
        {"game/resources/ui/lost.template", R"({ "template": "ui/nowhere" })",
         "resources/ui/lost.template names"},
        {"game/resources/mats/bad.mat",
         R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "art/none.png" } })",
         "resources/mats/bad.mat names art/none.png"},
        // art names ui, which already needs art through mats.
        {"game/resources/art/back.template", R"({ "template": "ui/panel" })", "in a loop"},
        {"game/resources/ui/a.template", R"({ "template": "ui/b" })", "lead back"},
        {"game/resources/ui/panel.txt", "a second ui/panel", "the same key ui/panel"},
        {"game/resources/ui/broken.template", "{ not json", "resources/ui/broken.template"},
    };
    for (const auto& c : cases) {
        Write(c.path, c.text);
        // Only ui/a.template ends this way; it needs a partner that names it back before the two
        // form a loop.
        if (std::string(c.path).ends_with("a.template"))
            Write("game/resources/ui/b.template", R"({ "template": "ui/a" })");
        const std::string failure = Failure(Options());
        EXPECT_NE(failure.find(c.names), std::string::npos) << c.path << ": " << failure;
        // Both files go again, so that the next case fails for its own reason only. Removing
        // b.template when it was never written just returns false.
        std::filesystem::remove(folder / ("content/" + std::string(c.path)));
        std::filesystem::remove(folder / "content/game/resources/ui/b.template");
    }
    // With the bad files gone the content packs again, so each failure above came from its case
    // and not from the shared game.
    EXPECT_EQ(Failure(Options()), "");

    // The first bundle takes the whole ui folder, so the panel is already in a.j when b.j lists it
    // by name.
    Write("two.json", R"({ "tree": [ { "from": "game", "to": "" } ],
                           "bundles": [ { "name": "a.j", "assets": [ "resources/ui/" ] },
                                        { "name": "b.j", "assets": [ "resources/ui/panel.template" ] } ] })");
    EXPECT_NE(Failure(Options("two.json")).find("resources/ui/panel.template is in two bundles"),
              std::string::npos);
    Write("escape.json", R"({ "tree": [ { "from": "../outside", "to": "" } ] })");
    EXPECT_NE(Failure(Options("escape.json")).find("not a relative path"), std::string::npos);
}

TEST_F(PackerTest, TheServerTreeCarriesWhatChangedSinceTheEarlierState) {
    WriteGame();
    // The later state: another texture and one more script; the scripts' version rises.
    std::filesystem::copy(folder / "content/game", folder / "content/later",
                          std::filesystem::copy_options::recursive);
    // The bundles are the same as in pack.json, so a difference can only come from file contents.
    // The script version goes from 3 to 4, and the resource version 9 must come back in the patch
    // manifest.
    Write("later.json", R"({
        "tree": [ { "from": "later", "to": "" } ],
        "bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                     { "name": "mats.j", "assets": [ "resources/mats/" ] },
                     { "name": "art.j", "assets": [ "resources/art/", "resources/Top.txt" ] } ],
        "scripts": { "folder": "lua", "version": 4 }, "resourceVersion": 9 })");
    // Replaces the copied 1 by 1 picture. Only art.j holds it; mats.j merely names it, so the
    // bytes of mats.j and ui.j stay equal.
    Write("later/resources/art/dot.png", Png(2));
    Write("later/lua/news.lua", "return 2");
    PackOptions later = Options("later.json");
    later.server = "http://127.0.0.1:9000";
    // The later state comes first, the earlier one second; swapping them would turn the change
    // round.
    const FileSet tree = BuildServerTree(later, Options());
    EXPECT_EQ(BuildServerTree(later, Options()), tree);

    const std::string base = "patches/tw/release/pc/";
    const SerPatchBundles patch =
        SerPatchBundles::FromJson(tree.at(base + "res/res_patch_p2p.json"), "patch");
    // A patch carries whole bundles: only the picture changed, yet Top.txt is listed below as well
    // because it shares art.j.
    ASSERT_EQ(patch.nodes.size(), 1u);
    EXPECT_EQ(patch.nodes[0].name, "art.j");
    EXPECT_EQ(patch.version, 9);
    EXPECT_TRUE(tree.contains(base + "res/art.j"));
    EXPECT_FALSE(tree.contains(base + "res/ui.j"));
    ASSERT_EQ(patch.infos.size(), 2u);  // The picture and Top.txt, in art.j.
    EXPECT_EQ(tree.at(base + "res/res_patch.json"), tree.at(base + "res/res_patch_p2p.json"));

    const std::string cfg = tree.at(base + "cfg/cfg.json");
    EXPECT_NE(cfg.find("\"major_ver\": \"5\""), std::string::npos);
    // Newest first: the change, then the base package.
    EXPECT_LT(cfg.find("luascript.3.4.gnb"), cfg.find("luascript.0.gnb"));
    auto scripts = vq::gnb::Package::FromBytes(tree.at(base + "cfg/luascript.3.4.gnb"), "patch");
    scripts.Init(vq::gnb::Unseal(scripts.Header(), DefaultPackageKey));
    // The two numbers in the name luascript.3.4.gnb are the script versions it leads from and to.
    EXPECT_EQ(scripts.Header().fromVersion, 3u);
    EXPECT_EQ(scripts.Find("news.lua").bytes, "return 2");
    EXPECT_NE(tree.at("bootstrap.json").find("http://127.0.0.1:9000/patches"), std::string::npos);

    // Changed scripts whose version does not rise cannot be published.
    Write("later.json",
          R"({ "tree": [ { "from": "later", "to": "" } ], "scripts": { "folder": "lua", "version": 3 } })");
    // The options still name later.json, and the plan is read anew on each call, so rewriting the
    // file is enough. later/lua still holds news.lua, so the scripts differ from the base while
    // both plans say version 3.
    EXPECT_THROW(BuildServerTree(later, Options()), PackError);
}

TEST_F(PackerTest, PacksAndOnDemandBundlesTravelApartTheSameWayEachTime) {
    WriteGame();
    // Each bundle takes a different way: mats.j goes into the pack res_1, ui.j stays in bundles/
    // and also serves that pack as a base, and art.j is delivered on demand but shipped with the
    // package.
    Write("apart.json", R"({ "tree": [ { "from": "game", "to": "" } ],
        "bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                     { "name": "mats.j", "assets": [ "resources/mats/" ] },
                     { "name": "art.j", "assets": [ "resources/art/", "resources/Top.txt" ] } ],
        "packs": [ { "key": "res_1", "bundles": [ "mats.j" ], "bases": [ "ui.j" ] } ],
        "dlc": { "bundles": [ "art.j" ], "packaged": [ "art.j" ] } })");
    const FileSet package = BuildPackage(Options("apart.json"));
    EXPECT_EQ(BuildPackage(Options("apart.json")), package);
    for (const char* gone : {"bundles/mats.j", "bundles/art.j"}) EXPECT_FALSE(package.contains(gone)) << gone;
    EXPECT_TRUE(package.contains("bundles/ui.j"));
    EXPECT_TRUE(package.contains("extra_patch/dlc/art.j"));
    EXPECT_TRUE(package.contains("extra_patch/dlc/dlc.manifest"));
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    ASSERT_EQ(manifest.DLCList.size(), 1u);
    EXPECT_EQ(manifest.DLCList[0].name, "art.j");
    EXPECT_EQ(manifest.nodes.size(), 3u);  // Every bundle stays a node, so that its assets resolve.

    // The pack: its files back to back in the order of its configuration.
    const std::string cfg = package.at("extra_patch/pack_cfg/res_1");
    // The line after the file name starts with its length in the unpacked data. stoul stops at the
    // first character that is not a digit, so the rest of the text does no harm.
    const std::size_t mats = std::stoul(cfg.substr(cfg.find('\n') + 1));
    EXPECT_EQ(cfg.substr(0, cfg.find('\n')), "mats.j");
    EXPECT_NE(cfg.find("\nui.j.base\n"), std::string::npos);
    const std::string pak = package.at("extra_patch/packed_patches/res_1.pak");
    // Reads four bytes, highest first: 00 00 01 02 gives 258. The cast to unsigned char is needed
    // because a plain char may be signed, and a byte of 0x80 or more would then widen with its
    // upper bits set and spoil the sum.
    const auto word = [&](std::size_t at) {
        return std::uint32_t{static_cast<unsigned char>(pak[at])} << 24 |
               std::uint32_t{static_cast<unsigned char>(pak[at + 1])} << 16 |
               std::uint32_t{static_cast<unsigned char>(pak[at + 2])} << 8 |
               static_cast<unsigned char>(pak[at + 3]);
    };
    // The first word is the unpacked length, and the buffer must have that size before
    // decompression writes into it.
    std::vector<std::uint8_t> unpacked(word(0));
    // The span starts at the header, not at the compressed data, while the second argument counts
    // the compressed bytes alone. A result of 0 means success.
    ASSERT_EQ(lzma_decompress(std::span(reinterpret_cast<const std::uint8_t*>(pak.data()), pak.size()),
                              word(4), unpacked),
              0);
    // Two words of header, then the compressed data and nothing after it: a pack of 108 bytes must
    // say 100 here.
    EXPECT_EQ(word(4), pak.size() - 8);
    // The way a bundle travels does not change it: the first file in the pack equals mats.j as the
    // plain plan builds it.
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.begin() + static_cast<std::ptrdiff_t>(mats)),
              BuildPackage(Options()).at("bundles/mats.j"));
    EXPECT_EQ(package.at("extra_patch/pack_cfg/packed_patches.bytes"), "res_1\n");
    // The unpacked file is named for the unpacked bytes, so that a pack changed under its key is new.
    const std::string whole(unpacked.begin(), unpacked.end());
    // Two lines for the pack: its key, then the file name with the MD5 of everything unpacked,
    // bases included, not of the compressed pack.
    EXPECT_EQ(package.at("extra_patch/pack_cfg/unpacked_md5.bytes"),
              "res_1\nres_1." + LuaUtils::GetMD5(whole) + ".unpack\n");
}

TEST_F(PackerTest, ABundlePatchComesFromItsServerByTheMd5ThatTheAppsManifestCarries) {
    WriteGame();
    // A JSON member without outer braces, spliced into each plan of this test, so that the plans
    // split the assets in the same way and the bundles can be compared by content.
    const std::string bundles = R"("bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                                                { "name": "mats.j", "assets": [ "resources/mats/" ] },
                                                { "name": "art.j", "assets": [ "resources/art/", "resources/Top.txt" ] } ])";
    Write("plan.json", R"({ "tree": [ { "from": "game", "to": "" } ], "package": [ "settings.json" ], )" +
                           bundles + R"(, "bundlePatches": [ "art.j" ] })");
    std::filesystem::copy(folder / "content/game", folder / "content/later",
                          std::filesystem::copy_options::recursive);
    Write("later/resources/art/dot.png", Png(2));
    Write("later.json", R"({ "tree": [ { "from": "later", "to": "" } ], )" + bundles + " }");

    const FileSet package = BuildPackage(Options("plan.json"));
    EXPECT_FALSE(package.contains("bundles/art.j"));
    EXPECT_TRUE(package.contains("bundles/ui.j"));
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    // The package under test leaves art.j out, so its expected bytes come from the plain plan over
    // the same game folder.
    const std::string art = BuildPackage(Options()).at("bundles/art.j");
    for (const SerNode& node : manifest.nodes) {
        EXPECT_EQ(node.isPatch, node.name == "art.j") << node.name;
        if (node.name == "art.j") {
            // The hash is taken over the bundle that was left out, so the app can check the file
            // once it arrives.
            EXPECT_EQ(node.hash, LuaUtils::GetMD5(art));
        }
    }

    // The bundle-patch server keeps the bytes the app checks for; the change travels as a patch bundle.
    const FileSet tree = BuildServerTree(Options("later.json"), Options("plan.json"));
    // The bundle with the 1 by 1 picture is served here even though the later state has a new one;
    // the new bytes would not match the hash in the package's manifest.
    EXPECT_EQ(tree.at("bundle_patches/tw/pc/art.j"), art);
    const SerPatchBundles patch =
        SerPatchBundles::FromJson(tree.at("patches/tw/release/pc/res/res_patch_p2p.json"), "res_patch");
    ASSERT_EQ(patch.nodes.size(), 1u);
    EXPECT_EQ(patch.nodes[0].name, "art.j");

    // A base stays in bundles/, so a bundle-patch bundle is none.
    Write("plan.json",
          R"({ "tree": [ { "from": "game", "to": "" } ], )" + bundles +
              R"(, "bundlePatches": [ "art.j" ], "packs": [ { "key": "p", "bases": [ "art.j" ] } ] })");
    EXPECT_NE(Failure(Options("plan.json")).find("the bundle-patch bundle art.j is no base"),
              std::string::npos);
    Write("plan.json", R"({ "tree": [ { "from": "game", "to": "" } ], )" + bundles +
                           R"(, "bundlePatches": [ "art.j" ], "dlc": { "bundles": [ "art.j" ] } })");
    EXPECT_NE(Failure(Options("plan.json")).find("art.j goes both"), std::string::npos);
}

TEST_F(PackerTest, APlanThatSendsABundleTwoWaysOrChangesWhatTheAppChecksIsAnError) {
    WriteGame();
    const std::string bundles = R"("bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                                                { "name": "mats.j", "assets": [ "resources/mats/" ] },
                                                { "name": "art.j", "assets": [ "resources/art/", "resources/Top.txt" ] } ])";
    // delivery is the part of the plan put after the bundles, and says is a piece of the expected
    // message. In the last case the pack p carries art.j, while extras.json describes the later
    // tree, whose larger picture gives art.j other bytes.
    const struct {
        const char* delivery;
        const char* says;
    } cases[] = {
        {R"("packs": [ { "key": "p", "bundles": [ "none.j" ] } ])", "none.j, which is no bundle of the plan"},
        {R"("packs": [ { "key": "p", "bundles": [ "ui.j" ] } ], "dlc": { "bundles": [ "ui.j" ] })",
         "ui.j goes both into the pack p and on demand"},
        {R"("packs": [ { "key": "a/b", "bases": [ "ui.j" ] } ])", "is not a file name"},
        {R"("packs": [ { "key": "p" }, { "key": "p" } ])", "two packs are keyed p"},
        {R"("dlc": { "bundles": [ "art.j" ], "packaged": [ "ui.j" ] })", "ui.j is not delivered on demand"},
        {R"("dlc": { "bundles": [ "art.j" ] }, "packs": [ { "key": "p", "bases": [ "art.j" ] } ])",
         "no base of binary patches"},
        {R"("packs": [ { "key": "p", "bundles": [ "art.j" ] } ], "extras": "extras.json")",
         "the packaged extras change art.j"},
    };
    // Only the last case names this plan. It points at the later folder, which has to exist and
    // hold the changed picture before the loop starts.
    Write("extras.json", "{ \"tree\": [ { \"from\": \"later\", \"to\": \"\" } ], " + bundles + " }");
    std::filesystem::copy(folder / "content/game", folder / "content/later",
                          std::filesystem::copy_options::recursive);
    Write("later/resources/art/dot.png", Png(2));
    for (const auto& c : cases) {
        Write("plan.json",
              "{ \"tree\": [ { \"from\": \"game\", \"to\": \"\" } ], " + bundles + ", " + c.delivery + " }");
        const std::string failure = Failure(Options("plan.json"));
        EXPECT_NE(failure.find(c.says), std::string::npos) << c.delivery << " gave " << failure;
    }
    // The app checks its on-demand bundles against its own manifest: a later state may not change them.
    Write("plan.json", "{ \"tree\": [ { \"from\": \"game\", \"to\": \"\" } ], " + bundles +
                           R"(, "dlc": { "bundles": [ "art.j" ] } })");
    Write("later.json", "{ \"tree\": [ { \"from\": \"later\", \"to\": \"\" } ], " + bundles + " }");
    // Caught by hand because the message is checked as well as the type; without an exception
    // ADD_FAILURE records the error.
    try {
        BuildServerTree(Options("later.json"), Options("plan.json"));
        ADD_FAILURE() << "a changed on-demand bundle was published";
    } catch (const PackError& error) {
        EXPECT_NE(std::string(error.what()).find("the on-demand bundle art.j changed"), std::string::npos);
    }
}

TEST_F(PackerTest, WritingAFolderReplacesItWhole) {
    // The second call writes neither a.txt nor sub, so both can only disappear if the folder is
    // replaced and not merged into.
    WriteFolder({{"a.txt", "a"}, {"sub/b.txt", "b"}}, folder / "out");
    WriteFolder({{"c.txt", "c"}}, folder / "out");
    EXPECT_TRUE(std::filesystem::exists(folder / "out/c.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out/sub"));
    std::size_t siblings = 0;
    // Counts what lies beside out in the scratch folder, adding 1 for each other name. This test
    // must therefore write nothing else there, and so does without WriteGame.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        siblings += entry.path().filename() != "out";
    EXPECT_EQ(siblings, 0u);  // No staging folder is left behind.
}

TEST_F(PackerTest, AGltfWithFilesBesideItIsPackedAsOneFileThatLoadsOnItsOwn) {
    // models.j is node 0 and ui.j node 1. The art folder is in no bundle, so the picture can reach
    // the package only inside the model.
    Write("models.json", R"({ "tree": [ { "from": "game", "to": "" } ],
        "bundles": [ { "name": "models.j", "assets": [ "resources/models/" ] },
                     { "name": "ui.j", "assets": [ "resources/ui/" ] } ] })");
    // A quad whose buffer lies beside it, and a picture one folder over.
    hbr::test::GltfBuilder gltf;
    const int corners = gltf.Positions({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // Two triangles share the diagonal from corner 0 to corner 2, so the mesh has four vertices
    // and six indices.
    gltf.Mesh("Body",
              {{{"attributes", {{"POSITION", corners}}}, {"indices", gltf.Indices({0, 1, 2, 0, 2, 3})}}});
    // The address is relative to the model's folder and percent-encoded: it leads from
    // resources/models to "resources/art/skin tone.png".
    gltf.json["images"] = {{{"uri", "../art/skin%20tone.png"}}};
    // Writes the model again with another buffer address; geometry and picture stay the same, so
    // the error cases differ only in what they pass.
    const auto writeModel = [&](const std::string& binUri) {
        Write("game/resources/models/Hero.gltf", gltf.Gltf(binUri));
    };
    writeModel("hero%20data.bin");
    Write("game/resources/models/hero data.bin", gltf.bin);
    Write("game/resources/art/skin tone.png", Png(2));
    // The part after # picks a mesh inside the model. The reference is in lower case although the
    // file on disk is Hero.gltf.
    Write("game/resources/ui/hero.template", R"({ "name": "Hero", "components": [
        { "type": "MeshFilter", "mesh": { "asset": "resources/models/hero.gltf#Body" } } ] })");

    const FileSet package = BuildPackage(Options("models.json"));
    EXPECT_EQ(BuildPackage(Options("models.json")), package);  // The same input gives the same bytes.
    WriteFolder(package, folder / "package", "assets");
    kiln::Ref<kiln::AssetBundle> models =
        kiln::AssetBundle::LoadFromFile((folder / "package/assets/bundles/models.j").string());
    EXPECT_EQ(models->GetAllAssetNames(), std::vector<std::string>{"assets/resources/models/hero.gltf"})
        << "the buffer travels inside the model";
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    EXPECT_EQ(manifest.nodes[1].depends, std::vector<std::int32_t>{0}) << "ui needs the model's bundle";
    // The bundle is not kept in a variable: Resolve finds the template by name among the loaded
    // bundles, and its mesh comes from models.j, loaded before.
    kiln::AssetBundle::LoadFromFile((folder / "package/assets/bundles/ui.j").string());
    kiln::Ref<kiln::Sceno> hero =
        kiln::AssetBundles::Resolve("resources/ui/hero.template", kiln::Types::Of<kiln::Sceno>())
            .As<kiln::Sceno>();
    ASSERT_TRUE(hero);
    kiln::Mesh* mesh = hero->GetComponent<kiln::MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), "Body");
    EXPECT_EQ(mesh->vertexCount(), 4);
    // Corner 1 was written as (1, 0, 0). Loading flips x, because glTF is right-handed and the
    // engine's space has the opposite hand.
    EXPECT_EQ(mesh->vertices()[1], kiln::Vector3(-1, 0, 0));
    // hero and mesh are not used past this point; the cases below only pack and load nothing.
    kiln::AssetBundle::UnloadAllAssetBundles(true);

    // What the model names must be there, inside the content; what a reference names in it too.
    const struct {
        const char* binUri;
        const char* reference;
        const char* says;
    } cases[] = {
        {"lost.bin", "Body", "resources/models/Hero.gltf names lost.bin, which the content does not have"},
        {"../../../../outside.bin", "Body", "lies outside the content"},
        {"/etc/hosts", "Body", "is not a file beside it"},
        {"hero%20data.bin", "Nobody", "resources/ui/hero.template names resources/models/hero.gltf#Nobody"},
    };
    for (const auto& c : cases) {
        // Model and template are both rewritten in every round, so nothing is left over from the
        // case before.
        writeModel(c.binUri);
        Write(
            "game/resources/ui/hero.template",
            std::string(
                R"({ "name": "Hero", "components": [ { "type": "MeshFilter", "mesh": { "asset": "resources/models/hero.gltf#)") +
                c.reference + R"(" } } ] })");
        const std::string failure = Failure(Options("models.json"));
        EXPECT_NE(failure.find(c.says), std::string::npos) << c.binUri << ": " << failure;
    }
}

}  // namespace
}  // namespace hbr::pack
