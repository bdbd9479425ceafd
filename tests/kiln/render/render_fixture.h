/*
 * Prepares a headless device and a temporary asset package for each render test, then helps it
 * build a small scene and check the pixels. A test places a camera and objects, calls DrawCameras
 * and reads the result through Pixel, comparing with ExpectColor. Errors logged meanwhile gather
 * in a list that the test has to check itself, since tear-down does not look at it.
 */
#pragma once
// A headless graphics device, the built-in shaders in a package of their own, and a few scene helpers.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/light.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "temp_folder.h"

namespace test {

using hbr::test::TempFolder;

class RenderTest : public CoreTest {
protected:
    // A camera from MakeCamera looks along the z axis, so an object at the origin covers the
    // centre pixel, (32, 24).
    static constexpr int width = 64;
    static constexpr int height = 48;

    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        std::filesystem::create_directories(folder / "assets");
        // The assets folder has to exist already, because copy creates just the last folder of its
        // target. Without the recursive option it takes the files directly in shaders and no
        // subfolders.
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
        // Subscribed before the device opens, so errors logged while opening are caught too. The
        // callback holds this, so TearDown must unsubscribe before the fixture is destroyed.
        logKey =
            kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
                // Warnings and plain messages are ignored. The text is copied into a string, as
                // the view may not outlive the call.
                if (type == kiln::LogType::Error || type == kiln::LogType::Exception)
                    errors.emplace_back(message);
            });
        kiln::Graphics::Open(Mode(), width, height);
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(logKey);
        CoreTest::TearDown();
    }
    // A derived fixture can override this to run on another device; SetUp calls it after
    // construction, so the override takes effect.
    virtual kiln::DeviceMode Mode() const { return kiln::DeviceMode::Headless; }

    /// Writes a file into the package.
    void Put(const std::string& path, const std::string& bytes) {
        const auto file = folder.Path() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps the bytes unchanged on every platform. The temporary stream closes at
        // the end of the statement, so the file can be read straight afterwards.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    /// A camera at (0, 0, -5) looking along +z, clearing to `background`.
    static kiln::Camera* MakeCamera(kiln::Color background = {0, 0, 1, 1}) {
        auto* object = new kiln::Sceno("Camera");
        object->transform().SetPosition({0, 0, -5});
        auto* camera = object->AddComponent<kiln::Camera>();
        camera->clearFlags = kiln::CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
        return camera;
    }

    /// A unit cube at `position` with an unlit material of `color`.
    static kiln::MeshRenderer* MakeCube(kiln::Vector3 position, kiln::Color color,
                                        const char* shader = "Kiln/Unlit") {
        auto* object = new kiln::Sceno("Cube");
        object->transform().SetPosition(position);
        object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
            &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
        auto* renderer = object->AddComponent<kiln::MeshRenderer>();
        // Each cube gets a material of its own, so a test can change one cube's shader or colour
        // without touching the others.
        kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find(shader));
        material->SetColor(color);
        renderer->SetSharedMaterial(material.Get());
        return renderer;
    }

    // Reads back the whole target for a single pixel, so keep the texture from ReadBack when many
    // pixels are needed.
    static kiln::Color Pixel(int x, int y, kiln::RenderTexture* target = nullptr) {
        return kiln::Graphics::ReadBack(target)->GetPixel(x, y);
    }

    TempFolder folder;
    std::vector<std::string> errors;
    int logKey = 0;
};

/// Colours read back from 8-bit targets.
inline void ExpectColor(const kiln::Color& actual, const kiln::Color& expected, float tolerance = 0.02f) {
    // Alpha is not compared, so expected colours may leave it out. The default tolerance of 0.02
    // is about five steps of an 8-bit channel.
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

/// Positions and directions worked out by hand.
inline void ExpectNear(const kiln::Vector3& actual, const kiln::Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace test
