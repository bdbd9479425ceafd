/*
 * Runs whole starts of the app against the loopback server and checks what they leave behind:
 * files in the data folder, the md5 cache, the global state, the requests made and the text of a
 * waiting box. Tests shape the release by editing its documents or breaking files, then run
 * frames; true from Run means the game was entered, false that a box waits or the frame limit was
 * hit. Order matters: publishing a whole tree drops the mirrors and faults set before it, and a
 * new process image empties the request list. The last tests swap in a package with extras.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "boot/unpack_patches.h"
#include "failing_disk.h"
#include "kiln/core/application.h"
#include "platform/crash_reporter.h"
#include "services/manifest/bundle_manifest.h"
#include "update_fixture.h"

namespace hbr::test {
namespace {

using Kind = CheckRes2::DownloadType;
using LangMgr::LangTable;

// Asks for the data path at the time of the call, so the result belongs to the process image set
// up last.
std::filesystem::path DataFile(const std::string& name) {
    return std::filesystem::path(kiln::io::PersistentDataPath()) / name;
}

// The package is the release of pack.json and the server holds that of later.json, built as its
// successor, so one pass has to unpack, download and patch.
TEST_F(UpdateTest, AFirstStartUnpacksDownloadsAndPatchesUpToTheServersRelease) {
    ASSERT_TRUE(Run(Start())) << BoxText(*kiln::Sceno::Find("CheckRes")->GetComponent<CheckRes2>());

    // The script patch and the changed bundle come whole; the other bundle is patched from the base that
    // the package's pack holds, so neither it nor its base crosses the network.
    EXPECT_EQ(ReadFile(InPatches("luascript.1.2.gnb")), tree.at(Cfg("luascript.1.2.gnb")));
    // The first script package stays as the package shipped it; only the step from version 1 to 2
    // is downloaded on top.
    EXPECT_EQ(ReadFile(InPatches("luascript.0.gnb")), package.at("luascript.0.gnb"));
    EXPECT_EQ(ReadFile(InPatches("ui.j")), tree.at(Res("ui.j")));
    EXPECT_EQ(ReadFile(InPatches("mats.j")), tree.at(Res("mats.j")));
    EXPECT_EQ(TimesRequested(Res("mats.j")), 0);
    EXPECT_EQ(TimesRequested(Res("mats.j.base")), 0);
    EXPECT_EQ(TimesRequested(Cfg("luascript.0.gnb")), 0);
    // The unpack index: the pack's key, then where it is unpacked.
    std::istringstream index(package.at("extra_patch/pack_cfg/unpacked_md5.bytes"));
    std::string key, unpacked;
    ASSERT_TRUE(std::getline(index, key) && std::getline(index, unpacked));
    EXPECT_TRUE(std::filesystem::exists(InPatches("unpack/" + unpacked))) << unpacked;

    const GlobalState& global = HbrGlobal::State();
    // Loaded oldest first: the reverse of the launch configuration's list.
    EXPECT_EQ(global.scriptData, (std::vector<std::string>{InPatches("luascript.0.gnb").string(),
                                                           InPatches("luascript.1.2.gnb").string()}));
    // later.json gives 2 both as the scripts' version and as the resource version, while the
    // package was built with scripts of version 1, so these values show that the server's
    // documents won.
    EXPECT_EQ(global.CfgVersion, 2);
    EXPECT_EQ(global.ResCfgVersion, 2);
    EXPECT_EQ(global.serverScriptCfg, tree.at(Cfg("cfg.json")));
    EXPECT_EQ(global.channelCfg.at("channel"), "tw");
    EXPECT_TRUE(PlatformUtil::CrashReporter::Inited()) << "once the channel is known";
    // The addresses are compared with the package's own bootstrap document, not with the one the
    // server hands out.
    EXPECT_EQ(global.bootstrapUrls, nlohmann::json::parse(package.at("bootstrap.json"))["bootstrap"]);
    ASSERT_TRUE(global.patchCfg);
    // Only mats.j is updated by a binary patch, although the manifest below lists both bundles.
    EXPECT_EQ(global.patchCfg->patchs.size(), 1u);
    ASSERT_TRUE(global.bundleCfg);
    EXPECT_EQ(global.bundleCfg->nodes.size(), 2u);
    EXPECT_EQ(global.patch2hashEx, res::UnpackPatches::Patch2hash());  // One map, shared with the reader.

    // The script patch, the bundle and the binary patch's two files, of 1 KB each.
    EXPECT_EQ(ReadFile(DataFile("dw.txt")), "4KB");
    // One line for the scripts' version and one for the resources' version of the package's
    // extras. This package has no extras, and the marker is still written, with two zeros.
    EXPECT_EQ(ReadFile(InPatches("extra_patch_checked")), "0\n0\n");

    // The cache vouches for the files that were fetched or made, each with the md5 it really has.
    const std::map<std::string, std::string> cache = CacheFile();
    std::vector<std::string> cached;
    for (const auto& [path, md5] : cache) {
        cached.push_back(std::filesystem::path(path).filename().string());
        EXPECT_EQ(md5, Md5(ReadFile(path))) << path;
    }
    // The map is sorted by path and the files share one folder, hence the alphabetical order. The
    // comparison is exact: the script package was downloaded too but has no entry here.
    EXPECT_EQ(cached,
              (std::vector<std::string>{"mats.j", "mats.j.patch.bytes", "mats.j.patch.json", "ui.j"}));
}

// The second start works on the folder the first one filled. The new process image clears the
// request list, so the exact list below holds the second start's requests alone, in their order.
TEST_F(UpdateTest, ASecondStartFetchesOnlyTheThreeDocuments) {
    ASSERT_TRUE(Run(Start()));
    // Taken before the second start, which writes into the same folder. The list holds names only,
    // so the content of the patched bundle is kept separately.
    const std::vector<std::string> files = FilesIn(PatchPath());
    const std::string mats = ReadFile(InPatches("mats.j"));

    ASSERT_TRUE(StartAgain());
    EXPECT_EQ(Requested(),
              (std::vector<std::string>{"bootstrap.json", Cfg("cfg.json"), Res("res_patch_p2p.json")}));
    EXPECT_EQ(FilesIn(PatchPath()), files);
    EXPECT_EQ(ReadFile(InPatches("mats.j")), mats);
}

/// Every kind of file the pass downloads, published with an md5 and then served with other bytes.
TEST_F(UpdateTest, AFileOfAnotherMd5IsAFailedDownloadThatTheNextMirrorMends) {
    const std::string bundlePatch = "bundle_patches/tw/android/ui.j";
    // Paths are worked out once, here, and stay valid because every round uses the same data
    // folder. The publish functions run later, once per round, and so read the tree and package as
    // that round has restored them.
    const struct {
        const char* what;
        std::function<void()> publish;  ///< Puts the file into the release.
        std::string served;             ///< Its tree path on the server.
        Kind kind;                      ///< The code of the box on the last mirror.
        std::filesystem::path kept;     ///< Where it lands.
    } cases[] = {
        {"script package", [] {}, Cfg("luascript.1.2.gnb"), Kind::Script, InPatches("luascript.1.2.gnb")},
        {"config", [this] { AddToCfg("cw", "patch.cw", "return { level = 2 }"); }, Cfg("patch.cw"),
         Kind::Script, InPatches("patch.cw")},
        {"protocol", [this] { AddToCfg("spb", "login.spb", "login 2"); }, Cfg("login.spb"), Kind::Spb,
         DataFile("spb/login.spb")},
        {"patch bundle", [] {}, Res("ui.j"), Kind::Res, InPatches("ui.j")},
        {"plain file", [] {}, Res("mats.j.patch.json"), Kind::Res, InPatches("mats.j.patch.json")},
        {"shader bundle",
         [this] {
             Publish(Res("shader.j"), "the shaders, second release");
             // Without the new hash in the manifest the published bytes would be refused even when
             // served intact, and the round with one broken mirror could not succeed.
             EditPatchManifest([](SerPatchBundles& m) { m.shaderHash = Md5("the shaders, second release"); });
         },
         Res("shader.j"), Kind::Res, InPatches("shader.j")},
        {"whole file after a failed patch",
         [this] {
             // A patch file that is served as published but builds something else.
             const std::string wrong(tree.at(Res("mats.j.patch.bytes")).size(), 'x');
             // The replacement is as long as the real patch file, so only its hash in the manifest
             // has to change. It then passes the download check, the patching fails, and the pass
             // has to fetch mats.j whole.
             Publish(Res("mats.j.patch.bytes"), wrong);
             EditPatchManifest([&](SerPatchBundles& m) {
                 for (SerPatchAsset& asset : m.assets)
                     if (asset.name == "mats.j.patch.bytes") asset.hash = Md5(wrong);
             });
         },
         Res("mats.j"), Kind::Res, InPatches("mats.j")},
        {"bundle-patch file",
         [&] {
             // Marks the first bundle in the package's own manifest as one that comes from the
             // bundle-patch folder, with the md5 of the server's ui.j. The package has to be
             // installed again before the round's new process image starts from it.
             SerBundles manifest = SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json");
             manifest.nodes[0].isPatch = true;
             manifest.nodes[0].hash = Md5(tree.at(Res("ui.j")));
             package["res_cfg.json"] = manifest.ToJson();
             Install(package);
             Publish(bundlePatch, tree.at(Res("ui.j")));
         },
         bundlePatch, Kind::Res, DataFile("bundle_patches/ui.j")},
    };
    // Cases edit the package and the tree in place, so each round starts again from these copies.
    const pack::FileSet pristinePackage = package;
    const pack::FileSet pristineTree = tree;
    for (const auto& c : cases) {
        for (const bool everyMirror : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (everyMirror ? " on every mirror" : " on the first mirror"));
            // A file or cache entry from an earlier round could spare the pass the download that
            // this round is about.
            std::filesystem::remove_all(folder / "data");
            package = pristinePackage;
            Install(package);
            PublishTree(pristineTree);
            // Has to follow PublishTree, which replaces the bootstrap document, and precede the
            // case's own edits, which add to the same tree.
            UseTwoMirrors();
            c.publish();
            NewProcess();
            Break(c.served, Fault::Corrupt, everyMirror ? -1 : 1);

            CheckRes2& start = Start();
            const bool done = Run(start);
            // Two requests either way. With a count of 1 the first mirror's answer is bad and the
            // second's is good; with -1 both are bad and the box appears. The corrupt answer
            // differs in one bit of its last byte, so its length gives nothing away.
            EXPECT_EQ(TimesRequested(c.served), 2);
            if (!everyMirror) {
                EXPECT_TRUE(done) << BoxText(start);
                EXPECT_EQ(Md5(ReadFile(c.kept)), Md5(tree.at(c.served)));
                continue;
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(BoxText(start), ConnectionBox(c.kind));
            // Bytes that failed the md5 check must not stay under the final name, and a pass that
            // stops at the box leaves no cache file that could vouch for them.
            EXPECT_FALSE(std::filesystem::exists(c.kept));
            EXPECT_FALSE(std::filesystem::exists(InPatches("patchCache.txt")));
        }
    }
}

// Source and target of the patch are the same file here, so writing the result straight over it
// would destroy the base that the next try needs.
TEST_F(UpdateTest, APatchThatFailsLeavesTheFileItWasToReplaceForTheNextTry) {
    // A patch of the file in place: its base is the older release that lies in the patches folder.
    const std::string older = tree.at(Res("mats.j.base"));
    WriteFile(InPatches("mats.j"), older);
    EditPatchManifest([](SerPatchBundles& m) { m.patchs[0].srcFileName = "mats.j"; });
    // Taken after the patch was pointed at mats.j and before the patch file is spoiled, so
    // publishing it later brings back a good patch that still works in place.
    const pack::FileSet fixed = tree;
    // A patch file served as published that builds something else, and no whole file to fall back on.
    const std::string wrong(tree.at(Res("mats.j.patch.bytes")).size(), 'x');
    Publish(Res("mats.j.patch.bytes"), wrong);
    EditPatchManifest([&](SerPatchBundles& m) {
        for (SerPatchAsset& asset : m.assets)
            if (asset.name == "mats.j.patch.bytes") asset.hash = Md5(wrong);
    });
    // Answers every request for the whole file with 404, which closes the fallback and forces the
    // box.
    Break(Res("mats.j"), Fault::Missing);

    CheckRes2& start = Start();
    EXPECT_FALSE(Run(start));
    EXPECT_EQ(BoxText(start), ConnectionBox(Kind::Res));
    EXPECT_EQ(ReadFile(InPatches("mats.j")), older);

    // Also drops the fault on mats.j, so from here on a download of the whole file would succeed;
    // the count at the end shows that it was not needed.
    PublishTree(fixed);
    // The press comes before the frames because Run returns false at once while a box is active.
    Press(start, "Confirm");
    EXPECT_TRUE(Run(start)) << BoxText(start);
    EXPECT_EQ(ReadFile(InPatches("mats.j")), tree.at(Res("mats.j")));
    // No new process image was made between the two tries, so the count covers both.
    EXPECT_EQ(TimesRequested(Res("mats.j")), 1);  // The one that failed: the second try patched.
}

TEST_F(UpdateTest, AnInterruptedDownloadLeavesTheFileItWasToReplace) {
    // The tree and the faults are not reset between rounds. Setting the count to 0 near the end of
    // a round makes the server send that file whole again, so the script package loads normally
    // when ui.j is the one cut.
    for (const std::string name : {"luascript.1.2.gnb", "ui.j"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder / "data");
        NewProcess();
        const std::string served = name == "ui.j" ? Res(name) : Cfg(name);
        WriteFile(InPatches(name), "an older release");
        // The server announces the full length, sends half of the bytes and closes the connection,
        // on every request until the count is changed.
        Break(served, Fault::Cut);

        CheckRes2& start = Start();
        EXPECT_FALSE(Run(start));
        EXPECT_NE(BoxText(start), "");
        EXPECT_EQ(ReadFile(InPatches(name)), "an older release");
        // Looks for partial downloads: a file whose name begins with the target's name but goes on
        // after it.
        for (const std::string& file : FilesIn(PatchPath()))
            EXPECT_FALSE(file.starts_with(name) && file != name) << file << " is left over";

        // The box's button starts the pass again, which completes once the connection holds.
        Break(served, Fault::Cut, 0);
        Press(start, "Confirm");
        EXPECT_TRUE(Run(start)) << BoxText(start);
        EXPECT_EQ(ReadFile(InPatches(name)), tree.at(served));
    }
}

TEST_F(UpdateTest, ADocumentThatTheBuildCannotFollowStopsThePassWithItsBox) {
    const std::string updateError = Lang(LangTable::ErrMsg6);
    // Each case spoils one document. The size list is cut to one entry while the configuration
    // names two script packages. In the last case the box names "5.0" beside "5", so the same
    // number spelled differently still counts as another version.
    const struct {
        const char* what;
        std::function<void()> publish;
        std::string box;
    } cases[] = {
        {"a script that climbs out of the patches folder",
         [this] { AddToCfg("script", "../../escape.gnb", "return 'elsewhere'"); }, updateError},
        {"an absolute protocol file", [this] { AddToCfg("spb", "/tmp/escape.spb", "anywhere"); },
         updateError},
        {"a resource that climbs out",
         [this] {
             EditPatchManifest([](SerPatchBundles& m) {
                 // Starts with an ordinary folder name, so a look at the beginning is not enough:
                 // "sub/.." cancels out and the remaining "../../escape" leads two levels above
                 // the patches folder.
                 m.assets.push_back({"sub/../../../escape", Md5("x"), 1});
             });
         },
         updateError},
        {"parallel lists of two lengths",
         [this] { EditCfg([](nlohmann::json& cfg) { cfg["script_sz"] = {1}; }); }, updateError},
        {"another major version", [this] { EditCfg([](nlohmann::json& cfg) { cfg["major_ver"] = "5.0"; }); },
         fmt::format(fmt::runtime(Lang(LangTable::ErrMsg4)), "5.0", "5")},
    };
    const pack::FileSet pristineTree = tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "data");
        PublishTree(pristineTree);
        // A second mirror has to be on offer, or the single request for cfg.json below would not
        // show that the pass declined to try another one.
        UseTwoMirrors();
        c.publish();
        NewProcess();

        CheckRes2& start = Start();
        EXPECT_FALSE(Run(start));
        EXPECT_EQ(BoxText(start), c.box);
        // Refused before anything was fetched by that name, and no other mirror was asked.
        EXPECT_EQ(TimesRequested(Cfg("cfg.json")), 1);
        for (const std::string& path : Requested()) EXPECT_EQ(path.find("escape"), std::string::npos) << path;
        // The search covers the test's whole folder, not just the data folder: "../../escape.gnb"
        // seen from data/patches would land right beside data.
        for (const std::string& file : FilesIn(folder.Path()))
            EXPECT_EQ(file.find("escape"), std::string::npos) << file;
        // The absolute path lies outside the folder searched above and needs its own check.
        EXPECT_FALSE(std::filesystem::exists("/tmp/escape.spb"));
    }
}

TEST_F(UpdateTest, AFileOperationThatFailsAnywhereLeavesAnInstallThatTheNextStartCompletes) {
    if (!FailingDiskAvailable()) GTEST_SKIP() << "this machine lets no process trace its children";
    // Makes one start during which file operation n fails, then a second one on the same folder.
    // The first start's result is ignored, since it may well end at a box; only the second has to
    // reach the game.
    const auto start = [this](const std::filesystem::path& data, int n) {
        return RunOnFailingDisk(
            data.string(), n,
            [&] {
                // Has to be set first, because NewProcess hands this folder to the process image.
                dataFolder = data;
                NewProcess();
            },
            [&] { Run(Start()); },
            [&] {
                NewProcess();
                // The exit code tells the failures apart: 1 when the second start does not reach
                // the game, 2 when the cache names an md5 that its file does not have.
                if (!Run(Start())) return 1;
                // The cache vouches only for what the files really are.
                for (const auto& [path, md5] : CacheFile())
                    if (Md5(ReadFile(path)) != md5) return 2;
                return 0;
            });
    };
    // With n as 0 no operation is made to fail. This run supplies the number of operations to go
    // through and the install that every other run must end up with.
    const FailingDiskRun clean = start(folder / "clean", 0);
    ASSERT_EQ(clean.exitCode, 0);
    // Guards against a count so small that the loop below would test next to nothing.
    ASSERT_GT(clean.operations, 10);
    const std::map<std::string, std::string> expected = Installed(folder / "clean");
    for (int n = 1; n <= clean.operations; ++n) {
        SCOPED_TRACE("file operation " + std::to_string(n) + " of " + std::to_string(clean.operations));
        const std::filesystem::path data = folder / ("failing-" + std::to_string(n));
        const FailingDiskRun run = start(data, n);
        // Shows that operation n was reached and did fail; otherwise the round would only repeat
        // the undisturbed run.
        EXPECT_TRUE(run.failed);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Installed(data), expected);
        std::filesystem::remove_all(data);
    }
}

// The box has to come before the first large download, so the test looks at the requests while it
// still waits.
TEST_F(UpdateTest, OnACarrierNetworkThePlayerConfirmsTheDownloadFirst) {
    kiln::Application::SetInternetReachability(kiln::NetworkReachability::ReachableViaCarrierDataNetwork);
    CheckRes2& start = Start();
    ASSERT_FALSE(Run(start));
    // The same four files of 1 KB as in the first start's total; the box writes a space before the
    // unit, dw.txt does not.
    EXPECT_EQ(BoxText(start), fmt::format(fmt::runtime(Lang(LangTable::ShowMsg1)), "4 KB"));
    EXPECT_EQ(TimesRequested(Res("ui.j")), 0);

    // This question is confirmed by another button than the connection boxes, which use Confirm.
    Press(start, "Confirm2");
    EXPECT_TRUE(Run(start));
    EXPECT_EQ(ReadFile(InPatches("ui.j")), tree.at(Res("ui.j")));
}

/// A package that carries a newer release as its extras than the one it was built from.
class ExtrasTest : public UpdateTest {
protected:
    void SetUp() override {
        // Writes the game and later folders and later.json, which the builds below still need, and
        // starts the server whose address goes into the package.
        UpdateTest::SetUp();
        const std::string bundles = R"("bundles": [ { "name": "ui.j", "assets": [ "resources/ui/" ] },
                                                    { "name": "mats.j", "assets": [ "resources/mats/" ] } ],
                                       "package": [ "resources/Start/", "channel_cfg.json" ])";
        Write("with-extras.json", R"({ "tree": [ { "from": "game", "to": "" } ], )" + bundles + R"(,
                                       "scripts": { "folder": "scripts", "version": 1 },
                                       "extras": "extras.json" })");
        // The extras have scripts of version 2 and resources of version 3, so their resources are
        // ahead of the server's release, which has resource version 2.
        Write("extras.json",
              R"({ "tree": [ { "from": "game", "to": "" }, { "from": "newer", "to": "" } ], )" + bundles +
                  R"(, "scripts": { "folder": "scripts", "version": 2 },
                                 "resourceVersion": 3 })");
        Write("newer/resources/mats/small.txt", "green");
        Write("newer/scripts/main.lua", "return 'a newer release'");
        package = pack::BuildPackage(ServerOptions("with-extras.json"));
        // The server's patches are made against the release the package was built from, not
        // against its extras.
        tree = pack::BuildServerTree(ServerOptions("later.json"), ServerOptions("with-extras.json"));
        Install(package);
        // The base class already set up a process image for the plain package; this one starts
        // from the package just installed.
        NewProcess();
    }
};

// The server's patch expects the older mats.j, but the package holds the newer one, so the pass
// first has to turn the newer copy back into the older and then patch forward.
TEST_F(ExtrasTest, TheExtrasRebuildTheBaseThatTheServersPatchStartsFrom) {
    ASSERT_TRUE(Run(Start()));
    EXPECT_EQ(ReadFile(InPatches("mats.j")), tree.at(Res("mats.j")));
    // The base came out of the package's newer copy and its reverse patch, which are gone again.
    EXPECT_EQ(TimesRequested(Res("mats.j.base")), 0);
    EXPECT_EQ(TimesRequested(Res("mats.j")), 0);
    EXPECT_FALSE(std::filesystem::exists(InPatches("mats.j.base_patch")));
    EXPECT_FALSE(std::filesystem::exists(InPatches("mats.j.base_patch_info")));
    EXPECT_EQ(ReadFile(InPatches("luascript.0.1.gnb")), package.at("extra_patch/cfg/luascript.0.1.gnb"));
    // The package's copy is of another release now: the loaders no longer take it from there.
    ASSERT_TRUE(HbrGlobal::State().patch2hashEx);
    EXPECT_FALSE(HbrGlobal::State().patch2hashEx->contains("mats.j"));
}

TEST_F(ExtrasTest, TheMarkerCopiesTheExtrasOnceForEachNewerVersion) {
    const SerPatchBundles extras =
        SerPatchBundles::FromJson(package.at("extra_patch/res/res_patch_p2p.json"), "extras");
    const std::string versions = "2\n" + std::to_string(extras.version) + "\n";
    // The script package stands for the copy, and the marker's first line decides about it: 1 is
    // below the extras' 2, so it is copied; 7 is not, and the 0 on the second line does not change
    // that.
    const struct {
        const char* marker;  ///< Nothing for none.
        bool copied;
    } cases[] = {{nullptr, true},
                 {"1\n3\n", true},
                 {"2\n3\n", false},
                 {"7\n0\n", false},
                 // What does not read as two versions counts as 0 and 0.
                 {"2\n", true},
                 {"two\nthree\n", true},
                 {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker ? c.marker : "no marker");
        std::filesystem::remove_all(folder / "data");
        NewProcess();
        // An empty text still creates a file, so the last case is an empty marker and only the
        // null one means no marker at all.
        if (c.marker) WriteFile(InPatches("extra_patch_checked"), c.marker);
        ASSERT_TRUE(Run(Start()));
        EXPECT_EQ(std::filesystem::exists(InPatches("luascript.0.1.gnb")), c.copied);
        // The marker ends with the versions of this package's extras in each case, even where it
        // held a higher number: 7 becomes 2.
        EXPECT_EQ(ReadFile(InPatches("extra_patch_checked")), versions);
    }
}

}  // namespace
}  // namespace hbr::test
