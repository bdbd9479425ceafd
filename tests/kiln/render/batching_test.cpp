// Combined meshes and static batches drawn headless: they must look like their parts, and cost fewer
// draw calls; vertices and texels changed in place must reach the GPU.

#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/render/static_batching.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::Matrix4x4;
using kiln::Mesh;
using kiln::Vector3;

/// A quad facing the camera (towards -z), one unit across.
kiln::Ref<Mesh> Quad() {
    return Mesh::CreatePrimitive(kiln::PrimitiveType::Quad);
}

Matrix4x4 At(Vector3 position, Vector3 scale = Vector3(1)) {
    return glm::scale(glm::translate(Matrix4x4(1), position), scale);
}

kiln::Ref<kiln::Material> Unlit(Color color) {
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit"));
    material->SetColor(color);
    return material;
}

/// An object drawing `mesh` with `material`.
kiln::MeshRenderer* Draw(Mesh* mesh, kiln::Material* material, Vector3 position = Vector3(0)) {
    auto* object = new kiln::Sceno("Drawn");
    object->transform().SetPosition(position);
    object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = object->AddComponent<kiln::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    return renderer;
}

TEST_F(RenderTest, ACombinedMeshDrawsLikeItsPartsAndAMirroredPartStillFacesOut) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    kiln::Ref<Mesh> quad = Quad();
    kiln::Ref<Mesh> cube = Mesh::CreatePrimitive(kiln::PrimitiveType::Cube);
    const kiln::CombineInstance parts[] = {
        {cube.Get(), 0, At({-1.5f, 0, 0}), {1, 1, 0, 0}},
        // Mirrored in x: its triangles must be turned round, or back-face culling drops the quad.
        {quad.Get(), 0, At({1.5f, 0, 0}, {-1, 1, 1}), {1, 1, 0, 0}},
    };
    kiln::Ref<Mesh> combined = kiln::New<Mesh>();
    combined->CombineMeshes(parts);
    EXPECT_EQ(combined->vertexCount(), 24 + 4);
    EXPECT_EQ(combined->subMeshCount(), 1);
    EXPECT_EQ(combined->GetTriangles(0).size(), 36u + 6u);
    EXPECT_NEAR(combined->bounds().center.x, 0, 1e-5);
    EXPECT_NEAR(combined->bounds().extents.x, 2, 1e-5);

    kiln::Ref<kiln::Material> green = Unlit({0, 1, 0, 1});
    Draw(combined.Get(), green.Get());
    kiln::Graphics::DrawCameras();
    for (const float x : {-1.5f, 1.5f}) {
        const Vector3 at = camera->WorldToScreenPoint({x, 0, 0});
        ExpectColor(Pixel(static_cast<int>(at.x), static_cast<int>(at.y)), {0, 1, 0});
    }
    ExpectColor(Pixel(width / 2, height / 2), {0, 0, 0});  // Between the parts.

    // Kept apart, each instance is a sub-mesh of its own.
    combined->CombineMeshes(parts, false);
    EXPECT_EQ(combined->subMeshCount(), 2);
    EXPECT_EQ(combined->GetTriangles(1).size(), 6u);
}

