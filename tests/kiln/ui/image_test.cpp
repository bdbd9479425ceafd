// Images of every type drawn headless and read back at chosen points: fills, tiles, turns, paddings and
// sprite meshes; and the inputs that must not break them.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/scene.h"
#include "ui_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::Vector2;
using kiln::Vector4;
using kiln::ui::Image;

constexpr Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1}, black{0, 0, 0, 1};

class ImageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeCamera(blue);
        canvas = MakeCanvas();
    }
    /// The pixel at `at` from the screen's centre.
    static Color At(Vector2 at) {
        return Pixel(width / 2 + static_cast<int>(std::floor(at.x)),
                     height / 2 + static_cast<int>(std::floor(at.y)));
    }
    static Color Drawn(Vector2 at) {
        kiln::Graphics::DrawCameras();
        return At(at);
    }
    /// A texture from a function of the texel, drawn with point sampling.
    template <class Paint>
    static kiln::Ref<kiln::Texture2D> Painted(int w, int h, Paint&& paint) {
        kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) texture->SetPixel(x, y, paint(x, y));
        texture->SetFilterMode(kiln::FilterMode::Point);
        texture->Apply();
        return texture;
    }
    Canvas* canvas = nullptr;
};

TEST_F(ImageTest, FilledImagesShowTheirAmountByEachMethodOriginAndDirection) {
    kiln::Ref<kiln::Sprite> plain = SpriteOf(Framed(4, 0, white, white));
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 40}, red);
    image->SetSprite(plain.Get());
    image->SetType(Image::Type::Filled);
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount;
        std::vector<Vector2> filled, empty;
    };
    const Case cases[] = {
        {M::Horizontal, 0, true, 0.5f, {{-10, 0}}, {{10, 0}}},
        {M::Horizontal, 1, true, 0.25f, {{15, 0}}, {{5, 0}, {-15, 0}}},
        {M::Vertical, 0, true, 0.25f, {{0, -15}}, {{0, -5}}},
        {M::Vertical, 1, true, 0.5f, {{0, 10}}, {{0, -10}}},
        // Round the bottom-left corner: clockwise from its left side, anticlockwise from its bottom.
        {M::Radial90, 0, true, 0.5f, {{-15, 10}}, {{10, -15}}},
        {M::Radial90, 0, false, 0.5f, {{10, -15}}, {{-15, 10}}},
        // Round the top-right corner, clockwise from its right side down.
        {M::Radial90, 2, true, 0.5f, {{15, -10}}, {{-10, 15}}},
        // Round the middle of the bottom: clockwise from the left, anticlockwise from the right.
        {M::Radial180, 0, true, 0.5f, {{-10, 0}, {-10, 15}}, {{10, 0}, {10, 15}}},
        {M::Radial180, 0, false, 0.5f, {{10, 0}}, {{-10, 0}}},
        // Round the middle of the left side, clockwise: the top half first.
        {M::Radial180, 1, true, 0.5f, {{0, 10}}, {{0, -10}}},
        // Round the centre from the bottom: clockwise the bottom-left quarter first.
        {M::Radial360, 0, true, 0.25f, {{-10, -10}}, {{10, -10}, {-10, 10}, {10, 10}}},
        {M::Radial360, 2, false, 0.25f, {{-10, 10}}, {{10, 10}, {-10, -10}}},
        {M::Radial360, 0, true, 0.75f, {{-10, 10}, {10, 10}, {-10, -10}}, {{10, -10}}},
        {M::Radial360, 3, true, 0.6f, {{15, -5}, {0, 10}}, {{0, -10}}},
        {M::Radial360, 0, true, 1, {{10, -10}, {-19, -19}, {19, 19}}, {}},
        {M::Radial360, 0, true, 0, {}, {{0, 0}, {-10, -10}}},
    };
    for (const Case& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        kiln::Graphics::DrawCameras();
        const std::string label = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                                  std::to_string(c.origin) + (c.clockwise ? " cw " : " ccw ") +
                                  std::to_string(c.amount);
        for (const Vector2 at : c.filled) {
            SCOPED_TRACE(label + " filled at " + std::to_string(at.x) + "," + std::to_string(at.y));
            ExpectColor(At(at), red);
        }
        for (const Vector2 at : c.empty) {
            SCOPED_TRACE(label + " empty at " + std::to_string(at.x) + "," + std::to_string(at.y));
            ExpectColor(At(at), blue);
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ImageTest, AScenesImageTypeKeyMakesAFilledImageBesideTheComponentsOwnTypeKey) {
    kiln::Sceno* root = kiln::Scenes::InstantiateTemplate(
        R"({ "name": "Bars", "rect": { "sizeDelta": [40, 40] }, "children": [
        { "name": "Filled", "rect": { "sizeDelta": [40, 40] },
          "components": [ { "type": "Image", "color": [1, 0, 0, 1], "imageType": 3, "fillMethod": 0,
                            "fillAmount": 0.5 } ] },
        { "name": "Plain", "rect": { "sizeDelta": [40, 40] }, "components": [ { "type": "Image" } ] } ] })",
        "bars.template", &canvas->sceno());
    ASSERT_NE(root, nullptr);
    auto* filled = root->transform().Find("Filled")->sceno().GetComponent<Image>();
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->type(), Image::Type::Filled);
    EXPECT_EQ(root->transform().Find("Plain")->sceno().GetComponent<Image>()->type(), Image::Type::Simple);
    root->transform().Find("Plain")->sceno().SetActive(false);
    kiln::Ref<kiln::Sprite> plain = SpriteOf(Framed(4, 0, white, white));
    filled->SetSprite(plain.Get());
    ExpectColor(Drawn({-10, 0}), red);
    ExpectColor(Drawn({10, 0}), blue);
}

