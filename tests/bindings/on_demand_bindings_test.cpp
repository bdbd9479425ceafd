// A script downloads an on-demand bundle that the packer published, and then loads an asset from it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "host/res_restart.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/io/paths.h"
#include "on_demand_server.h"
#include "res/res_mgr.h"
#include "res_script_fixture.h"
#include "services/global/hbr_global.h"
#include "temp_folder.h"
#include "tools/pack/packer.h"

namespace hbr::test {
namespace {

using Way = OnDemandServer::Way;

class OnDemandBindingsThreads : public ResScriptTest {
protected:
    void SetUp() override {
        ResScriptTest::SetUp();
        Run("U = hbr.Utils R = hbr.res.ResMgr");
    }
    void TearDown() override {
        res::ResMgr::ReallyClearAll();
        ScriptTest::TearDown();
    }

    void Write(const std::string& path, const std::string& bytes) {
        const std::filesystem::path file = folder / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    /// Packs a game whose gift bundle comes on demand, installs its package and publishes its server tree.
    void PackGame() {
        Write("content/pack.json", R"({ "tree": [ { "from": "game", "to": "" } ],
            "bundles": [ { "name": "gift.j", "assets": [ "resources/gift/" ] },
                         { "name": "ui.j", "assets": [ "resources/ui/" ] } ],
            "dlc": { "bundles": [ "gift.j" ] } })");
        Write("content/game/settings.json", R"({ "platform": "pc", "appVersion": "1.0.0" })");
        Write("content/game/resources/gift/box.template", R"({ "name": "GiftBox" })");
        Write("content/game/resources/ui/main.template", R"({ "name": "Main" })");
        pack::PackOptions options;
        options.content = folder / "content";
        options.server = server.Root();
        options.compressionLevel = 1;
        const pack::FileSet package = pack::BuildPackage(options);
        pack::WriteFolder(package, folder / "package", "assets");
        kiln::io::SetPackage(folder / "package");
        kiln::io::SetDataFolder(folder / "data");
        // The common bundles the loader opens first.
        Write("data/patches/shader.j", kiln::BundleWriter().Finish());
        Write("package/assets/bundles/font.j", kiln::BundleWriter().Finish());

        const pack::FileSet tree = pack::BuildServerTree(options, options);
        gift = tree.at("dlc/tw/pc/gift.j");
        server.Put("tw/pc/gift.j", gift, Way::Corrupt);
        GlobalState& global = HbrGlobal::State();
        global.Platform = "pc";
        HbrGlobal::SetBootCfg(
            std::make_shared<Bootstrap>(Bootstrap::CreateFromJson(tree.at("bootstrap.json"), "1.0.0")));
        global.bundleCfg =
            std::make_shared<SerBundles>(SerBundles::FromJson(package.at("res_cfg.json"), "res_cfg.json"));
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// Runs frames until the chunk returns true, for at most ten seconds.
    bool FramesUntil(const std::string& chunk) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            if (Run(chunk) == "true") return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    TempFolder folder;
    OnDemandServer server;
    std::string gift;
};

TEST_F(OnDemandBindingsThreads, AScriptDownloadsAMissingBundleAndLoadsAnAssetFromIt) {
    EXPECT_EQ(Run("return #U.GetAllDLCBundle()"), "0") << "no manifest yet";
    PackGame();
    // Before the resource manager has made its loader there is no checker.
    EXPECT_EQ(Run("return select('#', U.IsDLCReady()), select('#', U.GetDLCEvent({})), "
                  "select('#', U.CheckDLCBundle('gift.j'))"),
              "0 0 0");
    EXPECT_EQ(Logged("there is no on-demand content checker"), 1);
    EXPECT_EQ(Run("local t = U.GetAllDLCBundle() return #t, t[1], t[2]"),
              "2 gift.j " + std::to_string(HbrGlobal::State().bundleCfg->DLCList.at(0).size));

    Run("R.Init()");
    EXPECT_EQ(Run("t = {} local n = U.CheckDlcAsset(t, 'gift/box') "
                  "return n, t[1], U.CheckDlcAsset({}, 'ui/main'), U.CheckDLCBundle('gift.j')"),
              "1 gift.j 0 false");
    // Drains the checker's lists into done and failed.
    Run(R"(done, failed = {}, {}
        function poll()
            local ev = {}
            local f, e = U.GetDLCEvent(ev)
            if not f then return end
            for i = 1, f do done[#done + 1] = ev[i] end
            for i = f + 1, f + 4 * e, 4 do
                failed[#failed + 1] = table.concat({ev[i], ev[i + 1], ev[i + 2], ev[i + 3]}, ',')
            end
        end)");

    // The server corrupts the first answer: the bundle is not kept, and the event says so.
    EXPECT_EQ(Run("U.SetDLCBackGround(false) return U.ApplyDlCBundle('gift.j'), U.ApplyDlCBundle('gift.j')"),
              "1 1");
    ASSERT_TRUE(FramesUntil("poll() return #failed == 1"));
    EXPECT_EQ(Run("return failed[1], #done, U.CheckDLCBundle('gift.j')"), "1,gift.j,MD5ERROR,0 0 false");
    EXPECT_FALSE(std::filesystem::exists(folder / "data/patches/gift.j"));

    // A request that stalls is abandoned by the script; a later one tries again.
    server.Behave("tw/pc/gift.j", Way::HoldHead);
    EXPECT_EQ(Run("return U.ApplyDlCBundle('gift.j')"), "2");
    Frames(3);
    Run("U.SetDLCTimeOut(2)");
    server.Behave("tw/pc/gift.j", Way::Serve);
    EXPECT_EQ(Run("return U.ApplyDlCBundle('gift.j')"), "3");
    ASSERT_TRUE(FramesUntil("return U.CheckDLCBundle('gift.j')"));
    // One drain: the finished session, then the error's four slots, then the reads' pairs.
    EXPECT_EQ(Run("ev = {} f, e, r = U.GetDLCEvent(ev) return f, e, ev[1], ev[2], ev[3], ev[4], ev[5]"),
              "1 1 3 2 gift.j TIMEOUT 0");
    EXPECT_EQ(Run("local n = 0 for i = 1, r do n = n + ev[5 + 2 * i] end return n, ev[4 + 2 * r]"),
              std::to_string(gift.size()) + " 3");
    EXPECT_EQ(Run("return select('#', U.GetDLCEvent({}))"), "0") << "the lists are empty";
    EXPECT_EQ(Run("return U.CheckDlcAsset({}, 'gift/box'), U.ApplyDlCBundle('gift.j')"), "0 -1");
    EXPECT_EQ(ReadFile(folder / "data/patches/gift.j"), gift);
    ASSERT_TRUE(FramesUntil("return U.IsDLCReady()"));

    // The asset now loads from the downloaded bundle.
    Run("R.PreloadAssetsAsync(5, {'gift/box'}, 0, false) events = {}");
    ASSERT_TRUE(
        FramesUntil("local n1, n2 = hbr.EventCenter.GetResEvent(events) return n2 == 1 and events[1] == 5"));
    EXPECT_EQ(Run("return R.GetSceno('gift/box', false).name"), "GiftBox (Clone)");

    // Emptying the resource manager, as the restart does, ends the checker.
    res::ResMgr::ReallyClearAll();
    EXPECT_EQ(Run("return select('#', U.IsDLCReady()), select('#', U.ApplyDlCBundle('gift.j'))"), "0 0");
}

}  // namespace
}  // namespace hbr::test
