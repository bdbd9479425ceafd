// The skeletal-animation helpers: a posed skeleton made as a UI object from a skeleton data asset of the
// resource manager (the resources folder, or a bundle), the duration of its animations, and releasing
// the data that its asset read.

#include "scene/anim/skelta_utils.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "addons/register_types.h"
#include "addons/skelta/skelta_animation.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/texture.h"
#include "res/loaders/bundle_loader.h"
#include "scene_fixture.h"
#include "services/global/hbr_global.h"
#include "services/manifest/bundle_manifest.h"
#include "temp_folder.h"
#include "tools/pack/packer.h"

namespace hbr::test {
namespace {

using addons::skelta::SkeltaAnimation;

// One page 4 wide and 2 high holds two 2 x 2 regions side by side, each given as x, y, width,
// height: "body" starts at x 0 and "wing" at x 2. Picture() must stay at least that large.
constexpr const char* atlasFile =
    R"({"pages": [{"texture": "resources/skelta/owl.png", "regions": {"body": [0, 0, 2, 2], "wing": [2, 0, 2, 2]}}]})";
// The wing's bone turns over a second in "flap", from 0 to 90 degrees; "hop" lasts 2.5 s.
constexpr const char* owlFile = R"({
  "atlases": ["resources/skelta/owl.atlas"],
  "bones": [{"name": "root"}, {"name": "wing", "parent": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "wing", "bone": "wing", "attachment": "wing"}],
  "skins": {"brown": {"body": {"body": {"region": "body", "size": [8, 8]}},
                      "wing": {"wing": {"region": "wing", "position": [10, 0], "size": [4, 4]}}}},
  "animations": {"flap": {"bones": {"wing": {"angle": [[0, 0], [1, 90]]}}},
                 "hop": {"bones": {"root": {"angle": [[0, 0]]}}, "duration": 2.5}}
})";

// Adds to the scene fixture what a skeleton needs before it can be drawn: the render and addon
// types and the shaders. A test then supplies the skeleton itself, either through UseOwl() or by
// packing it into a bundle.
class SkeltaUtilsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        kiln::RegisterRenderTypes();
        addons::RegisterTypes();
        // The parent folder has to exist first, because copying a directory creates only its last
        // level. Without further options the copy takes the files directly inside "shaders" and
        // not what lies in deeper folders.
        std::filesystem::create_directories(package.Path() / "assets");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              package.Path() / "assets/shaders");
    }
    // The size matches the two regions of the atlas. No pixel is set, since the tests check names,
    // durations and vertex counts but no colours. The texture is destroyed once it is encoded, so
    // only the PNG bytes are left.
    static std::string Picture() {
        kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(4, 2);
        std::string png = picture->EncodeToPNG();
        kiln::DestroyImmediate(picture);
        return png;
    }
    /// The development start: the resource manager over the resources folder, the owl loaded.
    void UseOwl() {
        // Besides the good owl there are two faulty skeletons: "broken" has a number where its
        // list of bones belongs, and "lost" names an atlas that is not among these files.
        UseResources(
            {{"skelta/owl.png", Picture()},
             {"skelta/owl.atlas", atlasFile},
             {"skelta/owl_SkeletonData.skelta", owlFile},
             {"skelta/broken_SkeletonData.skelta",
              R"({"atlases": ["resources/skelta/owl.atlas"], "bones": 5})"},
             {"skelta/lost_SkeletonData.skelta", R"({"atlases": ["resources/skelta/none.atlas"]})"}});
        // Keys are the paths in lower case without their extension. The faulty ones are requested
        // as well and the results are ignored here, so that their failure has to show later in
        // LoadSkelta.
        for (const char* key :
             {"skelta/owl_skeletondata", "skelta/broken_skeletondata", "skelta/lost_skeletondata"})
            res::ResMgr::LoadSync(key);
    }
};