TEST_F(ImageTest, FillAmountsOutOfRangeAreClampedAndOnesThatAreNotNumbersIgnored) {
    kiln::Ref<kiln::Sprite> plain = SpriteOf(Framed(4, 0, white, white));
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 40}, red);
    image->SetSprite(plain.Get());
    image->SetType(Image::Type::Filled);
    image->SetFillAmount(0.5f);
    image->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image->fillAmount(), 0.5f);
    image->SetFillAmount(-1);
    EXPECT_EQ(image->fillAmount(), 0);
    ExpectColor(Drawn({-10, -10}), blue);
    image->SetFillAmount(2);
    EXPECT_EQ(image->fillAmount(), 1);
    ExpectColor(Drawn({10, -10}), red);
    image->SetFillAmount(std::numeric_limits<float>::infinity());
    EXPECT_EQ(image->fillAmount(), 1);
}

TEST_F(ImageTest, RectanglesOfNoSizeOrNoNumbersAndSpritesWithoutATextureBreakNoType) {
    kiln::Ref<kiln::Sprite> bordered = SpriteOf(Framed(6, 1, red, green), {}, {1, 1, 1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e9f;
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {0, 0}, white);
    image->SetSprite(bordered.Get());
    for (const auto type :
         {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled, Image::Type::Filled})
        for (const Vector2 size : {Vector2{0, 0}, Vector2{nan, nan}, Vector2{-10, 5}, Vector2{huge, huge}}) {
            image->SetType(type);
            image->SetPreserveAspect(true);
            image->SetFillAmount(0.3f);
            image->rectTransform().SetSizeDelta(size);
            kiln::Graphics::DrawCameras();
            // A mesh stays within a draw's reach, however large the rectangle.
            EXPECT_LE(image->Mesh().currentVertCount(), 65000) << static_cast<int>(type);
        }
    // A sprite whose texture is gone draws untextured.
    kiln::Ref<kiln::Texture2D> gone = Framed(4, 0, white, white);
    kiln::Ref<kiln::Sprite> orphan = SpriteOf(gone);
    image->SetSprite(orphan.Get());
    image->rectTransform().SetSizeDelta({10, 10});
    kiln::DestroyImmediate(gone.Raw());
    image->SetFillAmount(1);
    ExpectColor(Drawn({0, 0}), white);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ImageTest, TiledImagesRepeatTheSpriteAtItsSizeWithOrWithoutTextureRepetition) {
    // Four pixels: two red columns, then two green.
    kiln::Ref<kiln::Texture2D> stripes = Painted(4, 4, [](int x, int) { return x < 2 ? red : green; });
    kiln::Ref<kiln::Sprite> tile = SpriteOf(stripes);
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {16, 8});
    image->SetSprite(tile.Get());
    image->SetType(Image::Type::Tiled);
    // Repeating texture: one quad; clamped: a quad a tile.
    for (const auto& [wrap, vertices] :
         {std::pair{kiln::TextureWrapMode::Repeat, 4}, std::pair{kiln::TextureWrapMode::Clamp, 4 * 4 * 2}}) {
        stripes->SetWrapMode(wrap);
        image->SetVerticesDirty();
        kiln::Graphics::DrawCameras();
        EXPECT_EQ(image->Mesh().currentVertCount(), vertices);
        for (const int x : {0, 4, 8, 13}) ExpectColor(At({-8.0f + static_cast<float>(x) + 0.5f, 0}), red);
        for (const int x : {2, 6, 11, 15}) ExpectColor(At({-8.0f + static_cast<float>(x) + 0.5f, 0}), green);
    }
    // With a border the border stays at the sides and the middle repeats inside it.
    kiln::Ref<kiln::Texture2D> framed = Framed(6, 1, red, green);
    kiln::Ref<kiln::Sprite> bordered = SpriteOf(framed, {}, {1, 1, 1, 1});
    image->SetSprite(bordered.Get());
    image->rectTransform().SetSizeDelta({20, 20});
    kiln::Graphics::DrawCameras();
    ExpectColor(At({-9.5f, 0}), red);
    ExpectColor(At({9.5f, 5}), red);
    ExpectColor(At({0, -9.5f}), red);
    ExpectColor(At({-5, 3}), green);
    ExpectColor(At({8, 8}), green);
}

