// Light maps, picture quality and waving grass in map scenes: what the components publish and what
// then shows in the pixels.

#include "scene/misc/lightmap_ctrl.h"

#include <gtest/gtest.h>

#include "kiln/core/scene.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/shader.h"
#include "scene/camera/camera_follow.h"
#include "scene/misc/scene_quality_ctrl.h"
#include "scenery_fixture.h"
#include "services/global/hbr_global.h"

namespace test {
namespace {

using kiln::Color;
using kiln::Shader;
using kiln::Vector4;

TEST_F(SceneryTest, ABlendOfTwoLightMapsShowsInTheScenery) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    // White paint leaves the light map as the only source of colour, so each pixel read below is
    // the blended light itself.
    kiln::Ref<kiln::Material> ground = Paint({1, 1, 1, 1}, "JW/Scene/LightmapBlend");
    Quad({0, 0, 0}, ground.Get());
    ExpectColor(Seen(camera, {0, 0, 0}), {1, 1, 1});  // No light maps yet: full light.

    auto* holder = new kiln::Sceno("Lights");
    auto* blend = holder->AddComponent<hbr::BlendLightmap>();
    kiln::Ref<kiln::Texture2D> day = Plain({1, 0, 0, 1}), night = Plain({0, 0, 1, 1});
    blend->SetLightmap0("day", day.Get());
    blend->SetLightmap1("night", night.Get());
    EXPECT_EQ(blend->lightmap0Name, "day");
    EXPECT_EQ(blend->lightmap1.Raw(), night.Raw());
    // Pure red and pure blue make the mix readable per channel: at 0.5 half of each remains, (0.5,
    // 0, 0.5). That case has to stay last, because the checks after the loop expect 0.5 to be the
    // value still published.
    const struct {
        float blend;
        Color expected;
    } cases[] = {{0, {1, 0, 0}}, {1, {0, 0, 1}}, {0.5f, {0.5f, 0, 0.5f}}};
    for (const auto& c : cases) {
        blend->SetLightmapBlend(c.blend);
        EXPECT_EQ(blend->blend, c.blend);
        EXPECT_EQ(Shader::GetGlobalFloat("_LightBlend"), c.blend);
        SCOPED_TRACE(c.blend);
        ExpectColor(Seen(camera, {0, 0, 0}), c.expected);
    }

