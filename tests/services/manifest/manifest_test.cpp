/*
 * Gives JSON text to the manifest readers and checks what they read and what they refuse. The
 * second argument of FromJson names the document in error messages, and the refusals tested here
 * are ManifestErrors. What was read is also written with ToJson and read back, to show that a
 * round trip loses nothing the writer puts out. The tests share no state and may run in any order.
 */
#include <string>

#include <gtest/gtest.h>

#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"

namespace hbr {
namespace {

TEST(Manifest, TheBundleManifestReadsItsFieldsAndComesBackAsWritten) {
    // Unknown keys are skipped even when they hold nested values, and a null or missing list reads
    // as empty. 4294967295 is the largest unsigned 32-bit number, so path ids must not be read as
    // signed 32-bit values.
    const SerBundles read = SerBundles::FromJson(R"({
        "nodes": [ { "name": "ui.j", "idx": 0, "hash": "aa", "size": 12, "depends": [1], "isPatch": true,
                     "unknown": { "deep": [1, 2] } },
                   { "name": "common.j", "depends": null } ],
        "infos": [ { "path": "ui/", "bundle": 0, "ext": ".template", "name": "main", "depends": [1],
                     "hightDepPathIds": [4294967295], "lowDepPathIds": [], "patchIdsBdIdx": [2] },
                   { "path": "icons", "bundle": 1, "ext": ".png" } ],
        "DLCList": [ { "name": "far.j", "hash": "bb", "size": 700 } ],
        "names": ["x"], "extra": true })",
                                                 "res_cfg.json");
    ASSERT_EQ(read.nodes.size(), 2u);
    EXPECT_EQ(read.nodes[0].name, "ui.j");
    EXPECT_EQ(read.nodes[0].size, 12);
    EXPECT_EQ(read.nodes[0].depends, std::vector<std::int32_t>{1});
    EXPECT_TRUE(read.nodes[0].isPatch);
    EXPECT_TRUE(read.nodes[1].depends.empty());
    ASSERT_EQ(read.infos.size(), 2u);
    EXPECT_EQ(read.infos[0].name, "main");
    EXPECT_EQ(read.infos[1].name, "");
    EXPECT_EQ(read.DLCList.at(0).size, 700);

    // The first output is compared with the output of a second pass, not with the input, whose
    // spacing and unknown keys need not come back.
    const std::string written = read.ToJson();
    const SerBundles again = SerBundles::FromJson(written, "again.json");
    EXPECT_EQ(again.ToJson(), written);

    const SerBundles empty = SerBundles::FromJson("{}", "empty.json");
    EXPECT_TRUE(empty.nodes.empty() && empty.infos.empty() && empty.DLCList.empty());
}

TEST(Manifest, BadDocumentsAndIndicesOutsideTheNodesAreErrorsNamingTheFileAndPlace) {
    // With one node the only valid index is 0, so both 1 and -1 are refused, and in [0, 3] it is
    // the 3 that gets named. 4294967296 is 2^32, one more than 32 bits can hold. A cut-off
    // document, a list at the top and an empty text have no place to name, so just the file name
    // is expected.
    const struct {
        const char* json;
        const char* names;
    } cases[] = {
        {R"({"nodes": [{"name": "a.j"}], "infos": [{"path": "x", "bundle": 1}]})", "infos[0].bundle is 1"},
        {R"({"nodes": [{"name": "a.j"}], "infos": [{"path": "x", "bundle": -1}]})", "infos[0].bundle is -1"},
        {R"({"nodes": [{"name": "a.j", "depends": [0, 3]}]})", "nodes[0].depends holds 3"},
        {R"({"nodes": [{"name": "a.j", "size": "12"}]})", "nodes[0].size"},
        {R"({"nodes": [{"name": "a.j", "size": 4294967296}]})", "out of range"},
        {R"({"nodes": [{"name": "a.j"}, )", "res_cfg.json"},
        {R"([1, 2])", "res_cfg.json"},
        {"", "res_cfg.json"},
    };
    for (const auto& c : cases) {
        try {
            SerBundles::FromJson(c.json, "res_cfg.json");
            // Reached only if the bad document was accepted. It records a failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "read: " << c.json;
        } catch (const ManifestError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("res_cfg.json"), std::string::npos) << text;
            EXPECT_NE(text.find(c.names), std::string::npos) << c.json << " gave " << text;
        }
    }
    // A file that cannot be opened gives the same exception type as bad content, so callers of
    // Load need one handler.
    EXPECT_THROW(SerBundles::Load("/no/such/res_cfg.json"), ManifestError);
}

