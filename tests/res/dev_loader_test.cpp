// The development loader over a real resources folder, and the empty loader of a restart.

#include "kiln/core/scene.h"
#include "res/loaders/empty_loader.h"
#include "res/loaders/resources_loader.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"
#include "res_fixture.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

// Sends requests to the static resource manager, steps frames until the queued work has landed,
// and reads the outcome back from the loader's cache, the EventCenter lists and the captured log.
// SetUp runs the base fixture's set-up first and then Init, so a loader is in place before a test
// puts its templates on disk. Whether an asset is loaded and how many references it has are
// checked separately, since an asset can stay cached at a count of 0.
class DevLoader : public ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        ResMgr::Init();
    }
    res::ILoader& Loader() { return *ResMgr::GetLoader(); }
    // `at` throws for a key without a cache record, so reading a count of 0 also shows that the
    // record is still there.
    std::int32_t Refs(const std::string& key) { return Loader().Cache().at(key)->refCnt; }
};

TEST_F(DevLoader, WithoutABundleManifestInitInstallsTheDevelopmentLoaderOnce) {
    EXPECT_NE(dynamic_cast<res::ResourcesLoader*>(ResMgr::GetLoader().get()), nullptr);
    // Holding on to the first loader keeps its address in use, so equal pointers after the second
    // Init can only mean the same object.
    const std::shared_ptr<res::ILoader> first = ResMgr::GetLoader();
    ResMgr::Init();
    EXPECT_EQ(ResMgr::GetLoader(), first);
    kiln::Ref<kiln::Sceno> bin = ResMgr::GetImmortalObject();
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->Name(), "_RecycleBin");
    EXPECT_EQ(bin->transform().position(), kiln::Vector3(1000, 1000, 1000));
    EXPECT_EQ(bin->sceneHandle(), kiln::Scenes::KeptSceneHandle());
}