    // Writing the fields publishes nothing, and the component does nothing on its own.
    blend->blend = 1;
    // Had either write reached the shader, the picture would turn fully blue. It keeps the purple
    // of the last SetLightmapBlend, so only the setters publish.
    blend->lightmap0 = night;
    Frames(2);
    EXPECT_EQ(Shader::GetGlobalFloat("_LightBlend"), 0.5f);
    ExpectColor(Seen(camera, {0, 0, 0}), {0.5f, 0, 0.5f});
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SceneryTest, TheDefaultLightMapIsTheScenesFirstOrNone) {
    EXPECT_EQ(hbr::LightmapUtils::GetDefaultLightmap(), nullptr);
    kiln::Ref<kiln::Texture2D> first = Plain({1, 0, 0, 1}), second = Plain({0, 1, 0, 1});
    kiln::LightmapSettings::SetLightmaps({{first}, {second}});
    EXPECT_EQ(hbr::LightmapUtils::GetDefaultLightmap(), first.Raw());
    // A list with an entry that holds no texture, unlike the empty list at the top; both must give
    // null.
    kiln::LightmapSettings::SetLightmaps({{nullptr}});
    EXPECT_EQ(hbr::LightmapUtils::GetDefaultLightmap(), nullptr);
}

TEST_F(SceneryTest, LightMapInfoHandsItsLightMapToItsActiveSubtreeAndGoes) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    // Two texels: the left red, the right green.
    kiln::Ref<kiln::Texture2D> map = Plain({1, 0, 0, 1}, 2, 1);
    map->SetPixel(1, 0, {0, 1, 0, 1});
    map->Apply();
    kiln::LightmapSettings::SetLightmaps({{map}});
    kiln::Ref<kiln::Material> white = Paint({1, 1, 1, 1});
    auto* root = new kiln::Sceno("Rocks");
    kiln::MeshRenderer* own = Quad({-1.5f, 0, 0}, white.Get(), root);
    kiln::MeshRenderer* child = Quad({0, 0, 0}, white.Get(), root);
    kiln::MeshRenderer* hidden = Quad({1.5f, 0, 0}, white.Get(), root);
    // Switched off before the first frame, since the hand-over walks the subtree only once.
    hidden->Owner()->SetActive(false);
    // A renderer on the component's own object, to show that the subtree includes its root and not
    // just the children.
    kiln::MeshRenderer* self = root->AddComponent<kiln::MeshRenderer>();
    auto* info = root->AddComponent<hbr::Misc::LightMapInfo>();
    info->lightMapIndex = 0;
    // Scale in x and y, offset in z and w: the quad's middle, u = 0.5, lands at 0.5 * 0.5 + 0.5 =
    // 0.75, the centre of the green texel. The fields are still in time after AddComponent because
    // they are read during the frame that follows.
    info->lightMapOffset = {0.5f, 1, 0.5f, 0};  // The right half.
    Frames(1);
    for (const kiln::Renderer* renderer :
         {static_cast<kiln::Renderer*>(own), static_cast<kiln::Renderer*>(child),
          static_cast<kiln::Renderer*>(self)}) {
        EXPECT_EQ(renderer->lightmapIndex, 0);
        EXPECT_EQ(renderer->lightmapScaleOffset, Vector4(0.5f, 1, 0.5f, 0));
    }
    EXPECT_EQ(hidden->lightmapIndex, -1) << "an inactive descendant keeps its own";
    // Only the component goes once it has done its work; the object stays and remains active.
    EXPECT_EQ(root->GetComponent<hbr::Misc::LightMapInfo>(), nullptr);
    EXPECT_TRUE(root->activeSelf());
    ExpectColor(Seen(camera, {0, 0, 0}), {0, 1, 0});
    ExpectColor(Seen(camera, {-1.5f, 0, 0}), {0, 1, 0});
}

TEST_F(SceneryTest, ObjectsBelowTheirPictureQualityGoAsTheSceneWakes) {
    // Bush leaves its level at the default. It goes at quality 1 and stays at 2, while Tree, with
    // level 1, stays at 1: an object goes only when the quality is strictly below its level.
    const char* scene = R"({"objects": [
        {"name": "Bush", "components": [{"type": "SceneQualityCtrl"}]},
        {"name": "Tree", "components": [{"type": "SceneQualityCtrl", "hideQualityLevel": 1}]}]})";
    EXPECT_EQ(hbr::HbrGlobal::GetPictureQuality(), 1) << "the quality at start";
    kiln::Scenes::BuildFromText(scene, "map.scene");
    Frames(1);
    EXPECT_EQ(kiln::Sceno::Find("Bush"), nullptr);
    kiln::Sceno* tree = kiln::Sceno::Find("Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetComponent<hbr::SceneQualityCtrl>()->curQualityLevel, 1);

    // At a higher quality both stay; a change afterwards reaches neither.
    hbr::HbrGlobal::SetPictureQuality(2);
    kiln::Scenes::BuildFromText(scene, "map.scene");
    Frames(1);
    kiln::Sceno* bush = kiln::Sceno::Find("Bush");
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(bush->GetComponent<hbr::SceneQualityCtrl>()->curQualityLevel, 2);
    // Quality 0 is below both levels, yet Bush survives: the comparison is made once on waking, so
    // the quality must be set before a scene is built.
    hbr::HbrGlobal::SetPictureQuality(0);
    Frames(1);
    EXPECT_NE(kiln::Sceno::Find("Bush"), nullptr);
}

