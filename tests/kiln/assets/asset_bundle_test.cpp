/*
 * Exercises the life of an asset bundle: opening it at once or in the background, loading entries
 * by name and type, following references within and between bundles, unloading, and sweeping
 * unused assets. Tests write bundles with the fixture's helpers, open them by path and compare the
 * resulting objects by identity as well as by content. Open bundles are state shared by the whole
 * process, so the order of opening, loading and unloading inside a test is part of what it checks.
 * Background requests are brought to an end by running frames, by FinishAll, or by a load at once
 * of the same file.
 */
#include "kiln/assets/asset_bundle.h"

#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "kiln/assets/resources.h"
#include "kiln/assets/text_asset.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/sprite.h"

namespace {

using kiln::AssetBundle;
using kiln::Ref;
using test::Entries;

/// Counts its wakes, so that a test can tell a loaded template from its copies.
class Waker : public kiln::ScriptComponent {
public:
    // The string is the key under which the templates below fill this field, so the two have to
    // stay the same.
    static void Describe(kiln::TypeBuilder<Waker>& type) { type.Field<&Waker::picture>("picture"); }
    void Awake() override { ++awakened; }
    Ref<kiln::Texture2D> picture;
    // One counter for all instances in the process. It would carry over from one test to the next
    // if SetUp did not clear it.
    static inline int awakened = 0;
};

class AssetBundleTest : public test::AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // Templates below ask for a component of type "Waker", so the type must be known before
        // such a template is loaded.
        kiln::Types::Register<Waker, kiln::ScriptComponent>();
        Waker::awakened = 0;
    }
};

TEST_F(AssetBundleTest, AssetsOfEachKindLoadOnceAndByType) {
    // Entries are stored under "assets/resources/...", while references inside them start at
    // "resources/...": the material's "resources/tex/red.png" has to find the entry
    // "assets/resources/tex/red.png".
    const std::string path = WriteBundle(
        "kinds.j", {{"assets/resources/tex/red.png", Png(4, 2, {255, 0, 0, 255})},
                    {"assets/resources/cfg/table.txt", "a,b,c"},
                    {"assets/resources/mat/red.mat",
                     R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "resources/tex/red.png" } })"},
                    {"assets/resources/anim/blink.anim",
                     R"({ "curves": [ { "property": "localScale.x", "keys": [[0, 1], [1, 2]] } ] })"}});
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    EXPECT_EQ(bundle->Name(), "kinds.j");
    EXPECT_EQ(bundle->GetAllAssetNames().size(), 4u);

    // Held in a Ref so that the later comparisons are against this very object and not merely an
    // equal picture.
    Ref<kiln::Texture2D> red = bundle->LoadAsset<kiln::Texture2D>("assets/resources/tex/red.png");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->width(), 4);
    EXPECT_EQ(red->GetPixel(1, 1).r, 1.0f);
    // The lookup ignores case, and the untyped load gives back the object that the typed load
    // made.
    EXPECT_EQ(bundle->LoadAsset("assets/resources/tex/RED.png"), red);  // Loaded once.
    EXPECT_EQ(bundle->LoadAsset<kiln::TextAsset>("assets/resources/cfg/table.txt")->text(), "a,b,c");
    EXPECT_TRUE(bundle->LoadAsset<kiln::AnimationClip>("assets/resources/anim/blink.anim"));
    // The material's texture is the bundle's own.
    Ref<kiln::Material> material = bundle->LoadAsset<kiln::Material>("assets/resources/mat/red.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->mainTexture(), red.Raw());
    // The wrong kind, or a missing entry, is no asset.
    EXPECT_FALSE(bundle->LoadAsset<kiln::Material>("assets/resources/tex/red.png"));
    // A name the bundle lacks gives an empty reference and no exception. An entry that is there
    // but cannot be decoded throws BundleError instead.
    EXPECT_FALSE(bundle->LoadAsset("assets/resources/none.png"));
    // The filter counts objects by kind: four entries are in the bundle, one of them a texture,
    // and the material's use of it adds no second one.
    EXPECT_EQ(bundle->LoadAllAssets(&kiln::Types::Of<kiln::Texture2D>()).size(), 1u);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(AssetBundleTest, AnAssetNamingOneInAnotherBundleFindsItWhenBothAreLoaded) {
    // Both files are written first, but this one stays closed until the failing load has been
    // seen.
    const std::string textures =
        WriteBundle("textures.j", {{"assets/resources/tex/blue.png", Png(2, 2, {0, 0, 255, 255})}});
    const std::string materials = WriteBundle(
        "materials.j",
        {{"assets/resources/mat/blue.mat",
          R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "resources/tex/blue.png" } })"},
         {"assets/resources/ui/panel.template",
          R"({ "name": "Panel", "components": [ { "type": "Waker", "picture": { "asset": "resources/tex/blue.png" } } ] })"}});
    Ref<AssetBundle> withMaterials = AssetBundle::LoadFromFile(materials);
    // Without the textures' bundle the reference stays empty, and the material says so.
    EXPECT_THROW(withMaterials->LoadAsset("assets/resources/mat/blue.mat"), kiln::BundleError);

    // Opening the second bundle is enough. The material's load is simply repeated and now
    // succeeds, so the earlier failure was not remembered as the entry's result.
    Ref<AssetBundle> withTextures = AssetBundle::LoadFromFile(textures);
    // Loaded before the test asks for the texture itself, so resolving the reference has to load
    // the picture from the other bundle.
    Ref<kiln::Material> material = withMaterials->LoadAsset<kiln::Material>("assets/resources/mat/blue.mat");
    Ref<kiln::Texture2D> blue = withTextures->LoadAsset<kiln::Texture2D>("assets/resources/tex/blue.png");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->mainTexture(), blue.Raw());

    // A loaded template never wakes; its copies do, with the reference set.
    Ref<kiln::Sceno> panel = withMaterials->LoadAsset<kiln::Sceno>("assets/resources/ui/panel.template");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeInHierarchy());
    // The field is already set on the template, before there is a copy.
    EXPECT_EQ(panel->GetComponent<Waker>()->picture, blue);
    kiln::Sceno* copy = kiln::Instantiate(*panel);
    EXPECT_TRUE(copy->activeInHierarchy());
    // Exactly one: the template adds nothing and its single copy adds one. Two would mean that
    // loading woke the template.
    EXPECT_EQ(Waker::awakened, 1);
    EXPECT_EQ(copy->GetComponent<Waker>()->picture, blue);
}

