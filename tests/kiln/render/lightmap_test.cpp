// Light maps drawn headless: a light-mapped renderer shows its part of its light map in the pixels,
// through the plain shaders, static batches and scene files.

#include "kiln/render/lightmap.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kiln/core/scene.h"
#include "kiln/render/static_batching.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::LightmapSettings;
using kiln::Vector3;
using kiln::Vector4;

/// Two texels, point-sampled: red on the left, green on the right.
kiln::Ref<kiln::Texture2D> RedGreen() {
    kiln::Ref<kiln::Texture2D> map = kiln::New<kiln::Texture2D>(2, 1);
    map->SetFilterMode(kiln::FilterMode::Point);
    map->SetPixel(0, 0, {1, 0, 0, 1});
    map->SetPixel(1, 0, {0, 1, 0, 1});
    map->Apply();
    return map;
}

/// A quad facing the camera at `position`, drawn white by `shader`, whose second texture coordinates
/// run from 0 to 1 across it.
kiln::MeshRenderer* LitQuad(Vector3 position, const char* shader) {
    auto* object = new kiln::Sceno("Quad");
    object->transform().SetPosition(position);
    kiln::Ref<kiln::Mesh> mesh = kiln::Mesh::CreatePrimitive(kiln::PrimitiveType::Quad);
    mesh->SetUV2(mesh->uv());
    object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(mesh.Get());
    auto* renderer = object->AddComponent<kiln::MeshRenderer>();
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find(shader));
    material->SetColor({1, 1, 1, 1});
    renderer->SetSharedMaterial(material.Get());
    return renderer;
}

Color At(kiln::Camera* camera, Vector3 world) {
    const Vector3 at = camera->WorldToScreenPoint(world);
    return kiln::Graphics::ReadBack()->GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
}

TEST_F(RenderTest, ALightMappedRendererShowsItsPartOfItsLightMap) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    kiln::RenderSettings::SetAmbientLight({1, 1, 1, 1});
    LightmapSettings::SetLightmaps({{RedGreen()}});
    const struct {
        const char* shader;
        std::int32_t index;
        Vector4 scaleOffset;
        Color expected;
    } cases[] = {
        {"Kiln/Unlit", 0, {0.5f, 1, 0, 0}, {1, 0, 0}},     // The left half of the map: red.
        {"Kiln/Unlit", 0, {0.5f, 1, 0.5f, 0}, {0, 1, 0}},  // The right half: green.
        {"Kiln/Lit", 0, {0.5f, 1, 0.5f, 0}, {0, 1, 0}},    // Baked light in place of the ambient.
        {"Kiln/Unlit", -1, {0.5f, 1, 0, 0}, {1, 1, 1}},    // No light map.
        {"Kiln/Unlit", 3, {0.5f, 1, 0, 0}, {1, 1, 1}},     // An index past the maps.
    };
    for (const auto& c : cases) {
        kiln::MeshRenderer* quad = LitQuad({0, 0, 0}, c.shader);
        quad->lightmapIndex = c.index;
        quad->lightmapScaleOffset = c.scaleOffset;
        kiln::Graphics::DrawCameras();
        ExpectColor(At(camera, {0, 0, 0}), c.expected);
        kiln::DestroyImmediate(quad->Owner());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RenderTest, AStaticBatchKeepsEachPartOnItsOwnPartOfTheLightMap) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    LightmapSettings::SetLightmaps({{RedGreen()}});
    auto* root = new kiln::Sceno("Root");
    kiln::MeshRenderer* left = LitQuad({-1, 0, 0}, "Kiln/Unlit");
    kiln::MeshRenderer* right = LitQuad({1, 0, 0}, "Kiln/Unlit");
    right->SetSharedMaterial(left->sharedMaterial());
    left->lightmapIndex = right->lightmapIndex = 0;
    left->lightmapScaleOffset = {0.5f, 1, 0, 0};
    right->lightmapScaleOffset = {0.5f, 1, 0.5f, 0};
    left->sceno().transform().SetParent(&root->transform(), true);
    right->sceno().transform().SetParent(&root->transform(), true);
    ASSERT_EQ(kiln::StaticBatchingUtility::Combine(*root), 2);
    ASSERT_TRUE(left->isPartOfStaticBatch());
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(kiln::Graphics::drawCalls(), 1);
    ExpectColor(At(camera, {-1, 0, 0}), {1, 0, 0});
    ExpectColor(At(camera, {1, 0, 0}), {0, 1, 0});
}

TEST_F(RenderTest, AScenesLightMapsComeWithItAndGoWithASingleLoad) {
    kiln::Ref<kiln::Texture2D> first = RedGreen();
    kiln::Ref<kiln::Texture2D> second = RedGreen();
    kiln::Scenes::SetAssetResolver(
        [&](std::string_view path, const kiln::TypeInfo&) -> kiln::Ref<kiln::Object> {
            if (path == "maps/first.png") return first;
            if (path == "maps/second.png") return second;
            return nullptr;
        });
    const std::string scene = R"({"objects": [{"name": "Rock", "components": [
            {"type": "MeshRenderer", "lightmapIndex": 0}]}],
        "settings": [{"type": "Lightmaps", "lightmaps": [{"asset": "maps/second.png"}]}]})";
    kiln::Scenes::SetReader([&](std::string_view name) -> std::optional<std::string> {
        if (name == "Baked") return scene;
        if (name == "Plain") return std::string(R"({"objects": []})");
        return std::nullopt;
    });

    // Loaded beside a scene with a light map of its own, the scene's indices move on past it.
    LightmapSettings::SetLightmaps({{first}});
    kiln::Scenes::LoadScene("Baked", kiln::LoadSceneMode::Additive);
    kiln::Scenes::ProcessLoads();
    ASSERT_EQ(LightmapSettings::lightmaps().size(), 2u);
    EXPECT_EQ(LightmapSettings::Color(1), second.Raw());
    const kiln::Scene* baked = kiln::Scenes::FindByName("Baked");
    ASSERT_TRUE(baked && baked->roots.size() == 1);
    EXPECT_EQ(baked->roots[0]->GetComponent<kiln::MeshRenderer>()->lightmapIndex, 1);

    // Loaded alone it counts from 0; a scene without light maps then leaves none.
    kiln::Scenes::LoadScene("Baked");
    kiln::Scenes::ProcessLoads();
    ASSERT_EQ(LightmapSettings::lightmaps().size(), 1u);
    EXPECT_EQ(kiln::Scenes::Active()->roots[0]->GetComponent<kiln::MeshRenderer>()->lightmapIndex, 0);
    kiln::Scenes::LoadScene("Plain");
    kiln::Scenes::ProcessLoads();
    EXPECT_TRUE(LightmapSettings::lightmaps().empty());
    EXPECT_EQ(LightmapSettings::Color(0), nullptr);

    // Settings must be of a settings type.
    EXPECT_THROW(
        kiln::Scenes::BuildFromText(R"({"objects": [], "settings": [{"type": "Material"}]})", "bad.scene"),
        kiln::SceneFormatError);
    EXPECT_THROW(kiln::Scenes::BuildFromText(R"({"objects": [], "settings": {}})", "bad.scene"),
                 kiln::SceneFormatError);
}

}  // namespace
}  // namespace test
