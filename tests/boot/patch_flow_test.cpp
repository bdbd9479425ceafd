#include <algorithm>

#include <gtest/gtest.h>

#include "boot/check_res2.h"
#include "boot/unpack_patches.h"
#include "boot_fixture.h"
#include "native/kiln_vq.h"
#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"

namespace hbr::test {
namespace {

namespace Unpacking = res::UnpackPatches;

/// A game released three times: the package's state, a newer state that the package may carry as its
/// extras, and the server's state. mats.j changes a little each time; ui.j changes once, at the server.
class PatchFlowTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        const std::string bundles = R"("bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                                                    { "name": "mats.j", "assets": [ "resources/mats/" ] },
                                                    { "name": "far.j", "assets": [ "resources/far/" ] } ],
                                       "dlc": { "bundles": [ "far.j" ] })";
        Write("pack.json", R"({ "tree": [ { "from": "game", "to": "" } ], )" + bundles + R"(,
                                "packs": [ { "key": "res_1", "bases": [ "mats.j" ] } ] })");
        Write("with-extras.json", R"({ "tree": [ { "from": "game", "to": "" } ], )" + bundles + R"(,
                                       "extras": "extras.json" })");
        Write("extras.json",
              R"({ "tree": [ { "from": "game", "to": "" }, { "from": "newer", "to": "" } ], )" + bundles +
                  R"(, "resourceVersion": 2 })");
        Write("later.json", R"({ "tree": [ { "from": "game", "to": "" }, { "from": "newer", "to": "" },
                                           { "from": "later", "to": "" } ], )" +
                                bundles + R"(, "resourceVersion": 3 })");
        // Bundle entries are compressed one by one: a change reaches no further than its entry.
        Write("game/resources/ui/a.txt", "the panel");
        Write("game/resources/mats/big.txt", Noise(60000, 1));
        Write("game/resources/mats/small.txt", "red");
        Write("game/resources/far/f.txt", Noise(3000, 2));
        Write("newer/resources/mats/small.txt", "green");
        Write("later/resources/mats/small.txt", "blue");
        Write("later/resources/ui/a.txt", "the panel, renamed");
    }
    std::filesystem::path InPatches(const std::string& name) const { return PatchPath() + "/" + name; }
    /// What the update pass downloads of the server's res folder.
    void Download(const pack::FileSet& tree, const std::string& name) const {
        WriteFile(InPatches(name), tree.at(res + name));
    }
    /// A binary patch as the update pass applies it, from the descriptor named after its output.
    void ApplyForward(const SerPatchPatchNode& entry, const std::string& descriptor) const {
        Unpacking::BeginP2P();
        const BDPatchMsg message = BDPatchMsg::FromJson(Unpacking::ReadP2PItem(descriptor), descriptor);
        CheckRes2::ApplyPatch(entry.srcFileName, entry.patchFileName, message.info,
                              InPatches(entry.dstFileName).string());
        Unpacking::EndP2P();
    }
    const std::string res = "patches/tw/release/android/res/";
};

