// Sprites: their meshes, and sprite renderers read back as pixels.

#include "kiln/render/sprite.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;

/// A 2 x 2 texture: red bottom left, green bottom right, blue top left, white top right.
kiln::Ref<kiln::Texture2D> Quadrants() {
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(2, 2);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 1, 0, 1});
    texture->SetPixel(0, 1, {0, 0, 1, 1});
    texture->SetPixel(1, 1, {1, 1, 1, 1});
    texture->SetFilterMode(kiln::FilterMode::Point);
    texture->SetWrapMode(kiln::TextureWrapMode::Clamp);
    texture->Apply();
    return texture;
}

TEST_F(RenderTest, SpriteRendererDrawsTheSpriteWhereItStandsMirroredAsAsked) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Texture2D> texture = Quadrants();
    // Two pixels a unit: a sprite one unit across, its pivot in the middle.
    kiln::Ref<kiln::Sprite> sprite = kiln::Sprite::Create(texture.Get(), {0, 0, 2, 2}, {0.5f, 0.5f}, 2);
    auto* renderer = (new kiln::Sceno("Sprite"))->AddComponent<kiln::SpriteRenderer>();
    renderer->SetSprite(sprite.Get());
    const auto at = [&](float x, float y) {
        const kiln::Vector3 p = camera->WorldToScreenPoint({x, y, 0});
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    struct Case {
        bool flipX, flipY;
        Color bottomLeft, bottomRight, topLeft;
    };
    const Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};
    for (const Case& c : {Case{false, false, red, green, blue}, Case{true, false, green, red, white},
                          Case{false, true, blue, white, red}, Case{true, true, white, blue, green}}) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        renderer->flipX = c.flipX;
        renderer->flipY = c.flipY;
        kiln::Graphics::DrawCameras();
        ExpectColor(at(-0.25f, -0.25f), c.bottomLeft);
        ExpectColor(at(0.25f, -0.25f), c.bottomRight);
        ExpectColor(at(-0.25f, 0.25f), c.topLeft);
        ExpectColor(at(0.8f, 0), {0, 0, 0});
    }
    // The renderer's colour multiplies the sprite's; the sprite moves with its object.
    renderer->flipX = renderer->flipY = false;
    renderer->color = {1, 0, 1, 1};
    renderer->transform().SetPosition({1, 0, 0});
    kiln::Graphics::DrawCameras();
    ExpectColor(at(0.75f, -0.25f), red);
    ExpectColor(at(1.25f, -0.25f), {0, 0, 0});
    ExpectColor(at(0.75f, 0.25f), blue);
    ExpectColor(at(-0.25f, -0.25f), {0, 0, 0});
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderTest, SpriteRenderersBlendInSortingOrder) {
    MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(1, 1);
    texture->SetPixel(0, 0, {1, 1, 1, 1});
    texture->Apply();
    kiln::Ref<kiln::Sprite> sprite = kiln::Sprite::Create(texture.Get(), {0, 0, 1, 1}, {0.5f, 0.5f}, 0.5f);
    auto make = [&](Color color, int order, float z) {
        auto* renderer = (new kiln::Sceno("Sprite"))->AddComponent<kiln::SpriteRenderer>();
        renderer->SetSprite(sprite.Get());
        renderer->color = color;
        renderer->SetSortingOrder(order);
        renderer->transform().SetPosition({0, 0, z});
        return renderer;
    };
    // The nearer one has the lower order: the farther one is drawn over it.
    make({1, 0, 0, 1}, 1, 1);
    kiln::SpriteRenderer* near = make({0, 1, 0, 1}, 0, -1);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0});
    near->SetSortingOrder(2);
    near->color = {0, 1, 0, 0.5f};
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0.5f, 0.5f, 0});
}

TEST(SpriteMesh, TightSpritesHugTheirOpaquePixels) {
    // A diamond on a clear 8 x 8 texture.
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(8, 8);
    texture->SetPixels(std::vector<kiln::Color>(64, kiln::Color{0, 0, 0, 0}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (std::abs(x - 3.5f) + std::abs(y - 3.5f) <= 3.5f) texture->SetPixel(x, y, {1, 1, 1, 1});
    kiln::Ref<kiln::Sprite> tight = kiln::Sprite::Create(texture.Get(), {0, 0, 8, 8}, {0, 0}, 8);
    const auto& v = tight->vertices();
    ASSERT_GT(v.size(), 4u);
    EXPECT_EQ(tight->triangles().size(), (v.size() - 2) * 3);
    // Every opaque pixel's centre lies inside the hull (on the right of each clockwise edge).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (texture->GetPixel(x, y).a == 0) continue;
            const kiln::Vector2 p{(x + 0.5f) / 8, (y + 0.5f) / 8};
            for (std::size_t i = 0; i < v.size(); ++i) {
                const kiln::Vector2 a = v[i], b = v[(i + 1) % v.size()];
                EXPECT_LE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), 1e-6f) << x << ", " << y;
            }
        }
    // Clear corners are cut off, the uv follow the vertices, the bounds stay the rect's.
    EXPECT_LT(v.size(), 20u);
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(tight->uv()[i], v[i]);
    EXPECT_EQ(tight->bounds().center, kiln::Vector3(0.5f, 0.5f, 0));

    // A full-rect sprite of the same texture, and a tight one of an opaque part, are quads.
    const std::vector<std::uint16_t> quad{0, 1, 2, 2, 3, 0};
    EXPECT_EQ(kiln::Sprite::Create(texture.Get(), {0, 0, 8, 8}, {0, 0}, 8, kiln::SpriteMeshType::FullRect)
                  ->triangles(),
              quad);
    kiln::Ref<kiln::Sprite> middle = kiln::Sprite::Create(texture.Get(), {3, 3, 2, 2}, {0.5f, 0.5f}, 1,
                                                          kiln::SpriteMeshType::Tight, {1, 0, 0, 1});
    EXPECT_EQ(middle->triangles(), quad);
    EXPECT_EQ(middle->vertices()[0], kiln::Vector2(-1, -1));
    EXPECT_EQ(middle->pivot(), kiln::Vector2(1, 1));
    EXPECT_EQ(middle->outerUV(), kiln::Vector4(3 / 8.0f, 3 / 8.0f, 5 / 8.0f, 5 / 8.0f));
    EXPECT_EQ(middle->innerUV(), kiln::Vector4(4 / 8.0f, 3 / 8.0f, 5 / 8.0f, 4 / 8.0f));

    EXPECT_THROW(kiln::Sprite::Create(nullptr, {0, 0, 1, 1}, {0, 0}), std::invalid_argument);
    EXPECT_THROW(kiln::Sprite::Create(texture.Get(), {4, 4, 8, 8}, {0, 0}), std::invalid_argument);
    EXPECT_THROW(kiln::Sprite::Create(texture.Get(), {0, 0, 8, 8}, {0, 0}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace test
