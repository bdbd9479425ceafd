#include "services/manifest/res_index.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/io/paths.h"
#include "services/global/hbr_global.h"
#include "temp_folder.h"

namespace hbr::res {
namespace {

class ResIndexTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        std::filesystem::create_directories(folder / "package/assets");
        kiln::io::SetPackage(folder / "package");
        kiln::io::SetDataFolder(folder / "data");
    }
    /// Names of the bundles of a key, in load order.
    std::vector<std::string> Bundles(AllResInfo& index, std::string_view key) {
        std::vector<std::string> names;
        if (const ResInfo* info = index.Get(key))
            for (const auto& bundle : info->bundles) names.push_back(bundle->origin);
        return names;
    }
    hbr::test::TempFolder folder;
};

using Names = std::vector<std::string>;

TEST_F(ResIndexTest, KeysResolveToTheirBundlesWithThePatchManifestWinning) {
    auto bundles = std::make_shared<SerBundles>(SerBundles::FromJson(R"({
        "nodes": [ {"name": "y.j"}, {"name": "x.j", "depends": [0]}, {"name": "ui.j", "depends": [0, 1]},
                   {"name": "alone.j"} ],
        "infos": [ {"path": "ui/", "name": "main", "bundle": 2, "ext": ".template"},
                   {"path": "ui/icons", "bundle": 2, "ext": ".png"},
                   {"path": "top", "bundle": 3, "ext": ".txt"},
                   {"path": "shared/both", "bundle": 3, "ext": ".txt"} ] })",
                                                                     "res_cfg.json"));
    auto patch = std::make_shared<const SerPatchBundles>(SerPatchBundles::FromJson(R"({
        "nodes": [ {"name": "z.j"}, {"name": "p.j", "depends": ["x.j", "none.j"]}, {"name": "q.j", "depends": ["z.j"]} ],
        "infos": [ {"path": "shared/both", "bundle": 1, "ext": ".bytes"}, {"path": "patched/q", "bundle": 2, "ext": ".txt"} ] })",
                                                                                   "res_patch.json"));
    AllResInfo index;
    index.Init(bundles, patch, nullptr);

    // Stored with its directory and name, or with the whole key: both answer to the whole key.
    EXPECT_EQ(Bundles(index, "ui/main"), (Names{"y.j", "x.j", "ui.j"}));
    EXPECT_EQ(Bundles(index, "ui/icons"), (Names{"y.j", "x.j", "ui.j"}));
    EXPECT_EQ(index.Get("ui/main")->ext, ".template");
    EXPECT_EQ(Bundles(index, "top"), Names{"alone.j"});  // No "/": found directly.
    // The patch manifest wins; its dependency on a base node brings that node's own dependencies first,
    // one on a patch node brings that node alone, and an unknown name brings nothing.
    EXPECT_EQ(index.Get("shared/both")->ext, ".bytes");
    EXPECT_EQ(Bundles(index, "shared/both"), (Names{"y.j", "x.j", "p.j"}));
    EXPECT_EQ(Bundles(index, "patched/q"), (Names{"z.j", "q.j"}));
    EXPECT_EQ(index.Get("ui/main"), index.Get("ui/main"));  // Resolved once.

    EXPECT_TRUE(index.ContainsKey("ui/icons"));
    EXPECT_TRUE(index.ContainsKey("patched/q"));
    EXPECT_FALSE(index.ContainsKey("ui/none"));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(index.Get("ui/none"), nullptr);
    const ResInfo* found = nullptr;
    EXPECT_FALSE(index.TryGetValue("nothing", found));

    // A second index over the same, already split, records answers alike.
    AllResInfo again;
    again.Init(bundles, nullptr, nullptr);
    EXPECT_EQ(Bundles(again, "ui/main"), (Names{"y.j", "x.j", "ui.j"}));
    EXPECT_EQ(Bundles(again, "shared/both"), Names{"alone.j"});
}