TEST_F(PatchFlowTest, AFirstStartPatchesABundleFromTheBaseThatItsPackCarries) {
    const pack::FileSet package = Package();
    const pack::FileSet tree = pack::BuildServerTree(Options("later.json"), Options());
    RunInPlace(Unpacking::Unpack(PatchPath()));

    const SerPatchBundles patch = SerPatchBundles::FromJson(tree.at(res + "res_patch_p2p.json"), "patch");
    ASSERT_EQ(patch.nodes.size(), 2u);
    EXPECT_EQ(patch.nodes[0].name, "ui.j");  // Downloaded whole: the app holds no base of it.
    EXPECT_FALSE(patch.nodes[0].isUsePPatch);
    EXPECT_EQ(patch.nodes[1].name, "mats.j");
    EXPECT_TRUE(patch.nodes[1].isUsePPatch);
    ASSERT_EQ(patch.patchs.size(), 1u);
    const SerPatchPatchNode& entry = patch.patchs[0];
    EXPECT_EQ(entry.srcFileName, "mats.j.base");
    // The base is published with the md5 that the pack supplies, so the selection does not fetch it.
    ASSERT_EQ(patch.assets.size(), 3u);
    EXPECT_EQ(patch.assets[0].name, "mats.j.base");
    EXPECT_EQ(patch.assets[0].hash, Unpacking::Patch2hash()->at("mats.j.base"));
    EXPECT_LT(tree.at(res + entry.patchFileName).size(), 200u);
    EXPECT_GT(tree.at(res + "mats.j").size(), 10000u);

    Download(tree, entry.patchFileName);
    Download(tree, entry.dstFileName + ".patch.json");
    ApplyForward(entry, entry.dstFileName + ".patch.json");
    const std::string made = ReadFile(InPatches("mats.j"));
    EXPECT_EQ(Md5(made), entry.dstFileMd5);
    EXPECT_EQ(made, tree.at(res + "mats.j"));  // The same bytes as the whole download.

    // The on-demand bundle is served with the md5 that the app's manifest lists.
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    ASSERT_EQ(manifest.DLCList.size(), 1u);
    EXPECT_EQ(Md5(tree.at("dlc/tw/android/far.j")), manifest.DLCList[0].hash);
    EXPECT_FALSE(package.contains("bundles/far.j"));
}

TEST_F(PatchFlowTest, PackagedExtrasRebuildTheServersBaseWithTheirReversePatch) {
    const pack::FileSet package = Package("with-extras.json");
    const pack::FileSet tree = pack::BuildServerTree(Options("later.json"), Options("with-extras.json"));
    const SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
    const SerPatchBundles extras =
        SerPatchBundles::FromJson(package.at("extra_patch/res/res_patch_p2p.json"), "extras");
    EXPECT_EQ(extras.version, 2);
    ASSERT_EQ(extras.nodes.size(), 1u);
    ASSERT_EQ(extras.patchs.size(), 1u);
    EXPECT_EQ(extras.patchs[0].dstFileName, "mats.j");
    EXPECT_EQ(extras.patchs[0].dstFileMd5, Md5(package.at("bundles/mats.j")));  // The newer file ships.
    EXPECT_NE(extras.patchs[0].dstFileMd5, manifest.nodes[1].hash);

    // What the update pass copies out of the package: the newer file and its reverse patch.
    for (const char* name : {"mats.j", "mats.j.base_patch", "mats.j.base_patch_info"}) {
        std::string packaged = name;
        std::replace(packaged.begin(), packaged.end(), '.', '$');
        packaged[packaged.find_last_of('$')] = '.';
        WriteFile(InPatches(name), package.at("bundles/" + packaged));
    }
    Unpacking::BeginP2P();
    const BDPatchMsg reverse = BDPatchMsg::FromJson(Unpacking::ReadP2PItem("mats.j.base_patch_info"), "info");
    CheckRes2::ApplyPatch("mats.j", "mats.j.base_patch", reverse.info, InPatches("mats.j.base").string());
    Unpacking::EndP2P();
    const std::string rebuilt = ReadFile(InPatches("mats.j.base"));
    EXPECT_EQ(Md5(rebuilt), reverse.dstFileMd5);
    EXPECT_EQ(Md5(rebuilt), manifest.nodes[1].hash);  // The package's own release, which it no longer ships.

    // The server's forward patch starts from that base.
    const SerPatchBundles patch = SerPatchBundles::FromJson(tree.at(res + "res_patch_p2p.json"), "patch");
    ASSERT_EQ(patch.patchs.size(), 1u);
    EXPECT_EQ(patch.patchs[0].srcFileName, "mats.j.base");
    Download(tree, patch.patchs[0].patchFileName);
    Download(tree, "mats.j.patch.json");
    ApplyForward(patch.patchs[0], "mats.j.patch.json");
    EXPECT_EQ(Md5(ReadFile(InPatches("mats.j"))), patch.patchs[0].dstFileMd5);
}

}  // namespace
}  // namespace hbr::test