TEST_F(AssetBundleTest, UnloadingWithOrWithoutTheLoadedObjects) {
    const std::string path =
        WriteBundle("u.j", {{"assets/resources/a.txt", "a"}, {"assets/resources/b.txt", "b"}});
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    Ref<kiln::Object> a = bundle->LoadAsset("assets/resources/a.txt");
    // The path is what counts as loaded, so a second open is refused for as long as the first
    // bundle has not been unloaded.
    EXPECT_THROW(AssetBundle::LoadFromFile(path), kiln::BundleError);  // Loaded already.
    // With false the bundle closes but the objects loaded from it live on.
    bundle->Unload(false);
    EXPECT_TRUE(a);  // Kept, as an object of its own.
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_THROW(bundle->LoadAsset("assets/resources/b.txt"), kiln::BundleError);
    // Right after Unload the reference still answers IsUnloaded(); it turns empty only once frames
    // have run.
    Frames();
    EXPECT_FALSE(bundle);  // The bundle object itself goes.

    // The same path may be opened again, since unloading released it.
    Ref<AssetBundle> again = AssetBundle::LoadFromFile(path);
    Ref<kiln::Object> secondA = again->LoadAsset("assets/resources/a.txt");
    // Both objects are alive here, so this compares two text assets made from one entry.
    EXPECT_NE(secondA, a);  // A new copy: the old one belongs to no bundle now.
    // With true the objects loaded through this bundle are destroyed within the call, with no
    // frame in between. The first "a" came from the earlier opening and is untouched.
    again->Unload(true);
    EXPECT_FALSE(secondA);
    EXPECT_TRUE(a);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, AsynchronousLoadsCompleteOnTheNextFrameUnderAFixedStep) {
    // Gives each frame the same length, so that completion does not hang on how fast the machine
    // is.
    kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
    const std::string path = WriteBundle(
        "async.j",
        {{"assets/resources/tex/green.png", Png(8, 8, {0, 255, 0, 255})}, {"assets/resources/a.txt", "a"}});
    auto open = AssetBundle::LoadFromFileAsync(path);
    // Asked for while the first request is still pending. This is not the error that a second open
    // of a loaded bundle is.
    auto twin = AssetBundle::LoadFromFileAsync(path);
    EXPECT_FALSE(open->IsDone());
    bool called = false;
    // Registered before the frames run, so the callback is seen to come with completion.
    open->OnCompleted([&] { called = true; });
    Frames();
    ASSERT_TRUE(open->IsDone());
    EXPECT_TRUE(called);
    ASSERT_TRUE(open->assetBundle()) << open->Error();
    EXPECT_EQ(twin->assetBundle(), open->assetBundle());  // One open for both.

    // The two requests overlap on the green picture. The last check of this test shows that they
    // share one object for it.
    auto load = open->assetBundle()->LoadAssetAsync("assets/resources/tex/green.png");
    auto all = open->assetBundle()->LoadAllAssetsAsync();
    Frames();
    ASSERT_TRUE(load->IsDone());
    ASSERT_TRUE(all->IsDone());
    EXPECT_EQ(load->asset()->Type().Name(), "Texture2D");
    EXPECT_EQ(all->allAssets().size(), 2u);
    EXPECT_EQ(open->assetBundle()->LoadAsset("assets/resources/tex/green.png"), load->asset());
}