TEST_F(SkeltaUtilsTest, ALoadedSkeletonIsAPosedUiObjectWithItsOnlySkin) {
    UseOwl();
    auto* panel = new kiln::Sceno("Panel", true);
    // Away from the origin, so that a skeleton that kept its world place would get a local
    // position other than zero and fail the check below.
    panel->transform().SetPosition({100, 0, 0});
    // The data was loaded under a lower-case key, so this mixed-case path also checks that case
    // does not matter.
    kiln::Sceno* owl = SkeltaUtils::LoadSkelta("skelta/owl_SkeletonData", panel);
    ASSERT_NE(owl, nullptr);
    // The name is built from the last part of the path with "_SkeletonData" taken off.
    EXPECT_EQ(owl->Name(), "Skelta Sceno (owl)");
    EXPECT_EQ(owl->layer(), kiln::Layers::NameToLayer("UI"));
    EXPECT_NE(owl->rectTransform(), nullptr);
    EXPECT_EQ(owl->transform().parent(), &panel->transform());
    EXPECT_EQ(owl->transform().localPosition(), kiln::Vector3(0)) << "keeps its local placement";
    auto* animation = owl->GetComponent<SkeltaAnimation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->initialSkinName, "brown") << "no default skin: the first";
    EXPECT_EQ(animation->zSpacing, -0.1f);
    EXPECT_FALSE(animation->calculateNormals);
    EXPECT_FLOAT_EQ(animation->skeleton()->time, 1) << "advanced a second, so it shows posed";
    ASSERT_NE(animation->mesh(), nullptr);
    // Two quads, body and wing, with four corners each: 2 x 4 = 8.
    EXPECT_EQ(animation->mesh()->vertexCount(), 8) << "both attachments drawn";

    // "hop" has its single key at 0 and gets its length from its explicit duration. "flap" gives
    // no duration, so its last key, at 1 s, decides.
    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "hop"), 2.5f);
    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "flap"), 1);
    EXPECT_EQ(SkeltaUtils::GetDuration(owl, "swim"), -1);
    // -1 also answers for an object without a skeleton and for null, so callers must test for it
    // before using the result as a time.
    EXPECT_EQ(SkeltaUtils::GetDuration(panel, "hop"), -1);
    EXPECT_EQ(SkeltaUtils::GetDuration(nullptr, "hop"), -1);

    // Releasing drops what the asset read; the object stays and still knows its animations.
    SkeltaUtils::DestroySkelta(owl);
    EXPECT_TRUE(animation->valid());
    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "hop"), 2.5f);
    // An object without a skeleton and null are both accepted and do nothing that the test could
    // trip over.
    SkeltaUtils::DestroySkelta(panel);
    SkeltaUtils::DestroySkelta(nullptr);
}

// Four ways to fail, all answered with null: a key that names nothing, data that does not parse,
// data whose atlas is absent, and a key that belongs to the picture and the atlas instead of
// skeleton data.
TEST_F(SkeltaUtilsTest, APathWithoutValidSkeletonDataGivesNone) {
    UseOwl();
    for (const char* key :
         {"skelta/none", "skelta/broken_skeletondata", "skelta/lost_skeletondata", "skelta/owl"})
        EXPECT_EQ(SkeltaUtils::LoadSkelta(key, nullptr), nullptr) << key;
    // A null parent is no failure: the object then stands at the top of the scene.
    kiln::Sceno* root = SkeltaUtils::LoadSkelta("skelta/owl_skeletondata", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().parent(), nullptr);
}

