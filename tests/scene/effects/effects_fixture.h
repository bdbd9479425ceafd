#pragma once
// A headless device with the package's shaders, the resource manager over a resources folder that holds
// the sample game's materials, the scene's types, frames of 1/16 s, a camera at (0, 0, -5) over a blue
// background, a light shining along +z and the log in a file.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "kiln/assets/asset_decoders.h"
#include "kiln/core/time.h"
#include "kiln/render/light.h"
#include "log_capture.h"
#include "render_fixture.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "res/shader_mgr.h"
#include "scene/effects/material_effect_mgr.h"
#include "scene/register_types.h"

namespace test {

class EffectsTest : public RenderTest {
protected:
    static constexpr float frame = 0.0625f;  ///< Exact in binary, so that times add up exactly.

    void SetUp() override {
        RenderTest::SetUp();
        kiln::RegisterAssetTypes();
        hbr::RegisterResTypes();
        hbr::RegisterSceneTypes();
        kiln::Time::SetFixedFrameTime(frame);
        std::filesystem::create_directories(folder / "assets/resources");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "sample/resources/materials",
                              folder.Path() / "assets/resources/materials");
        // The effects switch to preloaded shaders only; this game preloads the ones the tests use.
        std::filesystem::create_directories(folder / "assets/resources/shaders");
        for (const char* shader : {"Role_FadeOut", "Role_Death", "Role_Me"})
            std::filesystem::copy(
                std::filesystem::path(HBR_CONTENT_DIR) / "shaders" / (std::string(shader) + ".shader"),
                folder.Path() / "assets/resources/shaders");
        hbr::res::ResMgr::Init();
        // The log writes a run's first error twice; this one, so that counts of the errors to come are true.
        hbr::Log::LineError("the run's first error");
        camera = MakeCamera();
        (new kiln::Sceno("Sun"))->AddComponent<kiln::Light>();
        kiln::Graphics::Install();
    }

    /// Preloads the fade, death and player shaders, as the boot does before the game scene. It reads the
    /// resources folder, so it comes after whatever a test writes there.
    static void PreloadShaders() {
        static constexpr std::string_view paths[] = {"shaders/Role_FadeOut", "shaders/Role_Death",
                                                     "shaders/Role_Me"};
        hbr::res::ShaderMgr::Init(paths);
    }

    /// Loads assets of the resources folder as the scripts' preloads would. The folder is read once, so
    /// whatever a test writes there goes in before the first load.
    static void Preload(std::initializer_list<const char*> keys) {
        for (const char* key : keys) hbr::res::ResMgr::LoadSync(key);
    }

    /// A material of a built-in shader in one colour.
    static kiln::Ref<kiln::Material> Paint(kiln::Color color, const char* shader = "JW/Role/Role") {
        kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find(shader));
        material->SetColor(color);
        return material;
    }

    /// A part of a character: a child of `root` with a built-in mesh and its own materials.
    static kiln::MeshRenderer* Part(kiln::Sceno& root, const std::string& name,
                                    std::initializer_list<kiln::Ref<kiln::Material>> materials,
                                    kiln::Vector3 position = {0, 0, 0}, kiln::Vector3 scale = {1, 1, 1},
                                    kiln::PrimitiveType mesh = kiln::PrimitiveType::Cube) {
        auto* object = new kiln::Sceno(name);
        object->transform().SetParent(&root.transform(), false);
        object->transform().SetLocalPosition(position);
        object->transform().SetLocalScale(scale);
        object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(&kiln::Mesh::Builtin(mesh));
        auto* renderer = object->AddComponent<kiln::MeshRenderer>();
        renderer->SetSharedMaterials(materials);
        return renderer;
    }

    /// A character's root with its material effects, not yet bound.
    static hbr::R5MaterialEffectMgr* Character(kiln::Vector3 position = {0, 0, 0}) {
        auto* root = new kiln::Sceno("Role");
        root->transform().SetPosition(position);
        return root->AddComponent<hbr::R5MaterialEffectMgr>();
    }

    static kiln::Color Centre() { return Pixel(width / 2, height / 2); }

    /// Pixels of one row of `picture` whose red is neither that of the background nor that of a white
    /// subject: how wide the edges crossing the row are drawn.
    static int EdgeWidth(const kiln::Texture2D& picture, int row) {
        int soft = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const float r = picture.GetPixel(x, row).r;
            if (r > 0.08f && r < 0.92f) ++soft;
        }
        return soft;
    }

    hbr::test::LogCapture log;
    kiln::Camera* camera = nullptr;
};

}  // namespace test