TEST_F(AssetBundleTest, ALoadAtOnceOfABundleBeingOpenedTakesThatOpen) {
    const std::string path = WriteBundle("both.j", {{"assets/a.txt", "a"}});
    auto open = AssetBundle::LoadFromFileAsync(path);
    // No frames run in this test: the call has to finish the pending request itself, and both
    // sides then hold the same bundle.
    Ref<AssetBundle> now = AssetBundle::LoadFromFile(path);
    EXPECT_TRUE(open->IsDone());
    EXPECT_EQ(open->assetBundle(), now);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(AssetBundleTest, DamagedBundlesAndEntriesFailTheirRequestsWithTheFileNamed) {
    kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
    std::string bytes = BundleBytes({{"assets/a.png", Png(2, 2, {1, 2, 3, 255})}, {"assets/b.txt", "b"}});
    // Three bytes short at the end. The damage is reported through the request, not by the call
    // that starts it.
    const std::string truncated = Write("truncated.j", bytes.substr(0, bytes.size() - 3));
    auto open = AssetBundle::LoadFromFileAsync(truncated);
    // An entry whose bytes are no picture: found when decoded.
    const std::string broken = WriteBundle("broken.j", {{"assets/a.png", "not a picture"}});
    // The container is sound and only its content is wrong, so opening succeeds and the error
    // waits for the load.
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(broken);
    auto load = bundle->LoadAssetAsync("assets/a.png");
    Frames();
    EXPECT_FALSE(open->assetBundle());
    // Requests do not throw. They leave the result empty and keep a text, which has to contain the
    // full path of the file at fault.
    EXPECT_NE(open->Error().find(truncated), std::string::npos) << open->Error();
    EXPECT_FALSE(load->asset());
    EXPECT_NE(load->Error().find(broken), std::string::npos) << load->Error();
    // The same entry loaded at once reports its failure by throwing.
    EXPECT_THROW(bundle->LoadAsset("assets/a.png"), kiln::BundleError);
    // The queue keeps moving: the next load works.
    auto next = AssetBundle::LoadFromFileAsync(WriteBundle("fine.j", {{"assets/c.txt", "c"}}));
    Frames();
    EXPECT_TRUE(next->assetBundle());
}

TEST_F(AssetBundleTest, ScenesInALoadedBundleAreServedByName) {
    const std::string scene = R"({ "objects": [ { "name": "FromBundle" } ] })";
    const std::string path = WriteBundle("scenes.j", {{"assets/scenes/Battle.scene", scene}});
    // Nothing is open yet, so there is no scene of that name. The result can be tested as well as
    // compared with a string.
    EXPECT_FALSE(kiln::AssetBundles::ReadScene("Battle"));
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
    // The writer lowers the case of names, so "Battle.scene" is listed as "battle.scene".
    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"assets/scenes/battle.scene"});
    // Scenes are listed apart from assets, which leaves this list empty for a bundle that holds
    // only a scene.
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    // The short name works in its original case, without folder or extension; the full path works
    // as well.
    EXPECT_EQ(kiln::AssetBundles::ReadScene("Battle"), scene);
    EXPECT_EQ(kiln::AssetBundles::ReadScene("assets/scenes/battle.scene"), scene);
    bundle->Unload(false);
    // The scene is gone as soon as the bundle is unloaded, with no frame in between.
    EXPECT_FALSE(kiln::AssetBundles::ReadScene("Battle"));
}

