// A 1280 by 720 frame of a field seen from the follow camera's near view, drawn headless with the bokeh
// effect as the near view switches it on, against the same frame without it: what the depth of field adds.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "addons/bokeh/bokeh_effect.h"
#include "addons/register_types.h"
#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"

namespace hbr::bench {
namespace {

constexpr int frames = 6;

/// A headless device, the built-in shaders, a ground with a character on it and rocks around and far
/// behind, and a camera where the follow camera stands zoomed in (slant 20, distance 9, far clip 850).
class Field {
public:
    explicit Field(bool depthOfField) {
        // A shader that fails to build leaves the effect a plain copy, which would time as a fast effect.
        listener =
            kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
                if ((type == kiln::LogType::Error || type == kiln::LogType::Exception) && fault.empty())
                    fault = message;
            });
        kiln::RegisterCoreTypes();
        kiln::RegisterRenderTypes();
        addons::RegisterTypes();
        std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "assets");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              std::filesystem::path(folder.Path()) / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
        kiln::Graphics::Open(kiln::DeviceMode::Headless, 1280, 720);
        kiln::Sceno* player = Block({0, 1, 0}, {0.8f, 2, 0.8f}, {0.9f, 0.7f, 0.5f, 1});
        Block({0, -0.05f, 0}, {200, 0.1f, 200}, {0.35f, 0.6f, 0.3f, 1});
        for (int i = 0; i < 60; ++i) {
            const float x = static_cast<float>(i % 10) * 9 - 40, z = static_cast<float>(i / 10) * 14 - 20;
            Block({x, 1.5f, z}, {2, 3, 2}, {0.5f + 0.05f * static_cast<float>(i % 6), 0.5f, 0.6f, 1});
        }
        auto* eye = new kiln::Sceno("Main Camera");
        const kiln::Vector3 lookAt(0, 1.8f, 0);
        eye->transform().SetPosition(lookAt + kiln::Vector3(0, 9 * 0.342f, 9 * 0.94f));
        eye->transform().LookAt(lookAt);
        auto* camera = eye->AddComponent<kiln::Camera>();
        camera->clearFlags = kiln::CameraClearFlags::SolidColor;
        camera->backgroundColor = {0.6f, 0.75f, 0.9f, 1};
        camera->nearClipPlane = 1;
        camera->farClipPlane = 850;
        if (depthOfField) {
            auto* bokeh = eye->AddComponent<addons::BokehEffect>();
            bokeh->focalTransform = &player->transform();
            bokeh->fNumber = 0.23f + 0.15f * 0.875f;
        }
    }
    ~Field() {
        kiln::debug::Unsubscribe(listener);
        kiln::Engine::Shutdown();
        kiln::Graphics::Close();
        kiln::ProcessStates::DropAll();
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    /// Draws and reads the picture back, which also waits for the drawing to finish.
    static void Frame() {
        kiln::Graphics::DrawCameras();
        kiln::Graphics::ReadBack(nullptr);
    }
    void Draw(Stopwatch& watch) {
        Frame();  // Shaders are built and meshes uploaded before the watch starts.
        watch.Start();
        for (int frame = 0; frame < frames; ++frame) Frame();
        watch.Stop();
        if (!fault.empty()) throw std::runtime_error("the frame logged: " + fault);
    }

private:
    kiln::Sceno* Block(kiln::Vector3 at, kiln::Vector3 size, kiln::Color color) {
        auto* object = new kiln::Sceno("Block");
        object->transform().SetPosition(at);
        object->transform().SetLocalScale(size);
        object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
            &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
        materials.push_back(kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit")));
        materials.back()->SetColor(color);
        object->AddComponent<kiln::MeshRenderer>()->SetSharedMaterial(materials.back().Get());
        return object;
    }

    TemporaryFolder folder;
    std::vector<kiln::Ref<kiln::Material>> materials;
    std::string fault;  ///< The first error logged.
    int listener = 0;
};

void WithoutEffect(Stopwatch& watch) {
    Field field(false);
    field.Draw(watch);
}

void WithDepthOfField(Stopwatch& watch) {
    Field field(true);
    field.Draw(watch);
}

}  // namespace

void AddEffectsBenchmarks(Harness& harness) {
    harness.Add({.name = "depth of field: a frame of the near view against the same frame without it",
                 .limit = 4,
                 .reference = WithoutEffect,
                 .subject = WithDepthOfField,
                 .rounds = 3,
                 .operations = frames,
                 .operation = "a frame"});
}

}  // namespace hbr::bench