TEST_F(SceneryTest, GrassWavesAlongTheFollowCameraOnlyWithGrassAndACamera) {
    // Shader globals outlive the component that writes them, so a value no wave or camera axis
    // would produce marks them as unwritten.
    const Vector4 unset(-7);
    for (const char* name : {"_P9CamRight", "_P9CamUp", "_P9CamForward", "_WaveAndDistance"})
        Shader::SetGlobalVector(name, unset);
    // Started before any follow camera: nothing, however long it runs.
    auto* early = (new kiln::Sceno("Early"))->AddComponent<hbr::Misc::MeshTerrainCtrl>();
    early->HasGrass = true;
    Frames(2);
    EXPECT_EQ(Shader::GetGlobalVector("_WaveAndDistance"), unset);

    auto* rig = new kiln::Sceno("Main Camera");
    // Turned about two axes, so that the camera's right, up and forward differ from the world's
    // and a mix-up would show.
    rig->transform().SetRotation(kiln::math::Euler({20, 90, 0}));
    rig->AddComponent<hbr::CameraFollow>();
    ASSERT_NE(hbr::CameraFollow::Instance, nullptr);
    auto* off = (new kiln::Sceno("Off"))->AddComponent<hbr::Misc::MeshTerrainCtrl>();
    Frames(2);
    // This covers both components: Early has grass but does not pick up a camera that appears
    // after its start, and Off has the camera but no grass.
    EXPECT_EQ(Shader::GetGlobalVector("_WaveAndDistance"), unset) << "grass off";

    // Set after the component has started: the switch is read as frames run, not just at the
    // start.
    off->HasGrass = true;
    off->WavingMount = 3;
    Frames(10);  // One second.
    const Vector4 wave = Shader::GetGlobalVector("_WaveAndDistance");
    // The phases start at 12 and 3.6 and grow by 0.005 and 0.01 a second. One frame moves x by
    // 0.0005, more than the tolerance, so the two frames run with grass off must not have advanced
    // it.
    EXPECT_NEAR(wave.x, 12 + 1 * 5 * 0.001f, 1e-4f);
    EXPECT_NEAR(wave.y, 3.6f + 1 * 10 * 0.001f, 1e-4f);
    EXPECT_EQ(wave.z, 3);
    EXPECT_EQ(wave.w, 1);
    const kiln::Transform& at = rig->transform();
    EXPECT_EQ(Shader::GetGlobalVector("_P9CamRight"), Vector4(at.right(), 0));
    EXPECT_EQ(Shader::GetGlobalVector("_P9CamUp"), Vector4(at.up(), 0));
    EXPECT_EQ(Shader::GetGlobalVector("_P9CamForward"), Vector4(at.forward(), 0));
    // Another 100 seconds add 0.5 to x, giving about 12.505, just past the bound.
    Frames(1000);
    EXPECT_GT(off->P9WavingParams.x, 12.5f) << "the phases never wrap";
}

TEST_F(SceneryTest, WavingGrassSwaysInThePixels) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Material> grass = Paint({0, 1, 0, 1}, "JW/Scene/WavingGrass");
    grass->SetFloat("_WaveScale", 1);
    Quad({0, 0, 0}, grass.Get());
    // No component runs here; the test publishes the globals itself. The sway follows this vector,
    // so the tip moves along +x.
    Shader::SetGlobalVector("_P9CamRight", {1, 0, 0, 0});
    // Still: the blade's tip sits over its root.
    Shader::SetGlobalVector("_WaveAndDistance", {0, 0, 0, 1});
    ExpectColor(Seen(camera, {0, 0.45f, 0}), {0, 1, 0});
    // The quad reaches 0.5 to each side, so 0.7 shows the black background until the tip bends
    // over it.
    ExpectColor(Seen(camera, {0.7f, 0.45f, 0}), {0, 0, 0});
    // A quarter wave with a full sway bends the tip well to the right; the root stays.
    Shader::SetGlobalVector("_WaveAndDistance", {0.25f, 0.0f, 1, 1});
    ExpectColor(Seen(camera, {0.7f, 0.45f, 0}), {0, 1, 0});
    // The tip's old left edge is now bare: the top has shifted as a whole rather than stretched.
    ExpectColor(Seen(camera, {-0.45f, 0.45f, 0}), {0, 0, 0});
    ExpectColor(Seen(camera, {0, -0.45f, 0}), {0, 1, 0});
}

}  // namespace
}  // namespace test
