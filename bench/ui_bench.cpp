// A canvas of 2,000 images from one atlas: a frame in which one image changed against a frame that
// rebuilds everything, in the same run, drawn off screen; and a glyph's worth of new texels in a large
// atlas against sending the whole atlas again.
//
// Timed is what the canvas does to bring its batches up to date on the GPU: its update and the upload
// of its vertices. Drawing them (the same on both sides, and done by the driver) is left out. Both
// canvas sides also check what is counted rather than timed: at most 5 draw calls, and no mesh rebuilt
// in a frame in which nothing changed.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/graphics.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"

namespace hbr::bench {
namespace {

constexpr int imageCount = 2'000;
constexpr int frames = 60;

/// A headless device, the built-in shaders, and an overlay canvas of images that all show sprites of
/// one atlas; dropped with everything else when it goes.
class CanvasScene {
public:
    CanvasScene() {
        kiln::RegisterCoreTypes();
        kiln::RegisterRenderTypes();
        kiln::ui::RegisterUiTypes();
        std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "assets");
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              std::filesystem::path(folder.Path()) / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
        kiln::Graphics::Open(kiln::DeviceMode::Headless, 320, 240);
        atlas = kiln::New<kiln::Texture2D>(256, 256);
        for (int i = 0; i < 16; ++i)
            sprites.push_back(kiln::Sprite::Create(
                atlas.Get(), {static_cast<float>(i % 4) * 64, static_cast<float>(i / 4) * 64, 64, 64},
                {0.5f, 0.5f}, 100, kiln::SpriteMeshType::FullRect));
        auto* root = new kiln::Sceno("Canvas", true);
        canvas = root->AddComponent<kiln::ui::Canvas>();
        group = root->AddComponent<kiln::ui::CanvasGroup>();
        for (int i = 0; i < imageCount; ++i) {
            auto* object = new kiln::Sceno("Image", true);
            object->transform().SetParent(&root->transform(), false);
            object->rectTransform()->SetSizeDelta({6, 6});
            object->rectTransform()->SetAnchoredPosition(
                {static_cast<float>(i % 50) * 6 - 150, static_cast<float>(i / 50) * 5 - 100});
            auto* image = object->AddComponent<kiln::ui::Image>();
            image->SetSprite(sprites[static_cast<std::size_t>(i) % sprites.size()].Get());
            images.push_back(image);
        }
        Frame();
        if (canvas->drawCallCount() > 5)
            throw std::runtime_error("the canvas took " + std::to_string(canvas->drawCallCount()) +
                                     " draw calls (at most 5)");
        // A frame in which nothing changed rebuilds no mesh.
        const std::int64_t rebuilds = canvas->Stats().meshRebuilds;
        Frame();
        if (canvas->Stats().meshRebuilds != rebuilds)
            throw std::runtime_error("an idle canvas frame rebuilt a mesh");
    }
    ~CanvasScene() {
        kiln::Engine::Shutdown();
        kiln::Graphics::Close();
        kiln::ProcessStates::DropAll();
    }
    /// Draws and waits for the drawing to finish.
    static void Frame() {
        kiln::Graphics::DrawCameras();
        kiln::Graphics::ReadBack(nullptr);
    }
    /// The timed part of a frame: the canvas brought up to date, and its vertices sent to the GPU.
    void Update(Stopwatch& watch) {
        watch.Start();
        canvas->UpdateCanvas();
        canvas->batchMesh()->Bind();
        watch.Stop();
        Frame();
    }

    TemporaryFolder folder;
    kiln::Ref<kiln::Texture2D> atlas;
    std::vector<kiln::Ref<kiln::Sprite>> sprites;
    kiln::ui::Canvas* canvas = nullptr;
    kiln::ui::CanvasGroup* group = nullptr;
    std::vector<kiln::ui::Image*> images;
};

void FullRebuilds(Stopwatch& watch) {
    CanvasScene scene;
    for (int frame = 0; frame < frames; ++frame) {
        // Every mesh made again, the batches gathered again and all of it sent to the GPU.
        for (kiln::ui::Image* image : scene.images) image->SetVerticesDirty();
        scene.group->SetAlpha(frame % 2 ? 1.0f : 0.99f);
        scene.Update(watch);
    }
    if (scene.canvas->drawCallCount() > 5)
        throw std::runtime_error("a full rebuild took more than 5 draw calls");
}

void OneChangedImage(Stopwatch& watch) {
    CanvasScene scene;
    const std::int64_t batches = scene.canvas->Stats().batchRebuilds;
    for (int frame = 0; frame < frames; ++frame) {
        kiln::ui::Image* image = scene.images[static_cast<std::size_t>(frame * 37) % scene.images.size()];
        image->SetColor(frame % 2 ? kiln::Color{1, 1, 1, 1} : kiln::Color{1, 0.5f, 0.5f, 1});
        scene.Update(watch);
    }
    if (scene.canvas->Stats().batchRebuilds != batches)
        throw std::runtime_error("a changed colour gathered the canvas's batches again");
}

// ---- atlas uploads ----

constexpr int atlasSide = 1024;
constexpr int glyphSide = 24;
constexpr int uploads = 40;

/// A headless device and a large atlas already on the GPU.
struct AtlasScene {
    AtlasScene() {
        kiln::Graphics::Open(kiln::DeviceMode::Headless, 64, 64);
        atlas = kiln::New<kiln::Texture2D>(atlasSide, atlasSide);
        atlas->Apply();
    }
    ~AtlasScene() {
        atlas = nullptr;
        kiln::Engine::Shutdown();
        kiln::Graphics::Close();
        kiln::ProcessStates::DropAll();
    }
    /// Writes a glyph-sized block at the i-th place of a shelf.
    void Glyph(int i) {
        const int x0 = (i * glyphSide) % (atlasSide - glyphSide), y0 = (i / 40) * glyphSide;
        for (int y = 0; y < glyphSide; ++y)
            for (int x = 0; x < glyphSide; ++x)
                atlas->SetPixel(x0 + x, y0 + y, {1, 1, 1, static_cast<float>((x + y) % 8) / 8});
    }
    kiln::Ref<kiln::Texture2D> atlas;
};

void WholeAtlasUploads(Stopwatch& watch) {
    AtlasScene scene;
    const std::vector<kiln::Color32> pixels = scene.atlas->GetPixels32();
    for (int i = 0; i < uploads; ++i) {
        scene.Glyph(i);
        scene.atlas->SetPixels32(pixels);  // The whole picture changed: all of it goes up.
        watch.Start();
        scene.atlas->Apply();
        watch.Stop();
    }
}

void GlyphUploads(Stopwatch& watch) {
    AtlasScene scene;
    for (int i = 0; i < uploads; ++i) {
        scene.Glyph(i);
        watch.Start();
        scene.atlas->Apply();
        watch.Stop();
    }
}

}  // namespace

void AddUiBenchmarks(Harness& harness) {
    harness.Add({.name = "canvas: one changed image among 2,000 against a full rebuild",
                 .limit = 0.05,
                 .reference = FullRebuilds,
                 .subject = OneChangedImage,
                 .rounds = 3,
                 .operations = frames,
                 .operation = "a frame"});
    harness.Add({.name = "atlas: a glyph's texels in a 1024 x 1024 atlas against uploading all of it",
                 .limit = 0.1,
                 .reference = WholeAtlasUploads,
                 .subject = GlyphUploads,
                 .rounds = 3,
                 .operations = uploads,
                 .operation = "an upload"});
}

}  // namespace hbr::bench