TEST_F(DevLoader, ABatchRaisesOneEventOnceEachKeyIsLoadedOrHasFailed) {
    PutTemplate("ui/a", "A");
    PutTemplate("ui/b", "B");
    const std::vector<std::string> keys{"ui/a", "ui/missing", "ui/b"};
    ResMgr::PreloadAssetsAsync(7, keys, false);
    EXPECT_TRUE(TakeAssetEvents().empty());
    ASSERT_TRUE(FramesUntil([] { return !EventCenter::State().LABEvents.empty(); }));
    Frames(3);
    EXPECT_EQ(TakeAssetEvents(), std::vector<std::int32_t>{7});
    EXPECT_TRUE(ResMgr::IsAssetLoaded("ui/a"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("UI/B"));
    EXPECT_FALSE(ResMgr::IsAssetLoaded("ui/missing"));
    EXPECT_EQ(Logged("-->>>> Failed: pack[7]->asset[ui/missing]"), 1);
    // Each key holds the batch's load reference until the scripts are done with it.
    EXPECT_EQ(Refs("ui/a"), 1);
    // The failed key is handed back along with the loaded ones, and its count has to end at 0, not
    // below.
    ResMgr::OnPreloadDone(keys, 3);
    EXPECT_EQ(Refs("ui/a"), 0);
    EXPECT_EQ(Refs("ui/missing"), 0);
}

TEST_F(DevLoader, BatchesCompleteInOrderAndOneNamingAKeyUnderWayNeedsOnlyItsOwnLoads) {
    PutTemplate("a", "A");
    PutTemplate("b", "B");
    const std::vector<std::string> first{"a"}, second{"a", "b"}, empty;
    ResMgr::PreloadAssetsAsync(1, first, false);
    // No frame has been stepped since batch 1 was requested, so this batch meets "a" while it is
    // still being loaded.
    ResMgr::PreloadAssetsAsync(2, second, false);
    ResMgr::PreloadAssetsAsync(3, empty, false);
    ASSERT_TRUE(FramesUntil([] { return EventCenter::State().LABEvents.size() == 3; }));
    EXPECT_EQ(TakeAssetEvents(), (std::vector<std::int32_t>{1, 2, 3}));
    // Batches 1 and 2 both name "a", so 1 + 1 references are held; nothing in this test gives them
    // back.
    EXPECT_EQ(Refs("a"), 2);
    EXPECT_EQ(Logged("REPEAT OnAssetLoaded"), 0) << "a is loaded once";
}

TEST_F(DevLoader, ACallbackRequestIsToldItsKeyAndGivesItsReferenceBackWithoutAnEvent) {
    PutTemplate("hero", "Hero");
    std::vector<std::string> told;
    ResMgr::LoadAssetWithCallback("hero", [&](const std::string& key) {
        told.push_back(key);
        EXPECT_TRUE(ResMgr::IsAssetLoaded(key));
    });
    // Asks for the same key while the callback request is pending; the wait below ends when both
    // have been settled.
    ResMgr::PreloadAsset("hero");
    EXPECT_FALSE(EventCenter::isSyncLoadDone());
    ASSERT_TRUE(FramesUntil([&] { return !told.empty() && EventCenter::isSyncLoadDone(); }));
    EXPECT_EQ(told, std::vector<std::string>{"hero"});
    EXPECT_EQ(Refs("hero"), 0);
    EXPECT_TRUE(TakeAssetEvents().empty());
}

TEST_F(DevLoader, ExistenceAndSyncLoadsReadTheResourcesFolderIgnoringCase) {
    PutTemplate("UI/Main", "Main");
    Put("resources/cfg/Items.txt", "sword");
    EXPECT_TRUE(ResMgr::IsTampletExist("ui/main"));
    EXPECT_TRUE(ResMgr::IsFileExist("cfg/items", "txt"));
    // The extension is part of the question: Items.txt is on disk, so the same key answers true
    // for txt and false for json.
    EXPECT_FALSE(ResMgr::IsFileExist("cfg/items", "json"));
    EXPECT_FALSE(ResMgr::IsTampletExist("ui/other"));
    // "cfg" exists, but as a folder, and a folder does not count as a template.
    EXPECT_FALSE(ResMgr::IsTampletExist("cfg"));

    ResMgr::LoadSync("ui/main");
    ASSERT_TRUE(ResMgr::IsAssetLoaded("ui/main"));
    // A synchronous load leaves the asset cached with no reference held, so the caller has nothing
    // to give back.
    EXPECT_EQ(Refs("ui/main"), 0);
    EXPECT_EQ(Loader().GetSceno("ui/main")->Name(), "Main");
    ResMgr::LoadSync("ui/other");
    EXPECT_FALSE(ResMgr::IsAssetLoaded("ui/other"));
    EXPECT_EQ(Logged("[ResourcesLoader] -->Failed load asset: ui/other"), 1);
}

TEST_F(DevLoader, ASceneLoadEmptiesTheSceneFirstAndRaisesItsEvent) {
    Put("scenes/GameOver.scene", R"({ "objects": [] })");
    Put("scenes/Battle.scene", R"({ "objects": [ { "name": "Arena" } ] })");
    kiln::Scenes::SetReader([](std::string_view name) {
        return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
    });
    kiln::New<kiln::Sceno>("Leftover");
    ResMgr::LoadLevelAsync(4, "Battle", false);
    ASSERT_TRUE(FramesUntil([] { return !EventCenter::State().sceneLoadedEvents.empty(); }));
    EXPECT_EQ(EventCenter::State().sceneLoadedEvents.front().param, 4);
    EXPECT_EQ(kiln::Scenes::Active()->name, "Battle");
    EXPECT_NE(kiln::Sceno::Find("Arena"), nullptr);
    EXPECT_EQ(kiln::Sceno::Find("Leftover"), nullptr);
}

TEST_F(DevLoader, TheEmptyLoaderAnswersNothingAtAll) {
    // The template really is on disk, so the negative answers below come from the loader and not
    // from a lacking file.
    PutTemplate("hero", "Hero");
    ResMgr::SetLoader(std::make_shared<res::EmptyLoader>());
    const std::vector<std::string> keys{"hero"};
    bool called = false;
    ResMgr::PreloadAssetsAsync(9, keys, false);
    ResMgr::LoadAssetWithCallback("hero", [&](const std::string&) { called = true; });
    ResMgr::LoadSync("hero");
    Frames(5);
    EXPECT_TRUE(TakeAssetEvents().empty());
    EXPECT_FALSE(called);
    EXPECT_FALSE(ResMgr::IsAssetLoaded("hero"));
    EXPECT_FALSE(ResMgr::IsTampletExist("hero"));
    EXPECT_FALSE(ResMgr::GetSceno("hero", false));
    EXPECT_FALSE(ResLoader::HasLoadTask());
}

}  // namespace
}  // namespace hbr::test