TEST_F(AssetBundleTest, LoadingAndUnloadingAThousandTimesLeavesNothingBehind) {
    const std::string path = WriteBundle(
        "cycle.j", {{"assets/resources/tex/a.png", Png(2, 2, {9, 9, 9, 255})},
                    {"assets/resources/mat/a.mat",
                     R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "resources/tex/a.png" } })"}});
    // Once, so that the shaders exist before counting.
    {
        Ref<AssetBundle> first = AssetBundle::LoadFromFile(path);
        first->LoadAsset("assets/resources/mat/a.mat");
        first->Unload(true);
    }
    // Lets the unloaded bundle object itself go. Counted before this, it would make the starting
    // number too high.
    Frames();
    const std::size_t objects = kiln::ObjectStore::Count();
    const int files = kiln::BundleFile::OpenCount();
    for (int i = 0; i < 1000; ++i) {
        // Odd rounds load at once and even rounds in the background, 500 of each, so a leak in
        // either path shows in the totals.
        if (i % 2) {
            Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
            bundle->LoadAsset("assets/resources/mat/a.mat");
            bundle->Unload(true);
        } else {
            auto open = AssetBundle::LoadFromFileAsync(path);
            // Completes the pending open without running a frame, so assetBundle() can be used on
            // the next line.
            kiln::AssetBundles::FinishAll();
            auto load = open->assetBundle()->LoadAllAssetsAsync();
            kiln::AssetBundles::FinishAll();
            open->assetBundle()->Unload(true);
        }
        // Each round must give up its bundle object before the same path is opened again and
        // before the final count.
        Frames();
    }
    // Exact equality: a single object left behind per round would put the count 1000 too high.
    EXPECT_EQ(kiln::ObjectStore::Count(), objects);
    EXPECT_EQ(kiln::BundleFile::OpenCount(), files);
    EXPECT_EQ(kiln::Resources::LoadedAssetCount(), 0u);
}

TEST_F(AssetBundleTest, TheSweepKeepsHeldTemplatesAndWhatTheyUse) {
    const std::string path = WriteBundle(
        "sweep.j",
        {{"assets/resources/tex/a.png", Png(2, 2, {9, 9, 9, 255})},
         {"assets/resources/ui/self.template",
          R"({ "name": "Self", "components": [ { "type": "Waker", "picture": { "asset": "resources/tex/a.png" } } ],
                          "children": [ { "name": "Child" } ] })"}});
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    Ref<kiln::Sceno> held = bundle->LoadAsset<kiln::Sceno>("assets/resources/ui/self.template");
    ASSERT_TRUE(held);
    // The sweep is started and then finished, twice over, so that a held template has to survive
    // repeated sweeps and not just the first.
    for (int i = 0; i < 2; ++i) {
        kiln::Resources::UnloadUnusedAssets();
        kiln::AssetBundles::FinishAll();
    }
    EXPECT_TRUE(held);
    // The test holds no reference to the picture, so it lives only because the sweep follows the
    // fields of the held template's components.
    EXPECT_TRUE(held->GetComponent<Waker>()->picture);
    // Taken while the template is alive, because the reference that could give the number is
    // dropped next.
    const std::int32_t id = held->GetInstanceID();
    held = nullptr;
    kiln::Resources::UnloadUnusedAssets();
    kiln::AssetBundles::FinishAll();
    // The bundle is still open here, so an open bundle does not by itself keep its loaded assets
    // from the sweep.
    EXPECT_EQ(kiln::ObjectStore::Find(id), nullptr);
    EXPECT_EQ(kiln::Resources::LoadedAssetCount(), 0u);  // The picture went with it.
}

TEST_F(AssetBundleTest, DescribedAssetsHoldTheirInlineObjects) {
    // The "type" key inside the .asset entry names the kind of object to make, and the other keys
    // fill it in.
    const std::string path = WriteBundle(
        "atlas.j", {{"assets/resources/tex/atlas.png", Png(8, 4, {255, 255, 255, 255})},
                    {"assets/resources/ui/icon.asset",
                     R"({ "type": "Sprite", "name": "icon", "texture": { "asset": "resources/tex/atlas.png" },
                          "rect": [0, 0, 4, 4], "pivot": [2, 2] })"}});
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    Ref<kiln::Sprite> icon = bundle->LoadAsset<kiln::Sprite>("assets/resources/ui/icon.asset");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Name(), "icon");
    // 8 is the width of the whole atlas; the sprite's own rect is only 4 wide.
    EXPECT_EQ(icon->texture()->width(), 8);
    bundle->Unload(true);
    EXPECT_FALSE(icon);
}

}  // namespace
