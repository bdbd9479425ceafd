// Pictures on the CPU: decoding, encoding and filtered reads; and the run without a graphics device.

#include <gtest/gtest.h>

#include "kiln/core/application.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;

// Index 0 is the bottom left texel and the list runs along each row before going up: red, green,
// then blue and a clear white above them. Only the white has alpha 0, so a flipped, swapped or
// premultiplied picture shows up in the comparisons. Apply is not called here, so a test that
// needs it calls it itself.
kiln::Ref<kiln::Texture2D> Checker() {
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(2, 2);
    texture->SetPixels(std::vector<Color>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}});
    return texture;
}

class TextureTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
    }
};

TEST_F(TextureTest, PngRoundTripKeepsEveryPixelAndItsPlace) {
    kiln::Ref<kiln::Texture2D> original = Checker();
    const std::string png = original->EncodeToPNG();
    // A PNG starts with one non-text byte, and the three letters follow it.
    ASSERT_EQ(png.substr(1, 3), "PNG");
    kiln::Ref<kiln::Texture2D> decoded = kiln::Texture2D::Decode(png, "checker.png");
    ASSERT_EQ(decoded->width(), 2);
    // Equality can be exact because PNG is lossless and each channel is 0 or 1, which 8 bits hold
    // without rounding.
    EXPECT_EQ(decoded->GetPixels32(), original->GetPixels32());
    // Row 0 is the bottom one.
    EXPECT_EQ(decoded->GetPixel(0, 0), (Color{1, 0, 0, 1}));
    // The clear pixel must keep its white: losing colour where alpha is 0 would fail here.
    EXPECT_EQ(decoded->GetPixel(1, 1), (Color{1, 1, 1, 0}));
}

TEST_F(TextureTest, JpegRoundTripIsClose) {
    // One flat colour leaves JPEG little to lose, and unequal sides would reveal a swapped width
    // and height.
    kiln::Ref<kiln::Texture2D> flat = kiln::New<kiln::Texture2D>(16, 8);
    flat->SetPixels(std::vector<Color>(16 * 8, Color{0.8f, 0.4f, 0.2f, 1}));
    const std::string jpeg = flat->EncodeToJPG(95);
    // The cast matters where char is signed: there the byte 0xff reads as -1 and would not equal
    // 255.
    ASSERT_EQ(static_cast<unsigned char>(jpeg[0]), 0xff);
    kiln::Ref<kiln::Texture2D> decoded = kiln::Texture2D::Decode(jpeg, "flat.jpg");
    EXPECT_EQ(decoded->width(), 16);
    EXPECT_EQ(decoded->height(), 8);
    // A tolerance of 0.03 allows about 7 steps of 255 in a channel.
    ExpectColor(decoded->GetPixel(3, 5), {0.8f, 0.4f, 0.2f}, 0.03f);
}

TEST_F(TextureTest, BilinearReadsBlendNeighboursAndFollowTheWrapMode) {
    kiln::Ref<kiln::Texture2D> texture = Checker();
    // Texel centres give the texels themselves; the middle gives the average of all four.
    EXPECT_EQ(texture->GetPixelBilinear(0.25f, 0.25f), (Color{1, 0, 0, 1}));
    const Color middle = texture->GetPixelBilinear(0.5f, 0.5f);
    // Each colour channel is 1 in two of the four texels, so it averages 0.5; alpha is 1 in three
    // of them, which gives 0.75.
    ExpectColor(middle, {0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(middle.a, 0.75f, 1e-5);
    // Past the left edge: clamped it stays red, repeated it blends with the green at the far side.
    texture->SetWrapMode(kiln::TextureWrapMode::Clamp);
    // The first texel's centre is at u = 0.25, so u = 0 lies midway between columns -1 and 0, and
    // the wrap mode decides what column -1 holds. v = 0.25 stays on the bottom row's centre, which
    // keeps blue and white out.
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.25f), (Color{1, 0, 0, 1}));
    texture->SetWrapMode(kiln::TextureWrapMode::Repeat);
    ExpectColor(texture->GetPixelBilinear(0, 0.25f), {0.5f, 0.5f, 0});
    // Whole-texel reads wrap too: column -1 repeats to column 1, the green, while mirroring below
    // reflects it to column 0, the red.
    EXPECT_EQ(texture->GetPixel(-1, 0), (Color{0, 1, 0, 1}));
    texture->SetWrapMode(kiln::TextureWrapMode::Mirror);
    EXPECT_EQ(texture->GetPixel(-1, 0), (Color{1, 0, 0, 1}));
}

TEST_F(TextureTest, BadPicturesAndSizesAreRefused) {
    // Nothing at all, a PNG signature with no picture behind it, and a JPEG opening followed by
    // zeros. The explicit lengths fix how many bytes of each literal are taken.
    for (const std::string& bytes : {std::string(), std::string("\x89PNG\r\n\x1a\n", 8) + "truncated",
                                     std::string("\xff\xd8\xff\xe0", 4) + std::string(20, '\0')}) {
        try {
            kiln::Texture2D::Decode(bytes, "art/bad.png");
            // Reached only if Decode returns; the handler then checks that the error carries the
            // name passed in.
            ADD_FAILURE();
        } catch (const kiln::TextureError& error) {
            EXPECT_NE(std::string(error.what()).find("art/bad.png"), std::string::npos);
        }
    }
    kiln::Ref<kiln::Texture2D> texture = Checker();
    // Unlike Decode, LoadImage reports bad bytes by returning false.
    EXPECT_FALSE(texture->LoadImage("junk"));
    EXPECT_EQ(texture->width(), 2) << "a failed load keeps the picture";
    // Three colours cannot fill four pixels.
    EXPECT_THROW(texture->SetPixels(std::vector<Color>(3)), std::invalid_argument);
    EXPECT_THROW(kiln::New<kiln::Texture2D>(0, 4), kiln::TextureError);
    EXPECT_THROW(kiln::New<kiln::RenderTexture>(4, 4, 8), kiln::TextureError);
}