TEST_F(ImageTest, RotationTurnsOrMirrorsTheSpriteOfASimpleImage) {
    // Bottom left red, bottom right green, top left blue, top right white.
    kiln::Ref<kiln::Texture2D> four =
        Painted(2, 2, [](int x, int y) { return y == 0 ? (x == 0 ? red : green) : (x == 0 ? blue : white); });
    kiln::Ref<kiln::Sprite> quarters = SpriteOf(four);
    MakeCamera(black);
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {20, 20});
    image->SetSprite(quarters.Get());
    using R = Image::Rotation;
    struct Case {
        R rotation;
        Color bottomLeft, topRight;
    };
    for (const Case& c : {Case{R::None, red, white}, Case{R::Rotation90, green, blue},
                          Case{R::Rotation180, white, red}, Case{R::Rotation270, blue, green},
                          Case{R::FlipHorizontal, green, blue}, Case{R::FlipVertical, blue, green}}) {
        image->SetRotation(c.rotation);
        kiln::Graphics::DrawCameras();
        SCOPED_TRACE(static_cast<int>(c.rotation));
        ExpectColor(At({-5, -5}), c.bottomLeft);
        ExpectColor(At({5, 5}), c.topRight);
    }
}

TEST_F(ImageTest, ATurnedSlicedImageMirrorsItsBorderInsteadOfTurning) {
    // A six-pixel sprite, border 1: red left column, green right column.
    kiln::Ref<kiln::Texture2D> sides = Painted(6, 6, [](int x, int) {
        return x == 0 ? red : x == 5 ? green : white;
    });
    kiln::Ref<kiln::Sprite> sprite = SpriteOf(sides, {}, {1, 1, 1, 1});
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {30, 30});
    image->SetSprite(sprite.Get());
    image->SetType(Image::Type::Sliced);
    using R = Image::Rotation;
    for (const auto& [rotation, left] :
         {std::pair{R::None, red}, std::pair{R::Rotation90, green}, std::pair{R::Rotation180, green},
          std::pair{R::Rotation270, red}, std::pair{R::FlipHorizontal, green},
          std::pair{R::FlipVertical, red}}) {
        image->SetRotation(rotation);
        kiln::Graphics::DrawCameras();
        SCOPED_TRACE(static_cast<int>(rotation));
        ExpectColor(At({-14.5f, 0}), left);  // One unit of border at its size.
        ExpectColor(At({-10, 0}), white);
    }
}

TEST_F(ImageTest, ASlicedFillCutsTheGridAndInterpolatesTheCutCell) {
    kiln::Ref<kiln::Sprite> sprite = SpriteOf(Framed(6, 1, red, green), {}, {1, 1, 1, 1});
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 20});
    image->SetSprite(sprite.Get());
    image->SetType(Image::Type::Sliced);
    image->SetSlicedFilled(true);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillAmount(0.5f);
    kiln::Graphics::DrawCameras();
    ExpectColor(At({-19.5f, 0}), red);
    ExpectColor(At({-5, 0}), green);
    ExpectColor(At({5, 0}), blue);
    ExpectColor(At({19.5f, 0}), blue);
    // The middle column is cut at x = 0, half way across it: its texture coordinate there is half way
    // between the inner edges, 1/6 and 5/6.
    float far = 0;
    for (const auto& vertex : image->Mesh().Vertices()) far = std::max(far, vertex.uv0.x);
    EXPECT_NEAR(far, 0.5f, 1e-5);

    image->SetFillOrigin(1);
    kiln::Graphics::DrawCameras();
    ExpectColor(At({19.5f, 0}), red);
    ExpectColor(At({-5, 0}), blue);
    image->SetFillMethod(Image::FillMethod::Vertical);
    image->SetFillAmount(0.25f);
    kiln::Graphics::DrawCameras();
    ExpectColor(At({0, -7}), green);
    ExpectColor(At({0, 0}), blue);
    // A radial method, or all of it, shows the whole grid; nothing shows nothing.
    image->SetFillMethod(Image::FillMethod::Radial90);
    ExpectColor(Drawn({19.5f, 9.5f}), red);
    image->SetFillAmount(0);
    ExpectColor(Drawn({0, 0}), blue);
}

