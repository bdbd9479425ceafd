// Map scenery combined around the pivot: 5,000 small meshes of 8 materials in the 3 by 3 blocks around
// the follow point, drawn off screen as they are against drawn after the dynamic mesh combiner has
// built its combined meshes, in the same run.
//
// Timed is drawing a frame of the scenery. The combined side also checks what is counted rather than
// timed: at least 20 times fewer draw calls, at most one combined mesh built a frame, and the same
// picture, pixel for pixel, as before combining.

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "scene/combine/dym_mesh_combiner.h"
#include "scene/register_types.h"

namespace hbr::bench {
namespace {

constexpr int meshCount = 5'000;
constexpr int materialCount = 8;
constexpr int frames = 30;

/// A headless device, the built-in shaders, a camera looking straight down on 5,000 small cubes spread
/// over the 90 by 90 units around the origin, none touching another; dropped with everything else when it
/// goes.
class Scenery {
public:
    Scenery() {
        kiln::RegisterCoreTypes();
        kiln::RegisterRenderTypes();
        RegisterSceneTypes();
        std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "assets");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              std::filesystem::path(folder.Path()) / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
        kiln::Graphics::Open(kiln::DeviceMode::Headless, 320, 320);
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        auto* eye = new kiln::Sceno("Eye");
        eye->transform().SetPosition({0, 100, 0});
        eye->transform().SetRotation(kiln::math::Euler({90, 0, 0}));
        auto* camera = eye->AddComponent<kiln::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 46;
        camera->clearFlags = kiln::CameraClearFlags::SolidColor;
        for (int i = 0; i < materialCount; ++i) {
            materials.push_back(kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit")));
            materials.back()->SetColor({0.3f + 0.1f * static_cast<float>(i), static_cast<float>(i % 2),
                                        static_cast<float>(i / 4), 1});
        }
        root = new kiln::Sceno("Scenery");
        pivot = new kiln::Sceno("Pivot");
        for (int i = 0; i < meshCount; ++i) {
            auto* object = new kiln::Sceno("Rock");
            object->transform().SetParent(&root->transform(), false);
            // A grid of 71 by 71 places 1.25 units apart, each cube nudged a little within its place
            // so that the rows do not line up with the block edges.
            const int column = i % 71, row = i / 71;
            const float x = (static_cast<float>(column) - 35) * 1.25f + 0.15f * static_cast<float>(row % 3);
            const float z = (static_cast<float>(row) - 35) * 1.25f + 0.15f * static_cast<float>(column % 3);
            object->transform().SetPosition({x, 0, z});
            object->transform().SetLocalScale(kiln::Vector3(0.8f));
            object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
                &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
            object->AddComponent<kiln::MeshRenderer>()->SetSharedMaterial(
                materials[static_cast<std::size_t>(i % materialCount)].Get());
        }
    }
    ~Scenery() {
        kiln::Engine::Shutdown();
        kiln::Graphics::Close();
        kiln::ProcessStates::DropAll();
    }
    /// Draws and reads the picture back, which also waits for the drawing to finish.
    static std::vector<kiln::Color> Frame() {
        kiln::Graphics::DrawCameras();
        return kiln::Graphics::ReadBack(nullptr)->GetPixels();
    }
    void Draw(Stopwatch& watch) {
        Frame();  // Uploads are done before the watch starts.
        watch.Start();
        for (int frame = 0; frame < frames; ++frame) Frame();
        watch.Stop();
    }

    TemporaryFolder folder;
    std::vector<kiln::Ref<kiln::Material>> materials;
    kiln::Sceno* root = nullptr;
    kiln::Sceno* pivot = nullptr;
};

void AsTheyAre(Stopwatch& watch) {
    Scenery scenery;
    scenery.Draw(watch);
}

void Combined(Stopwatch& watch) {
    Scenery scenery;
    const std::vector<kiln::Color> before = Scenery::Frame();
    const int callsBefore = kiln::Graphics::drawCalls();
    auto* combiner = (new kiln::Sceno("Map"))->AddComponent<DymMeshCombiner>();
    combiner->followPlayer = &scenery.pivot->transform();
    combiner->rootList = {&scenery.root->transform()};
    std::size_t built = 0;
    for (int frame = 0;; ++frame) {
        if (frame > 1'000) throw std::runtime_error("the combiner never finished");
        kiln::Engine::RunFrame();
        std::size_t now = 0;
        bool done = combiner->mLoadingCount == 0 && !combiner->mMeshs.empty();
        for (const auto& [key, area] : combiner->mMeshs) {
            now += area->meshs.size();
            done = done && area->mState == MeshAreaState::LOADED;
        }
        if (now > built + 1) throw std::runtime_error("two combined meshes were built in one frame");
        built = now;
        if (done) break;
    }
    const std::vector<kiln::Color> after = Scenery::Frame();
    const int callsAfter = kiln::Graphics::drawCalls();
    if (callsAfter * 20 > callsBefore)
        throw std::runtime_error("combining cut " + std::to_string(callsBefore) + " draw calls to " +
                                 std::to_string(callsAfter) + " (at least 20 x fewer)");
    for (std::size_t i = 0; i < before.size(); ++i)
        if (std::abs(before[i].r - after[i].r) > 0.01f || std::abs(before[i].g - after[i].g) > 0.01f ||
            std::abs(before[i].b - after[i].b) > 0.01f)
            throw std::runtime_error("the combined scenery looks different at pixel " + std::to_string(i));
    scenery.Draw(watch);
}

}  // namespace

void AddCombineBenchmarks(Harness& harness) {
    harness.Add(
        {.name = "a frame of 5,000 scenery meshes of 8 materials combined around the pivot (at least 20 x "
                 "fewer draw calls, one combined mesh a frame, the same picture) against the same "
                 "meshes drawn one by one",
         .limit = 0.5,
         .reference = AsTheyAre,
         .subject = Combined,
         .rounds = 3,
         .operations = static_cast<double>(frames),
         .operation = "a frame"});
}

}  // namespace hbr::bench