TEST(Manifest, ThePatchManifestAndItsDescriptorsRead) {
    const SerPatchBundles patch = SerPatchBundles::FromJson(R"({
        "nodes": [ { "name": "ui.j", "hash": "cc", "size": 3, "depends": ["common.j", "font.j"], "isUsePPatch": true } ],
        "infos": [ { "path": "ui/main", "bundle": 0, "ext": ".template" } ],
        "version": 7, "useLocalCache": true })",
                                                            "res_patch_p2p.json");
    // Dependencies are bundle names here, not indices as in the bundle manifest, and they may name
    // bundles that are not among the nodes.
    EXPECT_EQ(patch.nodes.at(0).depends, (std::vector<std::string>{"common.j", "font.j"}));
    EXPECT_TRUE(patch.nodes[0].isUsePPatch);
    EXPECT_EQ(patch.version, 7);
    // Without the keys: no shader bundle, no plain files, no binary patches.
    EXPECT_EQ(patch.shaderHash, "");
    EXPECT_TRUE(patch.assets.empty() && patch.patchs.empty());
    EXPECT_EQ(SerPatchBundles::FromJson(patch.ToJson(), "again").ToJson(), patch.ToJson());
    // Without nodes even bundle 0 is outside the range.
    EXPECT_THROW(SerPatchBundles::FromJson(R"({"infos": [{"path": "a", "bundle": 0}]})", "p.json"),
                 ManifestError);

    const BDPatchMsg message = BDPatchMsg::FromJson(
        R"({"info": [{"offset": 4, "size": 2}, {"offset": 0, "size": 4, "isPatch": true}], "dstFileMd5": "dd"})",
        "a.j.patch.json");
    ASSERT_EQ(message.info.size(), 2u);
    // The pieces keep the order of the document and are not sorted: offset 4 comes before offset
    // 0.
    EXPECT_EQ(message.info[0].offset, 4);
    EXPECT_FALSE(message.info[0].isPatch);
    EXPECT_TRUE(message.info[1].isPatch);
    EXPECT_EQ(message.dstFileMd5, "dd");
    EXPECT_THROW(BDPatchMsg::FromJson(R"({"info": [{"offset": -1, "size": 2}]})", "x"), ManifestError);
}

TEST(Manifest, ANameThatLeavesItsFolderMakesTheDocumentBad) {
    // Backslashes count as separators too, and a drive letter or a leading separator makes a name
    // absolute. "sub\..\..\x" goes down one folder and up two, so it ends outside. The place
    // carries the index of the bad entry: the second asset is reported as assets[1].
    const struct {
        const char* json;
        const char* place;
    } patchCases[] = {
        {R"({"nodes": [{"name": "../ui.j"}]})", "nodes[0].name"},
        {R"({"assets": [{"name": "a.txt"}, {"name": "/etc/passwd"}]})", "assets[1].name"},
        {R"({"patchs": [{"srcFileName": "a.base", "patchFileName": "sub\\..\\..\\x", "dstFileName": "a"}]})",
         "patchs[0].patchFileName"},
        {R"({"patchs": [{"srcFileName": "a.base", "dstFileName": "C:\\game\\a.j"}]})",
         "patchs[0].dstFileName"},
        {R"({"patchs": [{"srcFileName": "\\a.base"}]})", "patchs[0].srcFileName"},
    };
    for (const auto& c : patchCases) {
        try {
            SerPatchBundles::FromJson(c.json, "res_patch.json");
            ADD_FAILURE() << "read: " << c.json;
        } catch (const ManifestError& error) {
            // The place must follow the file name directly, so the message points at the bad field
            // itself.
            EXPECT_NE(std::string(error.what()).find(std::string("res_patch.json: ") + c.place),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_THROW(SerBundles::FromJson(R"({"DLCList": [{"name": "../../far.j"}]})", "res_cfg.json"),
                 ManifestError);
    EXPECT_THROW(SerBundles::FromJson(R"({"nodes": [{"name": "/a.j"}]})", "res_cfg.json"), ManifestError);
    // Sub-folders and dots inside a name stay inside.
    const SerPatchBundles fine = SerPatchBundles::FromJson(
        R"({"nodes": [{"name": "ui/a..b.j"}], "assets": [{"name": "..a"}, {"name": "x/./y.bytes"}]})",
        "ok.json");
    // Only a path part that is exactly ".." climbs: "a..b.j" and "..a" are ordinary names, and "."
    // stays in the same folder.
    EXPECT_EQ(fine.assets.size(), 2u);
}

}  // namespace
}  // namespace hbr
