/*
 * Writes small files below package/assets/resources through the fixture, then asks Resources for
 * them by path, with neither that folder nor the extension. What has been loaded stays known to
 * Resources, so a second load of the same path gives the same object until a sweep or a single
 * unload destroys it. Work that takes time has to be driven on: Frames() completes the
 * asynchronous loads, AssetBundles::FinishAll() the sweep.
 */
#include "kiln/assets/resources.h"

#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "kiln/assets/text_asset.h"
#include "kiln/render/shader.h"

namespace {

using kiln::Ref;
using kiln::Resources;

class ResourcesTest : public test::AssetsTest {};

TEST_F(ResourcesTest, PathsWithoutExtensionLoadInAnyCase) {
    Write("package/assets/resources/Start/PreloadShader/Role_Cover.txt", "cover");
    Write("package/assets/resources/ui/Icons.png", Png(2, 2, {1, 1, 1, 255}));
    Write("package/assets/resources/ui/icons.txt", "a text beside the picture");
    Ref<kiln::TextAsset> cover = Resources::Load<kiln::TextAsset>("start/preloadshader/role_cover");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->text(), "cover");
    EXPECT_EQ(Resources::Load("Start/PreloadShader/Role_Cover"), cover);
    // Two files on one path: the type decides, else the first in name order.
    EXPECT_TRUE(Resources::Load<kiln::Texture2D>("ui/icons"));
    EXPECT_EQ(Resources::Load<kiln::TextAsset>("UI/Icons")->text(), "a text beside the picture");
    EXPECT_FALSE(Resources::Load("ui/none"));
    EXPECT_FALSE(Resources::Load<kiln::Material>("ui/icons"));
}

TEST_F(ResourcesTest, ABrokenFileIsLoggedAndGivesNothing) {
    Write("package/assets/resources/bad.png", "no picture");
    EXPECT_FALSE(Resources::Load("bad"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("assets/resources/bad.png"), std::string::npos) << errors[0];
}

TEST_F(ResourcesTest, AsynchronousLoadsFinishOnTheNextFrameUnderAFixedStep) {
    kiln::Time::SetFixedFrameTime(1.0f / 30.0f);
    Write("package/assets/resources/tex/a.png", Png(3, 3, {1, 2, 3, 255}));
    auto request = Resources::LoadAsync("tex/a", &kiln::Types::Of<kiln::Texture2D>());
    auto missing = Resources::LoadAsync("tex/b");
    EXPECT_FALSE(request->IsDone());
    Frames();
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->asset());
    EXPECT_EQ(Resources::Load("tex/a"), request->asset());
    // A path with no file completes too, with an empty asset, so code waiting on IsDone() does not
    // hang on it.
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->asset());
}

TEST_F(ResourcesTest, TheSweepDestroysWhatNoRefHoldsAndWhatOnlyDestroyedAssetsHeld) {
    Write("package/assets/resources/tex/kept.png", Png(2, 2, {1, 1, 1, 255}));
    Write("package/assets/resources/tex/held.png", Png(2, 2, {2, 2, 2, 255}));
    Write("package/assets/resources/mat/held.mat",
          R"({ "shader": "Kiln/Unlit", "properties": { "_MainTex": "resources/tex/held.png" } })");
    Write("package/assets/resources/loose.txt", "nobody");
    Ref<kiln::Object> kept = Resources::Load("tex/kept");
    // The temporary Ref dies at the end of this statement, which leaves the texture loaded but
    // unheld. The id is read now because the raw pointer must not be followed after the sweep.
    kiln::Object* texture = Resources::Load("tex/held").Raw();
    const std::int32_t textureId = texture->GetInstanceID();
    Resources::Load("mat/held");  // Holds the texture; nothing holds it.
    Resources::Load("loose");
    // Two pictures, the material and the text. The material uses the texture that is already
    // loaded, so it adds one asset and not two.
    EXPECT_EQ(Resources::LoadedAssetCount(), 4u);

    auto sweep = Resources::UnloadUnusedAssets();
    EXPECT_FALSE(sweep->IsDone());
    kiln::AssetBundles::FinishAll();
    EXPECT_TRUE(sweep->IsDone());
    EXPECT_TRUE(kept);
    EXPECT_EQ(kiln::ObjectStore::Find(textureId), nullptr);  // Went with its material.
    EXPECT_EQ(Resources::LoadedAssetCount(), 1u);
    EXPECT_NE(Resources::Load("mat/held"), nullptr);  // Loaded again on asking.
}

TEST_F(ResourcesTest, OnlyLoadedAssetsCanBeUnloadedOneByOne) {
    Write("package/assets/resources/a.txt", "a");
    Ref<kiln::Object> a = Resources::Load("a");
    Resources::UnloadAsset(a.Raw());
    // Unloading destroys the object even though a Ref still points to it, and that Ref then tests
    // as false.
    EXPECT_FALSE(a);
    Ref<kiln::TextAsset> own = kiln::New<kiln::TextAsset>("mine");
    EXPECT_THROW(Resources::UnloadAsset(own.Raw()), std::invalid_argument);
    EXPECT_THROW(Resources::UnloadAsset(nullptr), std::invalid_argument);
}

}  // namespace
