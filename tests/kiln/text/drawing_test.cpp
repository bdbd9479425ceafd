// Text drawn through the font's material by a real (headless) device, and a still text that costs
// nothing: no allocation once laid out.

#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "temp_folder.h"
#include "text_fixture.h"

namespace test {
namespace {

// Everything is done once before counting starts, so that buffers and glyphs exist; the same calls
// with the same arguments must then find their results ready.
TEST_F(TextTest, AStillTextIsLaidOutWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::TextGenerator generator;
    kiln::TextGenerationSettings settings = Box(120, 200);
    // Colour and bold tags, Chinese, Latin and a line feed, so the repeat covers each of these
    // paths.
    const char* text = "<color=#ff0000>你好</color>, world\n<b>第二行</b>";
    ASSERT_TRUE(generator.Populate(text, settings));
    generator.GetPreferredHeight(text, settings);
    // Created only after the warm-up, since the first layout and measurement may allocate.
    hbr::test::AllocationCounter counter;
    for (int frame = 0; frame < 10; ++frame) {
        generator.Populate(text, settings);
        // These characters are all in the text above at size 20 and in the normal style, so the
        // atlas already has them.
        font->RequestCharactersInTexture("你好, world", 20);
        generator.GetPreferredHeight(text, settings);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(TextTest, AGlyphDrawnThroughTheFontMaterialCoversItsPixels) {
    hbr::test::TempFolder folder;
    // The copy below creates the last folder of its target but not the parents, so assets must
    // exist first. Without a recursive option it takes only the files directly inside shaders.
    std::filesystem::create_directories(folder / "assets");
    std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                          folder.Path() / "assets/shaders");
    // Set before the font's material is asked for, so that shaders are looked up in the temporary
    // package.
    kiln::io::SetPackage(folder.Path());
    constexpr int width = 64, height = 48;
    kiln::Graphics::Open(kiln::DeviceMode::Headless, width, height);
    ASSERT_TRUE(kiln::Graphics::Available());

    auto* cameraObject = new kiln::Sceno("Camera");
    cameraObject->transform().SetPosition({0, 0, -5});
    auto* camera = cameraObject->AddComponent<kiln::Camera>();
    camera->clearFlags = kiln::CameraClearFlags::SolidColor;
    // Blue behind green text: the two channels tell glyph from background at each pixel read.
    camera->backgroundColor = {0, 0, 1, 1};

    // A full block, centred on the origin, in green.
    kiln::TextGenerator generator;
    // The box has no size, so both overflow modes below are needed to keep the glyph from being
    // wrapped or cut off.
    kiln::TextGenerationSettings settings = Box(0, 0);
    settings.fontSize = 40;
    settings.color = {0, 1, 0, 1};
    settings.textAnchor = kiln::TextAnchor::MiddleCenter;
    settings.horizontalOverflow = kiln::HorizontalWrapMode::Overflow;
    settings.verticalOverflow = kiln::VerticalWrapMode::Overflow;
    ASSERT_TRUE(generator.Populate("\xE2\x96\x88", settings));
    // One character makes one quad, which the six indices further down rely on.
    ASSERT_EQ(generator.vertexCount(), 4);
    std::vector<kiln::Vector3> positions;
    std::vector<kiln::Vector2> uvs;
    std::vector<kiln::Color> colours;
    for (const kiln::UIVertex& vertex : generator.verts()) {
        positions.push_back(vertex.position * 0.05f);  // 40 pixels: two units, a third of the view's height.
        uvs.push_back(vertex.uv0);
        colours.push_back(kiln::ToColor(vertex.color));
    }
    kiln::Ref<kiln::Mesh> mesh = kiln::New<kiln::Mesh>();
    // Vertices go in before the triangles, because SetTriangles checks each index against the
    // vertex count.
    mesh->SetVertices(positions);
    mesh->SetUV(uvs);
    mesh->SetColors(colours);
    // Two triangles share the diagonal from corner 0 to corner 2 and together cover the quad.
    mesh->SetTriangles({0, 1, 2, 2, 3, 0});
    mesh->RecalculateBounds();
    auto* label = new kiln::Sceno("Label");
    label->AddComponent<kiln::MeshFilter>()->SetSharedMesh(mesh.Get());
    ASSERT_NE(font->material(), nullptr);
    label->AddComponent<kiln::MeshRenderer>()->SetSharedMaterial(font->material());

    kiln::Graphics::DrawCameras();
    const kiln::Ref<kiln::Texture2D> screen = kiln::Graphics::ReadBack();
    // Aims at the middle of the glyph's own box, which stays right even if the glyph is not
    // exactly centred in its line.
    const kiln::Vector3 centre = camera->WorldToScreenPoint(mesh->bounds().center);
    const kiln::Color inside = screen->GetPixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // Full green with no blue means that the glyph's coverage is complete here and that its colour
    // came through the material.
    EXPECT_NEAR(inside.g, 1, 0.05f);
    EXPECT_NEAR(inside.b, 0, 0.05f);
    // A pixel by the corner: the block is about 16 of the 48 rows high around the middle, so only
    // background can be here.
    const kiln::Color outside = screen->GetPixel(1, 1);
    EXPECT_NEAR(outside.b, 1, 0.05f);
    EXPECT_NEAR(outside.g, 0, 0.05f);
}

}  // namespace
}  // namespace test