TEST_F(SkeltaUtilsTest, ASkeletonPackedIntoABundleComesThroughTheBundleLoader) {
    // The skeleton in one bundle, its atlas and picture in another that it needs.
    TempFolder content, data;
    // An output stream does not create folders, so they are made first. Binary mode keeps the PNG
    // bytes unchanged, and the temporary stream closes at the end of its statement, so the packer
    // finds complete files.
    const auto write = [&](const std::string& path, const std::string& bytes) {
        const auto file = content.Path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    };
    // owl.j holds the skeleton alone, and the atlas and picture are in owlart.j, so the owl can be
    // drawn only if the loader follows the dependency between the two.
    write("pack.json",
          R"({ "tree": [ { "from": "game", "to": "" } ], "package": [ "settings.json", "shaders/" ],
        "bundles": [ { "name": "shader.j", "assets": [ "rawdata/shaders/" ] },
                     { "name": "font.j", "assets": [ "resources/guidesc/font/" ] },
                     { "name": "owl.j", "assets": [ "resources/skelta/owl_SkeletonData.skelta" ] },
                     { "name": "owlart.j", "assets": [ "resources/skelta/owl.atlas", "resources/skelta/owl_page.png" ] } ] })");
    write("game/settings.json", R"({ "platform": "pc", "appVersion": "1.0.0" })");
    write("game/resources/guidesc/font/readme.txt", "the common font's bundle");
    // Keys have no extension: the picture needs a name of its own beside its atlas.
    std::string atlas = atlasFile;
    // 7 is the length of "owl.png". The folder before it stays, which gives
    // resources/skelta/owl_page.png, the path that pack.json lists.
    atlas.replace(atlas.find("owl.png"), 7, "owl_page.png");
    write("game/resources/skelta/owl_page.png", Picture());
    write("game/resources/skelta/owl.atlas", atlas);
    write("game/resources/skelta/owl_SkeletonData.skelta", owlFile);
    pack::PackOptions options;
    options.content = content.Path();
    options.compressionLevel = 3;
    const std::filesystem::path sprite = std::filesystem::path(HBR_CONTENT_DIR) / "shaders/Sprite.shader";
    // The same shader goes in under two paths: the one below rawdata/ matches the assets of
    // shader.j, the other matches the "shaders/" entry of the package list.
    options.extra = {{"rawdata/shaders/Sprite.shader", sprite}, {"shaders/Sprite.shader", sprite}};
    pack::WriteFolder(pack::BuildPackage(options), package.Path(), "assets");
    kiln::io::SetPackage(package.Path());
    kiln::io::SetDataFolder(data.Path());
    std::filesystem::create_directories(data / "patches");
    std::filesystem::copy_file(package / "assets/bundles/shader.j", data / "patches/shader.j");
    HbrGlobal::State().bundleCfg =
        std::make_shared<SerBundles>(SerBundles::Load(package / "assets/res_cfg.json"));
    kiln::RegisterTextTypes();
    kiln::RegisterAudioTypes();
    kiln::RegisterAssetTypes();
    RegisterResTypes();
    res::ResMgr::Init();
    // The cast checks that Init chose the loader for bundles. With another loader the test would
    // prove nothing about them, so it stops here.
    const auto* loader = dynamic_cast<res::BundleLoader*>(res::ResMgr::GetLoader().get());
    ASSERT_NE(loader, nullptr);
    // Loading goes on over several frames. The limit of 100 lets a loader that never gets there
    // fail in the checks below instead of hanging the test.
    for (int frame = 0; frame < 100 && loader->LoadedBundles().size() < 2; ++frame) Frames(1);

    res::ResMgr::LoadSync("skelta/owl_skeletondata");
    kiln::Sceno* owl = SkeltaUtils::LoadSkelta("skelta/owl_SkeletonData", nullptr);
    ASSERT_NE(owl, nullptr);
    EXPECT_EQ(owl->Name(), "Skelta Sceno (owl)") << "the mark goes in any case";
    auto* animation = owl->GetComponent<SkeltaAnimation>();
    ASSERT_NE(animation->mesh(), nullptr);
    EXPECT_EQ(animation->mesh()->vertexCount(), 8) << "the atlas came from the bundle it needs";
    EXPECT_TRUE(res::ResMgr::IsResInUse("skelta/owl_skeletondata"));
    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "hop"), 2.5f);
}

}  // namespace
}  // namespace hbr::test