TEST_F(ResIndexTest, BundlesAreFoundInTheirPlaces) {
    auto bundles = std::make_shared<SerBundles>(SerBundles::FromJson(R"({
        "nodes": [ {"name": "plain.j"}, {"name": "both.j"}, {"name": "combined.j"}, {"name": "far.j"},
                   {"name": "extra.a.b.j"} ],
        "DLCList": [ {"name": "far.j", "hash": "ff"}, {"name": "extra.a.b.j"} ] })",
                                                                     "res_cfg.json"));
    HbrGlobal::State().bundlePatchMap = std::make_shared<std::unordered_map<std::string, SerNode>>(
        std::unordered_map<std::string, SerNode>{{"both.j", bundles->nodes[1]}});
    TarBundleMgr::AddCominbeInfo("/data/patches/pack1", {"both.j", "combined.j"}, {0, 4096});
    auto extra = std::make_shared<const Patch2HashEx>(Patch2HashEx{{"extra.a.b.j", "ee"}, {"nodots", "nn"}});
    AllResInfo index;
    index.Init(bundles, nullptr, extra);
    const BundleLoaderPaths& paths = BundleLoaderPaths::Get();
    EXPECT_EQ(paths.BundlePath, kiln::io::DataPath() + "!assets/bundles");
    EXPECT_EQ(paths.fontBundlePath, paths.BundlePath + "/font.j");
    EXPECT_EQ(paths.shaderBundlePath, kiln::io::PersistentDataPath() + "/patches/shader.j");

    const auto plain = index.GetBundlePath(bundles->nodes[0]);
    EXPECT_EQ(plain->file, paths.BundlePath + "/plain.j");
    EXPECT_EQ(index.GetBundlePath(bundles->nodes[0]), plain);  // One object for one name.
    // In the bundle-patch map and in a combined file: the bundle patch wins.
    EXPECT_EQ(index.GetBundlePath(bundles->nodes[1])->file, paths.BundlePatchPath + "/both.j");
    const auto combined = index.GetBundlePath(bundles->nodes[2]);
    EXPECT_EQ(combined->file, "/data/patches/pack1");
    EXPECT_EQ(combined->offset, 4096u);
    // On demand, not an extra: in the patches folder under its own name.
    EXPECT_EQ(index.GetBundlePath(bundles->nodes[3])->file, paths.PatchPath + "/far.j");
    // On demand and an extra: in the package's bundles under the changed name.
    const auto changed = index.GetBundlePath(bundles->nodes[4]);
    EXPECT_EQ(changed->origin, "extra$a$b.j");
    EXPECT_EQ(changed->file, paths.BundlePath + "/extra$a$b.j");
    EXPECT_EQ(index.ChangePatchNameEx("nodots"), "nodots");
    EXPECT_EQ(index.ChangePatchNameEx("unlisted.a.j"), "unlisted.a.j");
}

TEST_F(ResIndexTest, CombinedFilesAndTheirTable) {
    TarBundleMgr::AddCominbeInfo("pack", {"a.j", "b.j"}, {0, 100});
    TarBundleMgr::AddCominbeInfo("pack2", {"b.j"}, {7});
    std::string file;
    std::uint64_t offset = 1;
    ASSERT_TRUE(TarBundleMgr::GetBundleInfo("b.j", file, offset));
    EXPECT_EQ(file, "pack2");
    EXPECT_EQ(offset, 7u);
    EXPECT_FALSE(TarBundleMgr::GetBundleInfo("c.j", file, offset));
    EXPECT_EQ(file, "");
    EXPECT_EQ(offset, 0u);
    EXPECT_THROW(TarBundleMgr::AddCominbeInfo("pack3", {"c.j"}, {}), std::invalid_argument);
    EXPECT_FALSE(TarBundleMgr::GetBundleInfo("c.j", file, offset));
    TarBundleMgr::Clear();
    EXPECT_FALSE(TarBundleMgr::GetBundleInfo("a.j", file, offset));

    EXPECT_EQ(ReplaceLastOccurrence("a.b.c", ".", "$"), "a.b$c");
    EXPECT_EQ(ReplaceLastOccurrence("abc", ".", "$"), "abc");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
}

}  // namespace
}  // namespace hbr::res