TEST_F(TextureTest, MeshesCheckTheirTrianglesAndKeepBoundsAndNormals) {
    kiln::Ref<kiln::Mesh> mesh = kiln::New<kiln::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 2}});
    // The corners span 0 to 1, 0 to 1 and 0 to 2. Extents are half the size, so here they equal
    // the centre. SetVertices alone has brought the bounds up to date.
    EXPECT_EQ(mesh->bounds().center, (kiln::Vector3{0.5f, 0.5f, 1}));
    EXPECT_EQ(mesh->bounds().extents, (kiln::Vector3{0.5f, 0.5f, 1}));
    // With three vertices the highest valid index is 2; the next call fails because two indices
    // make no whole triangle.
    EXPECT_THROW(mesh->SetTriangles({0, 1, 3}), std::out_of_range);
    EXPECT_THROW(mesh->SetTriangles({0, 1}), std::invalid_argument);
    mesh->SetSubMeshCount(2);
    // A count beyond any use is refused before it takes memory, and the mesh keeps what it had.
    EXPECT_THROW(mesh->SetSubMeshCount(1 << 30), std::out_of_range);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    mesh->SetTriangles({0, 1, 2}, 1);
    // Filling the second submesh leaves the first one empty, so the second still starts at index 0
    // of the joined list.
    EXPECT_TRUE(mesh->GetTriangles(0).empty());
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->SubMeshRange(1).start, 0u);
    // Still three vertices, so the stored indices stay valid. The edges (0, 1, 0) and (1, 1, 0)
    // have the cross product (0, 0, -1).
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh->RecalculateNormals();
    // Clockwise as seen from -z: the normal points at the viewer.
    EXPECT_EQ(mesh->normals()[0], (kiln::Vector3{0, 0, -1}));
    for (auto type : {kiln::PrimitiveType::Cube, kiln::PrimitiveType::Sphere, kiln::PrimitiveType::Plane,
                      kiln::PrimitiveType::Quad}) {
        kiln::Mesh& shape = kiln::Mesh::Builtin(type);
        // Stored normals agree with the winding.
        std::vector<kiln::Vector3> stored = shape.normals();
        // This overwrites the shape's normals, which is why the stored ones were copied first.
        shape.RecalculateNormals();
        for (std::size_t i = 0; i < stored.size(); ++i) {
            // Only the sphere skips these; the upright normals of the other shapes are still
            // compared.
            if (std::abs(stored[i].y) > 0.99f && type == kiln::PrimitiveType::Sphere) continue;  // Poles.
            // For unit normals this allows less than 60 degrees between them; reversed winding
            // would give a negative product.
            EXPECT_GT(glm::dot(stored[i], shape.normals()[i]), 0.5f) << shape.Name() << " vertex " << i;
        }
    }
    // Extents are half sizes, so the plane is 10 units wide.
    EXPECT_EQ(kiln::Mesh::Builtin(kiln::PrimitiveType::Plane).bounds().extents.x, 5);
}

/// A run started with --no-draw.
class NoDrawTest : public RenderTest {
    kiln::DeviceMode Mode() const override { return kiln::DeviceMode::None; }
};

TEST_F(NoDrawTest, EverythingWorksButNothingIsDrawn) {
    EXPECT_FALSE(kiln::Graphics::Available());
    EXPECT_TRUE(kiln::SystemInfo::graphicsDeviceName().empty());
    EXPECT_EQ(kiln::Screen::width(), width);
    kiln::Camera* camera = MakeCamera();
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {0, 1, 0, 1});
    ASSERT_NE(cube->sharedMaterial()->shader(), nullptr) << "shaders are read without a device";
    EXPECT_TRUE(cube->sharedMaterial()->shader()->IsSupported());
    // Projection needs no device: the world's origin still lands halfway across the screen.
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 0}).x, width / 2.0f, 1e-3);
    kiln::Graphics::Install();
    EXPECT_NO_THROW(Frames(3));
    kiln::Ref<kiln::Texture2D> texture = Checker();
    texture->Apply();
    // Apply is accepted without a device but leaves no native texture, hence the handle 0.
    EXPECT_EQ(texture->NativeHandle(), 0u);
    // Reading pixels back has no result to offer without a device, so it throws, whereas drawing
    // calls pass quietly.
    EXPECT_THROW(kiln::Graphics::ReadBack(), kiln::GraphicsUnavailable);
    EXPECT_THROW(texture->ReadPixels({0, 0, 1, 1}, 0, 0), kiln::GraphicsUnavailable);
    kiln::Ref<kiln::RenderTexture> target = kiln::New<kiln::RenderTexture>(8, 8, 0);
    EXPECT_FALSE(target->Create());
    // The target could not be created, yet the blit must neither throw nor log an error.
    kiln::Graphics::Blit(texture.Get(), target.Get());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace test
