// Skinned mesh renderers: bones bend the drawn mesh, and nothing is skinned again while nothing moves.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/render/skinned_mesh.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Vector3;

/// A strip two units long along x, half a unit high, facing the camera: its left column follows bone
/// 0, its right column bone 1 and its middle column both, half each.
kiln::Ref<kiln::Mesh> Strip() {
    kiln::Ref<kiln::Mesh> mesh = kiln::New<kiln::Mesh>();
    mesh->SetVertices(
        {{-1, -0.25f, 0}, {0, -0.25f, 0}, {1, -0.25f, 0}, {-1, 0.25f, 0}, {0, 0.25f, 0}, {1, 0.25f, 0}});
    mesh->SetTriangles({0, 3, 4, 4, 1, 0, 1, 4, 5, 5, 2, 1});
    mesh->SetNormals(std::vector<Vector3>(6, Vector3(0, 0, -1)));
    std::vector<kiln::BoneWeight> weights(6);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row) {
            kiln::BoneWeight& w = weights[static_cast<std::size_t>(row * 3 + column)];
            w.boneIndex0 = 0;
            w.boneIndex1 = 1;
            w.weight0 = column == 0 ? 1 : column == 1 ? 0.5f : 0;
            w.weight1 = 1 - w.weight0;
        }
    mesh->SetBoneWeights(std::move(weights));
    // Both bones were bound at the origin.
    mesh->SetBindposes({kiln::Matrix4x4(1), kiln::Matrix4x4(1)});
    return mesh;
}

struct Rig {
    kiln::SkinnedMeshRenderer* renderer;
    kiln::Transform* root;
    kiln::Transform* tip;
    kiln::Ref<kiln::Mesh> mesh;
};

Rig MakeRig() {
    Rig rig;
    rig.mesh = Strip();
    auto* object = new kiln::Sceno("Skinned");
    rig.root = &(new kiln::Sceno("Root"))->transform();
    rig.tip = &(new kiln::Sceno("Tip"))->transform();
    rig.tip->SetParent(rig.root);
    rig.renderer = object->AddComponent<kiln::SkinnedMeshRenderer>();
    rig.renderer->SetSharedMesh(rig.mesh.Get());
    rig.renderer->SetBones({kiln::Ref<kiln::Transform>(rig.root), kiln::Ref<kiln::Transform>(rig.tip)});
    rig.renderer->SetRootBone(rig.root);
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit"));
    material->SetColor({1, 0, 0, 1});
    rig.renderer->SetSharedMaterial(material.Get());
    return rig;
}

TEST_F(RenderTest, BonesBendTheSkinnedMesh) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    Rig rig = MakeRig();
    const auto at = [&](Vector3 p) {
        const Vector3 s = camera->WorldToScreenPoint(p);
        return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    const kiln::Color red{1, 0, 0}, black{0, 0, 0};
    kiln::Graphics::DrawCameras();
    ExpectColor(at({0.9f, 0, 0}), red);
    ExpectColor(at({-0.9f, 0, 0}), red);
    ExpectColor(at({0, 0.8f, 0}), black);

    // A quarter turn of the tip bone swings the right end up (or down) and leaves the left end.
    rig.tip->SetLocalRotation(kiln::math::Euler({0, 0, 90}));
    kiln::Graphics::DrawCameras();
    const Vector3 swung = kiln::math::MultiplyPoint(rig.tip->localToWorldMatrix(), {0.9f, 0, 0});
    ASSERT_GT(std::abs(swung.y), 0.8f);
    ExpectColor(at(swung), red);
    ExpectColor(at({0.9f, 0, 0}), black);
    ExpectColor(at({-0.9f, 0, 0}), red);

    // Kept skinned off-screen, the culling box is the skinned vertices'.
    rig.renderer->updateWhenOffscreen = true;
    const kiln::Bounds box = rig.renderer->bounds();
    EXPECT_NEAR(box.center.x + box.extents.x, 0.25f, 1e-4f);
    EXPECT_NEAR(box.center.x - box.extents.x, -1, 1e-4f);
    EXPECT_NEAR(std::abs(box.center.y) + box.extents.y, 1, 1e-4f);

    // Moving the root moves everything; a bone gone leaves its vertices on the renderer's object.
    rig.root->SetPosition({0, 0, 0});
    rig.tip->SetLocalRotation(kiln::Quaternion(1, 0, 0, 0));
    rig.renderer->transform().SetPosition({0, 1, 0});
    rig.renderer->SetBones({kiln::Ref<kiln::Transform>(rig.root), nullptr});
    kiln::Graphics::DrawCameras();
    ExpectColor(at({0.9f, 1, 0}), red);
    ExpectColor(at({0.9f, 0, 0}), black);
    ExpectColor(at({-0.9f, 0, 0}), red);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderTest, SkinnedMeshesSkinAgainOnlyWhenSomethingMoved) {
    MakeCamera();
    Rig rig = MakeRig();
    kiln::Graphics::DrawCameras();
    kiln::Graphics::DrawCameras();
    const std::uint64_t warm = rig.renderer->skinCount();
    EXPECT_EQ(warm, 1u);
    {
        hbr::test::AllocationCounter counter;
        for (int i = 0; i < 5; ++i) kiln::Graphics::DrawCameras();
#ifndef __SANITIZE_ADDRESS__
        EXPECT_EQ(counter.Count(), 0);
#endif
    }
    EXPECT_EQ(rig.renderer->skinCount(), warm);

    // A bone's move, the renderer's own move and a change of the mesh each skin once more.
    rig.tip->SetLocalRotation(kiln::math::Euler({0, 0, 30}));
    kiln::Graphics::DrawCameras();
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(rig.renderer->skinCount(), warm + 1);
    rig.renderer->transform().SetPosition({0, 0.5f, 0});
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(rig.renderer->skinCount(), warm + 2);
    rig.mesh->SetColors(std::vector<kiln::Color>(6, kiln::Color::White()));
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(rig.renderer->skinCount(), warm + 3);

    // Vertices cut after the triangles were set: the stale sub-mesh draws nothing, safely.
    rig.mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(rig.renderer->skinCount(), warm + 4);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace test
