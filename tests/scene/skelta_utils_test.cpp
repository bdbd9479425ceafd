// The skeletal-animation helpers: a posed skeleton made as a UI object from a package file, the
// duration of its animations, and releasing the data that its asset read.

#include "scene/anim/skelta_utils.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "addons/register_types.h"
#include "addons/skelta/skelta_animation.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/texture.h"
#include "scene_fixture.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

using addons::skelta::SkeltaAnimation;

constexpr const char* atlasFile =
    R"({"pages": [{"texture": "skelta/owl.png", "regions": {"body": [0, 0, 2, 2], "wing": [2, 0, 2, 2]}}]})";
// The wing's bone turns over a second in "flap", from 0 to 90 degrees; "hop" lasts 2.5 s.
constexpr const char* owlFile = R"({
  "atlases": ["skelta/owl.atlas"],
  "bones": [{"name": "root"}, {"name": "wing", "parent": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "wing", "bone": "wing", "attachment": "wing"}],
  "skins": {"brown": {"body": {"body": {"region": "body", "size": [8, 8]}},
                      "wing": {"wing": {"region": "wing", "position": [10, 0], "size": [4, 4]}}}},
  "animations": {"flap": {"bones": {"wing": {"angle": [[0, 0], [1, 90]]}}},
                 "hop": {"bones": {"root": {"angle": [[0, 0]]}}, "duration": 2.5}}
})";

class SkeltaUtilsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        kiln::RegisterRenderTypes();
        addons::RegisterTypes();
        kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(4, 2);
        Put("skelta/owl.png", picture->EncodeToPNG());
        Put("skelta/owl.atlas", atlasFile);
        Put("skelta/owl_SkeletonData.json", owlFile);
        Put("skelta/broken_SkeletonData.json", R"({"atlases": ["skelta/owl.atlas"], "bones": 5})");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
    }
    void Put(const std::string& path, const std::string& bytes) {
        const auto file = folder.Path() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    TempFolder folder;
};

TEST_F(SkeltaUtilsTest, ALoadedSkeletonIsAPosedUiObjectWithItsOnlySkin) {
    auto* panel = new kiln::Sceno("Panel", true);
    panel->transform().SetPosition({100, 0, 0});
    kiln::Sceno* owl = SkeltaUtils::LoadSkelta("skelta/owl_SkeletonData.json", panel);
    ASSERT_NE(owl, nullptr);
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
    EXPECT_EQ(animation->mesh()->vertexCount(), 8) << "both attachments drawn";

    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "hop"), 2.5f);
    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "flap"), 1);
    EXPECT_EQ(SkeltaUtils::GetDuration(owl, "swim"), -1);
    EXPECT_EQ(SkeltaUtils::GetDuration(panel, "hop"), -1);
    EXPECT_EQ(SkeltaUtils::GetDuration(nullptr, "hop"), -1);

    // Releasing drops what the asset read; the object stays and still knows its animations.
    SkeltaUtils::DestroySkelta(owl);
    EXPECT_TRUE(animation->valid());
    EXPECT_FLOAT_EQ(SkeltaUtils::GetDuration(owl, "hop"), 2.5f);
    SkeltaUtils::DestroySkelta(panel);
    SkeltaUtils::DestroySkelta(nullptr);
}

TEST_F(SkeltaUtilsTest, APathWithoutValidSkeletonDataGivesNone) {
    EXPECT_EQ(SkeltaUtils::LoadSkelta("skelta/none.json", nullptr), nullptr);
    EXPECT_EQ(SkeltaUtils::LoadSkelta("skelta/broken_SkeletonData.json", nullptr), nullptr);
    kiln::Sceno* root = SkeltaUtils::LoadSkelta("skelta/owl_SkeletonData.json", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().parent(), nullptr);
}

}  // namespace
}  // namespace hbr::test
