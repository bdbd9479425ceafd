#pragma once
// A headless device with the package's shaders and the scene's types, frames of 0.1 s, and helpers for
// still scenery: quads and their light maps.

#include "kiln/core/time.h"
#include "kiln/render/mesh.h"
#include "render_fixture.h"
#include "scene/register_types.h"

namespace test {

class SceneryTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        hbr::RegisterSceneTypes();
        kiln::Time::SetFixedFrameTime(0.1f);
    }

    /// A picture of one colour.
    static kiln::Ref<kiln::Texture2D> Plain(kiln::Color color, int width = 1, int height = 1) {
        kiln::Ref<kiln::Texture2D> map = kiln::New<kiln::Texture2D>(width, height);
        map->SetFilterMode(kiln::FilterMode::Point);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) map->SetPixel(x, y, color);
        map->Apply();
        return map;
    }

    /// A quad facing the camera at `position` under `parent`, drawn by `material`, whose second texture
    /// coordinates run from 0 to 1 across it.
    static kiln::MeshRenderer* Quad(kiln::Vector3 position, kiln::Material* material,
                                    kiln::Sceno* parent = nullptr, const char* name = "Quad") {
        auto* object = new kiln::Sceno(name);
        if (parent) object->transform().SetParent(&parent->transform(), false);
        object->transform().SetPosition(position);
        object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(&QuadMesh());
        auto* renderer = object->AddComponent<kiln::MeshRenderer>();
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    static kiln::Mesh& QuadMesh() {
        if (!quadMesh) {
            quadMesh = kiln::Mesh::CreatePrimitive(kiln::PrimitiveType::Quad);
            quadMesh->SetUV2(quadMesh->uv());
        }
        return *quadMesh;
    }

    static kiln::Ref<kiln::Material> Paint(kiln::Color color, const char* shader = "Kiln/Unlit") {
        kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find(shader));
        material->SetColor(color);
        return material;
    }

    /// The colour drawn at a world point as `camera` sees it, after drawing the cameras.
    static kiln::Color Seen(kiln::Camera* camera, kiln::Vector3 world) {
        kiln::Graphics::DrawCameras();
        const kiln::Vector3 at = camera->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    void TearDown() override {
        quadMesh = nullptr;
        RenderTest::TearDown();
    }

    static inline kiln::Ref<kiln::Mesh> quadMesh;
};

}  // namespace test
