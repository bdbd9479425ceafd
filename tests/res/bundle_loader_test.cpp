// The bundle loader over real bundle files and a manifest, as the game runs on it.

#include "res/loaders/bundle_loader.h"

#include <fstream>
#include <string>

#include "bundle_fixture.h"
#include "kiln/assets/asset_bundle.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "res/dlc/dlc.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"
#include "services/global/hbr_global.h"

namespace hbr::test {
namespace {

TEST_F(Bundles, AMissingShaderBundleIsReportedAndTheFontBundleIsNotAskedFor) {
    // SetUp has already written this bundle, so it must go before Init starts to open the common
    // ones.
    std::filesystem::remove(data / "patches/shader.j");
    ResMgr::Init();
    Frames(3);
    // A count of one after three frames also shows that the report is not repeated on every frame.
    EXPECT_EQ(
        Logged("![BundleLoader] <FAILED!> shader bundle " + res::BundleLoaderPaths::Get().shaderBundlePath),
        1);
    // The font bundle does lie in the package, so an empty list means loading stopped at the
    // shader bundle.
    EXPECT_TRUE(Loader().LoadedBundles().empty());
    EXPECT_EQ(Opened(), 0);
}

TEST_F(Bundles, ABatchSkipsAnUnknownKeyAndRaisesOneEventOnceItsAssetsAreCached) {
    const int ui = PutBundle("ui.j", {Template("ui/a", "A"), Template("ui/b", "B")});
    List("ui/a", ui);
    List("ui/b", ui);
    Start();
    // ui/none is not in the manifest. It must be logged and left out, not hold up the other two
    // keys or the batch's event.
    ResMgr::PreloadAssetsAsync(3, std::vector<std::string>{"ui/a", "ui/b", "ui/none"}, false);
    ASSERT_TRUE(WaitForEvents(1));
    // Extra frames after the first event give a wrongly repeated one time to show up.
    Frames(3);
    EXPECT_EQ(TakeAssetEvents(), std::vector<std::int32_t>{3});
    EXPECT_TRUE(ResMgr::IsAssetLoaded("ui/a"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("ui/b"));
    EXPECT_EQ(Logged("BundleLoader PreloadAssetsAsync:Missing asset cfg in resCfg ui/none"), 1);
    // Each loaded key counts once on its bundle, so ui/a and ui/b make 2; the unknown key adds
    // nothing.
    EXPECT_EQ(Loader().LoadedBundles().at("ui.j").refCnt, 2);

    kiln::Ref<kiln::Sceno> copy = ResMgr::GetSceno("UI/A", false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "A (Clone)");
    // An empty batch completes behind everything queued before it.
    ResMgr::PreloadAssetsAsync(4, std::vector<std::string>{}, false);
    // No frame runs between the call and this check: with nothing queued ahead, the event is there
    // as soon as the call returns.
    EXPECT_EQ(TakeAssetEvents(), std::vector<std::int32_t>{4});
}

TEST_F(Bundles, BatchesSharingABundleOpenItOnceAndALaterJobWaitsForAnEarlierOne) {
    const int shared = PutBundle("shared.j", {Template("s/a", "A"), Template("s/b", "B")});
    const int ready = PutBundle("ready.j", {Template("r/c", "C")});
    List("s/a", shared);
    List("s/b", shared);
    List("r/c", ready);
    Start();
    // These steps set up an asset that is out of the cache while its bundle is open. Its later
    // request then needs no bundle, and only the order of the queue can hold it back.
    ResMgr::LoadSync("r/c");
    ResMgr::GetLoader()->OnPreloadDone(std::vector<std::string>{}, 0);
    ResMgr::UnloadUI("r/c");  // Out of the cache again; its bundle stays loaded.
    ASSERT_TRUE(Loaded("ready.j"));

    ResMgr::PreloadAssetsAsync(1, std::vector<std::string>{"s/a"}, false);
    ResMgr::PreloadAssetsAsync(2, std::vector<std::string>{"s/b", "r/c"}, false);
    // r/c's bundle is there, but its job is behind one that waits for a bundle.
    EXPECT_FALSE(ResMgr::IsAssetLoaded("r/c"));
    // Checked before any frame runs: no asset load has begun, and the two batches that need
    // shared.j have started a single open between them.
    EXPECT_EQ(Loader().LoadingAssetCount(), 0);
    EXPECT_EQ(Loader().LoadingBundles().size(), 1u);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(TakeAssetEvents(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("s/a"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("r/c"));
    EXPECT_EQ(Opened(), 4) << "the common bundles, shared.j once, ready.j";
}

// panels.j depends on textures.j, so each key loaded from the first holds both. The counts are
// followed from 2, through the unload of one key, to the point where both bundles close.
TEST_F(Bundles, ABundlesDependenciesLoadFirstAndItGoesWithTheLastKeyThatUsesIt) {
    // No key asks for this picture, so its empty bytes do not matter; only the bundle's presence
    // does.
    const int textures = PutBundle("textures.j", {{"assets/resources/tex/dot.png", std::string()}});
    const int panels =
        PutBundle("panels.j", {Template("ui/one", "One"), Template("ui/two", "Two")}, {textures});
    List("ui/one", panels);
    List("ui/two", panels);
    Start();
    const std::vector<std::string> keys{"ui/one", "ui/two"};
    ResMgr::PreloadAssetsAsync(1, keys, false);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(Loaded("textures.j"));
    EXPECT_TRUE(Loaded("panels.j"));
    // Nothing was asked of textures.j directly: ui/one and ui/two each added one through the
    // dependency.
    EXPECT_EQ(Loader().LoadedBundles().at("textures.j").refCnt, 2);

    // Hands back the references the batch took, so that the unloads below are free to let the
    // assets go.
    ResMgr::OnPreloadDone(keys, 2);
    ResMgr::UnloadAssets(std::vector<std::string>{"ui/one"}, 1, false);
    Frames(4);
    EXPECT_FALSE(ResMgr::IsAssetLoaded("ui/one"));
    EXPECT_TRUE(Loaded("panels.j")) << "ui/two still uses it";
    ResMgr::UnloadAssets(std::vector<std::string>{"ui/two"}, 1, false);
    Frames(4);
    EXPECT_FALSE(Loaded("panels.j"));
    EXPECT_FALSE(Loaded("textures.j"));
    // What remains open is the shader bundle and the font bundle.
    EXPECT_EQ(Opened(), 2);
    // Emptied for a restart, the loader lets go of the common bundles too.
    Loader().ClearAll();
    EXPECT_EQ(Opened(), 0);
}

TEST_F(Bundles, ACallbackIsToldItsKeyWithoutAnEventAndMayQueueMoreFromInsideTheCheck) {
    const int ui = PutBundle("ui.j", {Template("ui/a", "A"), Template("ui/b", "B")});
    List("ui/a", ui);
    List("ui/b", ui);
    Start();
    std::vector<std::string> told;
    ResMgr::LoadAssetWithCallback("ui/a", [&](const std::string& key) {
        told.push_back(key);
        // This request enters the queue while the loader is still working through it, so the
        // loader must cope with its queue growing during a callback.
        ResMgr::LoadAssetWithCallback("ui/b", [&](const std::string& inner) { told.push_back(inner); });
    });
    ASSERT_TRUE(FramesUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(told, (std::vector<std::string>{"ui/a", "ui/b"}));
    // The entry is still in the cache with a count of 0: dropping the last reference does not
    // evict it at once.
    EXPECT_EQ(Loader().Cache().at("ui/a")->refCnt, 0) << "dropped right after the callback";
    EXPECT_TRUE(TakeAssetEvents().empty());
    EXPECT_EQ(Loader().QueuedJobs(), 0u);
}

TEST_F(Bundles, ACallbackThatFailsIsReportedAndGivesItsReferenceBackWhileTheJobsBehindItComplete) {
    const int ui = PutBundle("ui.j", {Template("ui/a", "A"), Template("ui/b", "B")});
    List("ui/a", ui);
    List("ui/b", ui);
    Start();
    std::vector<std::string> errors;
    // The handler refers to this test's local vector, while the event belongs to the class and
    // outlives the test, so it is removed again at the end.
    const int key = res::BundleLoader::OnBundleLoaderError().Add(
        [&](std::string_view message) { errors.emplace_back(message); });
    std::vector<std::string> told;
    // A clip asked for where a template lies: the wrong kind of asset.
    ResMgr::LoadAssetWithCallback("ui/a", [&](const std::string& path) { ResMgr::GetAudioClip(path); });
    ResMgr::LoadAssetWithCallback("ui/b", [&](const std::string& path) { told.push_back(path); });
    ResMgr::PreloadAssetsAsync(4, std::vector<std::string>{"ui/a"}, false);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(TakeAssetEvents(), std::vector<std::int32_t>{4});
    EXPECT_EQ(told, std::vector<std::string>{"ui/b"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the callback of ui/a failed: ui/a is a "), std::string::npos) << errors[0];
    // The failed callback and the batch each took a reference to ui/a. A count of 2 would mean
    // that the failure kept its own.
    EXPECT_EQ(Loader().Cache().at("ui/a")->refCnt, 1) << "only the batch's reference is left";
    EXPECT_EQ(Loader().Cache().at("ui/b")->refCnt, 0);
    res::BundleLoader::OnBundleLoaderError().Remove(key);
}

TEST_F(Bundles, ABrokenBundleIsReportedAndItsJobCompletesSoTheQueueGoesOnAndALaterRequestTriesAgain) {
    // The manifest numbers bundles in the order they are put: font.j from SetUp is 0, this one 1
    // and good.j 2. The error texts below contain those numbers, so adding a bundle earlier
    // changes them.
    const int broken = PutBundle("broken.j", {Template("b/x", "X")});
    const int good = PutBundle("good.j", {Template("g/y", "Y")});
    List("b/x", broken);
    List("b/x2", broken);
    List("g/y", good);
    // Listed in the manifest but absent from good.j. Unlike an unknown key, it passes the manifest
    // lookup and fails only when the asset is read from the open bundle.
    List("g/missing", good);
    const auto file = folder / "assets/bundles/broken.j";
    // The full bytes are read before the file is cut to half its length, so that the same bundle
    // can be put back later.
    const std::string whole = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    Start();
    std::vector<std::string> errors;
    const int key = res::BundleLoader::OnBundleLoaderError().Add(
        [&](std::string_view message) { errors.emplace_back(message); });

    ResMgr::PreloadAssetsAsync(1, std::vector<std::string>{"b/x"}, false);
    ResMgr::PreloadAssetsAsync(2, std::vector<std::string>{"g/y", "g/missing"}, false);
    ASSERT_TRUE(WaitForEvents(2));
    // Both events arrive, in order, although batch 1 loaded nothing: an event says that a batch
    // has ended, not that its assets are there.
    EXPECT_EQ(TakeAssetEvents(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(ResMgr::IsAssetLoaded("b/x"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("g/y"));
    // One error for the bundle that would not open and one for the missing entry, in queue order.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("![BundleLoader] ->> <FAILED> load bundle from apk: id[1]->bundle["),
              std::string::npos);
    EXPECT_NE(
        errors[1].find("[BundleLoader] FAILED Load [g/missing ext: .template] From Bundle[2] origin:good.j"),
        std::string::npos);

    // Mended on disk, the next request opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
    // The earlier failure must not be remembered: the bundle is opened afresh, without a restart
    // of the loader.
    ResMgr::PreloadAssetsAsync(3, std::vector<std::string>{"b/x"}, false);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("b/x"));
    res::BundleLoader::OnBundleLoaderError().Remove(key);
}

TEST_F(Bundles, ASyncLoadOfABundleUnderWayTakesItFromThatOpen) {
    const int ui = PutBundle("ui.j", {Template("ui/a", "A"), Template("ui/b", "B")});
    List("ui/a", ui);
    List("ui/b", ui);
    Start();
    ResMgr::PreloadAssetsAsync(1, std::vector<std::string>{"ui/a"}, false);
    // No frame has run since the request, so the open is still under way when the synchronous load
    // comes in.
    ASSERT_EQ(Loader().LoadingBundles().size(), 1u);
    ResMgr::LoadSync("ui/b");
    EXPECT_TRUE(ResMgr::IsAssetLoaded("ui/b"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("ui/a"));
    // The common two and ui.j. The log checks that follow would catch a second open of the same
    // file, which the count alone might not show.
    EXPECT_EQ(Opened(), 3);
    EXPECT_EQ(Logged("already loaded"), 0);
    EXPECT_EQ(Logged("<FAILED>"), 0);
}

TEST_F(Bundles, UnloadingEveryBundleWhileOneOpensEndsItsJobAndALaterRequestOpensItAgain) {
    const int ui = PutBundle("ui.j", {Template("ui/a", "A")});
    List("ui/a", ui);
    Start();
    std::vector<std::string> errors;
    const int key = res::BundleLoader::OnBundleLoaderError().Add(
        [&](std::string_view message) { errors.emplace_back(message); });
    ResMgr::PreloadAssetsAsync(1, std::vector<std::string>{"ui/a"}, false);
    ASSERT_EQ(Loader().LoadingBundles().size(), 1u);
    // Called while ui.j is still opening. The waiting job must end with an error and its event;
    // otherwise it would block the queue for good.
    ResMgr::UnloadAllBundle();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(TakeAssetEvents(), std::vector<std::int32_t>{1});
    EXPECT_FALSE(ResMgr::IsAssetLoaded("ui/a"));
    // The abandoned open must leave no entry behind, or the next request for ui.j would wait on it
    // instead of starting a new one.
    EXPECT_TRUE(Loader().LoadingBundles().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the bundles were unloaded while it opened"), std::string::npos) << errors[0];

    ResMgr::PreloadAssetsAsync(2, std::vector<std::string>{"ui/a"}, false);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("ui/a"));
    res::BundleLoader::OnBundleLoaderError().Remove(key);
}

TEST_F(Bundles, ASingleSceneLoadDropsTheAdditiveScenesAndThePreviousMainScenesBundles) {
    PutScene("first", "F");
    PutScene("second", "S");
    PutScene("extra", "E");
    Start();
    ASSERT_TRUE(LoadLevel(1, "first", false));
    ASSERT_TRUE(LoadLevel(2, "extra", true));
    EXPECT_NE(kiln::Sceno::Find("E"), nullptr);
    EXPECT_TRUE(Loaded("extra.j"));

    // LoadLevelAsync is called directly because the LoadLevel helper runs frames, and extra.j has
    // to be gone before the first of them.
    ResMgr::LoadLevelAsync(3, "first", false);
    EXPECT_FALSE(Loaded("extra.j")) << "the additive scene goes first";
    // Scene events are not drained in this test, so the total is 3 after three loads.
    ASSERT_TRUE(FramesUntil([&] { return ScenesLoaded() == 3; }));
    // Dropping the previous main scene's bundles must spare first.j here, since the previous scene
    // and the new one are the same.
    EXPECT_TRUE(Loaded("first.j")) << "the same scene again keeps its bundles";

    ASSERT_TRUE(LoadLevel(4, "second", false));
    EXPECT_EQ(Loader().CurrentMainScene(), "second");
    EXPECT_FALSE(Loaded("first.j"));
    EXPECT_NE(kiln::Sceno::Find("S"), nullptr);
    // The ids in order show that each load raised exactly one event, the repeated scene included.
    std::vector<std::int32_t> ids;
    for (const auto& event : EventCenter::State().sceneLoadedEvents) ids.push_back(event.param);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(Bundles, UnloadingAnAdditiveLevelTakesAwayItsObjectsAndBundlesEveryTimeItWasLoaded) {
    PutScene("main", "M");
    PutScene("extra", "E");
    Start();
    ASSERT_TRUE(LoadLevel(1, "main", false));
    // The second round shows that the first unload left nothing behind that would stop the scene
    // from loading or unloading again. The ids are 2 and 3.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(LoadLevel(2 + round, "extra", true));
        ASSERT_NE(kiln::Sceno::Find("E"), nullptr);
        ResMgr::UnloadLevel("extra");
        // The scene's objects are given one frame to go.
        Frames(1);
        EXPECT_EQ(kiln::Sceno::Find("E"), nullptr);
        EXPECT_FALSE(Loaded("extra.j"));
        EXPECT_NE(kiln::Sceno::Find("M"), nullptr) << "the main scene stays";
    }
}

TEST_F(Bundles, LoadingAndUnloadingAThousandTimesLeavesObjectsFilesAndThreadsWhereTheyWere) {
    const int ui = PutBundle("ui.j", {Template("ui/a", "A")});
    List("ui/a", ui);
    Start();
    const std::vector<std::string> keys{"ui/a"};
    // One full life of an asset: load it, make a copy and destroy it, hand back the batch's
    // reference, sweep, unload, and wait until the bundle has closed. Each round must end where it
    // began, or the counts below drift.
    const auto cycle = [&] {
        ResMgr::PreloadAssetsAsync(1, keys, false);
        ASSERT_TRUE(WaitForEvents(1));
        TakeAssetEvents();
        kiln::DestroyImmediate(ResMgr::GetSceno("ui/a", false));
        ResMgr::OnPreloadDone(keys, 1);
        ResMgr::gc();
        ResMgr::UnloadAssets(keys, 1, false);
        ASSERT_TRUE(FramesUntil([&] { return !Loaded("ui.j"); }));
        ResMgr::Get().deathAssets.clear();
    };
    // A first round runs before the counts are taken, so that anything set up once on first use is
    // not mistaken for growth.
    cycle();
    const std::size_t objects = kiln::ObjectStore::Count();
    const int files = kiln::BundleFile::OpenCount();
    const auto threads = [] {
        // Linux lists one entry here for each thread of the process, so the distance from the
        // first entry to the end iterator is the thread count.
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
    };
    // The on-demand bundles' md5 pre-scan runs on a thread of its own at the lowest priority and ends by
    // itself; on a busy machine it can still be there after the first cycle. Count from its end.
    const auto preScanRunning = [] {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            // If the thread ends between the listing and this read, the name stays empty and does
            // not match.
            std::getline(std::ifstream(task.path() / "comm"), name);
            if (name == "hbr-dlc-md5") return true;
        }
        return false;
    };
    ASSERT_NE(DLC::Inst(), nullptr);
    // Being ready is not enough, since the thread may still be finishing. Were it counted in the
    // baseline, the final comparison would come out one short.
    ASSERT_TRUE(FramesUntil([&] { return DLC::Inst()->IsReady() && !preScanRunning(); }));
    const auto before = threads();
    for (int i = 0; i < 1000; ++i) cycle();
    EXPECT_EQ(kiln::ObjectStore::Count(), objects);
    EXPECT_EQ(kiln::BundleFile::OpenCount(), files);
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(Loader().Cache().size(), 0u);
}

}  // namespace
}  // namespace hbr::test