TEST_F(RenderTest, CombiningTakesSubMeshesBakesLightMapsAndRefusesBadInstances) {
    kiln::Ref<Mesh> two = Quad();
    two->SetUV2({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    two->SetSubMeshCount(2);
    two->SetTriangles({0, 1, 2}, 0);
    two->SetTriangles({0, 2, 3}, 1);
    kiln::Ref<Mesh> combined = kiln::New<Mesh>();
    const kiln::CombineInstance second[] = {{two.Get(), 1, Matrix4x4(1), {0.5f, 0.5f, 0.25f, 0}}};
    combined->CombineMeshes(second, true, true, true);
    // Only the vertices of sub-mesh 1, and the light map part baked into the second coordinates.
    ASSERT_EQ(combined->vertexCount(), 3);
    EXPECT_EQ(combined->uv2()[1], kiln::Vector2(0.75f, 0.5f));

    // A mesh may be combined into itself.
    const kiln::CombineInstance self[] = {{combined.Get(), 0, At({1, 0, 0}), {1, 1, 0, 0}},
                                          {combined.Get(), 0, At({-1, 0, 0}), {1, 1, 0, 0}}};
    combined->CombineMeshes(self);
    EXPECT_EQ(combined->vertexCount(), 6);

    const kiln::CombineInstance none[] = {{nullptr, 0, Matrix4x4(1), {1, 1, 0, 0}}};
    EXPECT_THROW(combined->CombineMeshes(none), std::invalid_argument);
    const kiln::CombineInstance missing[] = {{two.Get(), 2, Matrix4x4(1), {1, 1, 0, 0}}};
    EXPECT_THROW(combined->CombineMeshes(missing), std::out_of_range);
    EXPECT_EQ(combined->vertexCount(), 6);  // Unchanged by the refusals.
}

TEST_F(RenderTest, StaticallyBatchedRenderersDrawAsOneAndKeepTheirOwnSwitches) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Material> red = Unlit({1, 0, 0, 1});
    kiln::Ref<kiln::Material> blue = Unlit({0, 0, 1, 1});
    auto* root = new kiln::Sceno("combined_0");
    std::vector<kiln::MeshRenderer*> cubes;
    for (int i = 0; i < 5; ++i) {
        kiln::MeshRenderer* cube = MakeCube({static_cast<float>(i) - 2, 0, 0}, {1, 0, 0, 1});
        cube->SetSharedMaterial(red.Get());
        cube->transform().SetLocalScale(Vector3(0.8f));
        cube->transform().SetParent(&root->transform(), true);
        cubes.push_back(cube);
    }
    kiln::MeshRenderer* other = MakeCube({0, 1.2f, 0}, {0, 0, 1, 1});
    other->SetSharedMaterial(blue.Get());
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(kiln::Graphics::drawCalls(), 6);
    const auto pixelAt = [&](Vector3 world) {
        const Vector3 at = camera->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    std::vector<Color> before;
    for (int i = 0; i < 5; ++i) before.push_back(pixelAt({static_cast<float>(i) - 2, 0, -0.4f}));

    kiln::Sceno* objects[] = {root, &other->sceno()};
    EXPECT_EQ(kiln::StaticBatchingUtility::Combine(objects, root), 6);
    EXPECT_TRUE(cubes[0]->isPartOfStaticBatch());
    kiln::Graphics::DrawCameras();
    // The red ones are one draw, the blue one another; the pixels are as they were.
    EXPECT_EQ(kiln::Graphics::drawCalls(), 2);
    for (int i = 0; i < 5; ++i) ExpectColor(pixelAt({static_cast<float>(i) - 2, 0, -0.4f}), before[i]);
    ExpectColor(pixelAt({0, 1.2f, -0.4f}), {0, 0, 1});

    // Switching one off takes its pixels away and splits the run in two.
    cubes[2]->SetEnabled(false);
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(kiln::Graphics::drawCalls(), 3);
    ExpectColor(pixelAt({0, 0, -0.4f}), {0, 0, 0});
    ExpectColor(pixelAt({1, 0, -0.4f}), {1, 0, 0});
    cubes[2]->SetEnabled(true);

    // The batch follows its root, the blue cube too, which is not below it.
    root->transform().SetPosition({0, -1.2f, 0});
    kiln::Graphics::DrawCameras();
    ExpectColor(pixelAt({-2, -1.2f, -0.4f}), {1, 0, 0});
    ExpectColor(pixelAt({-2, 0, -0.4f}), {0, 0, 0});
    ExpectColor(pixelAt({0, 0, -0.4f}), {0, 0, 1});

    // Another mesh on a filter leaves the batch and draws as itself.
    kiln::Ref<Mesh> quad = Quad();
    cubes[0]->sceno().GetComponent<kiln::MeshFilter>()->SetSharedMesh(quad.Get());
    EXPECT_FALSE(cubes[0]->isPartOfStaticBatch());
    // Batching again takes nothing that is batched already.
    EXPECT_EQ(kiln::StaticBatchingUtility::Combine(*root), 1);
}

TEST_F(RenderTest, AStillStaticBatchDrawsWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    MakeCamera();
    kiln::Ref<kiln::Material> red = Unlit({1, 0, 0, 1});
    auto* root = new kiln::Sceno("combined_0");
    for (int i = 0; i < 20; ++i) {
        kiln::MeshRenderer* cube =
            MakeCube({static_cast<float>(i % 5) - 2, static_cast<float>(i / 5) - 2, 3}, {1, 0, 0, 1});
        cube->SetSharedMaterial(red.Get());
        cube->transform().SetParent(&root->transform(), true);
    }
    ASSERT_EQ(kiln::StaticBatchingUtility::Combine(*root), 20);
    for (int i = 0; i < 3; ++i) kiln::Graphics::DrawCameras();
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) kiln::Graphics::DrawCameras();
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(RenderTest, VerticesChangedInPlaceReachTheScreenAndBadRangesAreRefused) {
    MakeCamera({0, 0, 0, 1});
    kiln::Ref<Mesh> quad = Quad();
    quad->SetColors(std::vector<Color>(4, Color{1, 1, 1, 1}));
    kiln::Ref<kiln::Material> white = Unlit({1, 1, 1, 1});
    Draw(quad.Get(), white.Get(), {0, 0, -3});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 1, 1});

    const Color green[4] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
    Mesh::VertexRange range;
    range.colors = green;
    quad->UpdateVertices(range);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0, 1, 0});
    // Two vertices moved out to the right: the quad grows that way, and so do its bounds.
    const Vector3 moved[2] = {{3, 0.5f, 0}, {3, -0.5f, 0}};
    range = {};
    range.first = 2;
    range.positions = moved;
    quad->UpdateVertices(range);
    EXPECT_NEAR(quad->bounds().max().x, 3, 1e-5);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width - 4, height / 2), {0, 1, 0});

    range.first = 3;  // Two vertices from the last one.
    EXPECT_THROW(quad->UpdateVertices(range), std::out_of_range);
    range.first = 0;
    range.colors = std::span<const Color>(green, 3);  // Not as many as the positions.
    EXPECT_THROW(quad->UpdateVertices(range), std::invalid_argument);
    range = {};
    const kiln::Vector2 uv[1] = {{0, 0}};
    range.uv2 = uv;  // The quad has no second coordinates.
    EXPECT_THROW(quad->UpdateVertices(range), std::invalid_argument);
}