TEST_F(ImageTest, SpritePaddingShowsOnlyFromTheNextRemesh) {
    kiln::Ref<kiln::Sprite> sprite = SpriteOf(Framed(40, 0, white, white));
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 40}, red);
    image->SetSprite(sprite.Get());
    kiln::Graphics::DrawCameras();
    const auto rebuilds = canvas->Stats().meshRebuilds;
    image->SetSpritePadding({10, 0, 0, 0});  // A quarter of the sprite's 40 pixels.
    ExpectColor(Drawn({-15, 0}), red);
    EXPECT_EQ(canvas->Stats().meshRebuilds, rebuilds);
    image->SetColor(green);
    ExpectColor(Drawn({-15, 0}), blue);
    ExpectColor(Drawn({-5, 0}), green);
}

TEST_F(ImageTest, ASpriteWithAMeshOfItsOwnDrawsItsTrianglesWhilePolygonsAreOn) {
    // An octagon of opaque texels in an 8 x 8 picture, red on the left, green on the right.
    kiln::Ref<kiln::Texture2D> octagon = Painted(8, 8, [](int x, int y) {
        const int dx = x < 4 ? 3 - x : x - 4, dy = y < 4 ? 3 - y : y - 4;
        return dx + dy > 4 ? Color{0, 0, 0, 0} : x < 4 ? red : green;
    });
    kiln::Ref<kiln::Sprite> tight =
        kiln::Sprite::Create(octagon.Get(), {0, 0, 8, 8}, {0.5f, 0.5f}, 100, kiln::SpriteMeshType::Tight);
    ASSERT_NE(tight->triangles().size(), 6u);
    MakeCamera(black);
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {32, 32});
    image->SetSprite(tight.Get());
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(image->Mesh().currentIndexCount(), static_cast<int>(tight->triangles().size()));
    EXPECT_EQ(image->Mesh().currentVertCount(), static_cast<int>(tight->vertices().size()));
    ExpectColor(At({-8, 0}), red);
    ExpectColor(At({8, 0}), green);
    // Turned round, through the same positions as a quad would be.
    image->SetRotation(Image::Rotation::Rotation180);
    ExpectColor(Drawn({-8, 0}), green);
    // No grey and no overlay: the normal and second coordinate every vertex starts with.
    for (const auto& vertex : image->Mesh().Vertices()) {
        EXPECT_EQ(vertex.normal, kiln::Vector3(0, 0, -1));
        EXPECT_EQ(vertex.uv1, Vector2(0, 0));
    }

    image->SetEnablePolygon(false);
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(image->Mesh().currentIndexCount(), 6);
    EXPECT_FALSE(image->enablePolygon());
    // One switch for every image.
    Image* other = MakeImage(canvas->sceno(), {0, 0}, {4, 4});
    EXPECT_FALSE(other->enablePolygon());
    image->SetEnablePolygon(true);
}

TEST_F(ImageTest, AlphaKeepsTheColourAndClampsAndNativeSizeAndAspectFollowTheSprite) {
    Image* image = MakeImage(canvas->sceno(), {0, 0}, {40, 20}, red);
    kiln::Graphics::DrawCameras();
    image->SetAlpha(1.5f);
    EXPECT_FALSE(image->verticesDirty());  // Clamped to 1, the colour it had.
    image->SetAlpha(-1);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0}));

    kiln::Ref<kiln::Texture2D> wide = Framed(8, 0, white, white);
    kiln::Ref<kiln::Sprite> sprite = SpriteOf(wide, {0, 0, 8, 4});
    image->SetSprite(sprite.Get());
    image->SetColor(red);
    image->SetPreserveAspect(true);
    // 2:1 in a 40 x 20 rectangle fills it; in 20 x 20 it is 20 x 10, centred.
    image->rectTransform().SetSizeDelta({20, 20});
    ExpectColor(Drawn({0, 4}), red);
    ExpectColor(Drawn({0, 7}), blue);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform().sizeDelta(), Vector2(8, 4));
}

}  // namespace
}  // namespace test

namespace test {
namespace {

TEST_F(ImageTest, WithoutASpriteAnImageShowsItsOwnMaterialsTextureButNeverTheSharedOnes) {
    Image* own = MakeImage(canvas->sceno(), {-16, 0}, {32, 48});
    Image* shared = MakeImage(canvas->sceno(), {16, 0}, {32, 48});
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(*Image::defaultGraphicMaterial());
    material->SetTexture("_MainTex", Painted(1, 1, [](int, int) { return green; }).Get());
    own->SetMaterial(material.Get());
    EXPECT_EQ(Drawn({-16, 0}), green);
    // A texture put on the shared material reaches no image.
    Image::defaultGraphicMaterial()->SetTexture("_MainTex",
                                                Painted(1, 1, [](int, int) { return red; }).Get());
    shared->SetMaterialDirty();
    EXPECT_EQ(Drawn({16, 0}), white);
    EXPECT_EQ(shared->mainTexture(), nullptr);
}

}  // namespace
}  // namespace test