TEST_F(RenderTest, TexelsSetAfterTheFirstUploadReachTheScreenAndTheRestStays) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    // 8 x 8 texels drawn over 8 x 8 pixels in the middle of the screen.
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, {0.5f, 0.5f, 0.5f, 1});
    texture->SetFilterMode(kiln::FilterMode::Point);
    texture->Apply();
    kiln::Ref<kiln::Material> material = Unlit({1, 1, 1, 1});
    material->SetMainTexture(texture.Get());
    kiln::Ref<Mesh> quad = Quad();
    Draw(quad.Get(), material.Get());
    camera->orthographic = true;
    camera->orthographicSize = 3;  // 48 pixels are 6 units: a unit quad is 8 pixels.
    kiln::Graphics::DrawCameras();
    const int left = width / 2 - 4, bottom = height / 2 - 4;
    ExpectColor(Pixel(left + 5, bottom + 6), {0.5f, 0.5f, 0.5f});

    texture->SetPixel(5, 6, {1, 0, 0, 1});
    texture->SetPixel(1, 2, {0, 1, 0, 1});
    texture->Apply();
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(left + 5, bottom + 6), {1, 0, 0});
    ExpectColor(Pixel(left + 1, bottom + 2), {0, 1, 0});
    // Inside the changed box, and outside it, the other texels are as they were.
    for (const auto& [x, y] : {std::pair{3, 4}, std::pair{0, 0}, std::pair{7, 7}, std::pair{6, 6}})
        ExpectColor(Pixel(left + x, bottom + y), {0.5f, 0.5f, 0.5f});
}

}  // namespace
}  // namespace test
