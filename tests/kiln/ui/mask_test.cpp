// Stencil masks drawn headless and read back: what they clip, nested and in sequence, the rays they turn
// away, and the link between a mask and the graphic on its object.

#include "kiln/ui/mask.h"

#include <vector>

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::Vector2;
using kiln::ui::Image;
using kiln::ui::Mask;
using kiln::ui::StencilMaterial;

constexpr Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};

class MaskTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeCamera(blue);
        canvas = MakeCanvas();
    }
    static Color Drawn(Vector2 at) {
        kiln::Graphics::DrawCameras();
        return At(at);
    }
    static Color At(Vector2 at) {
        return Pixel(width / 2 + static_cast<int>(at.x), height / 2 + static_cast<int>(at.y));
    }
    /// An image that masks what is below it.
    Mask* MakeMask(kiln::Sceno& parent, Vector2 position, Vector2 size, Color color = green) {
        Image* shape = MakeImage(parent, position, size, color);
        return shape->sceno().AddComponent<Mask>();
    }
    Canvas* canvas = nullptr;
};

TEST_F(MaskTest, AMaskShowsWhatIsBelowItOnlyInsideItsGraphic) {
    Mask* mask = MakeMask(canvas->sceno(), {0, 0}, {20, 20});
    Image* child = MakeImage(mask->sceno(), {0, 0}, {40, 40}, red);
    Image* after = MakeImage(canvas->sceno(), {-25, 0}, {10, 10}, white);  // Drawn after the mask: free.
    ExpectColor(Drawn({0, 0}), red);
    ExpectColor(At({9, 9}), red);
    ExpectColor(At({15, 0}), blue);  // Inside the child, outside the mask.
    ExpectColor(At({0, -15}), blue);
    ExpectColor(At({-25, 0}), white);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The mask's own graphic shows, or only clips.
    child->rectTransform().SetSizeDelta({10, 10});
    ExpectColor(Drawn({8, 0}), green);
    mask->SetShowMaskGraphic(false);
    ExpectColor(Drawn({8, 0}), blue);
    ExpectColor(At({0, 0}), red);

    // Switched off, the mask clips nothing; on again, it does.
    child->rectTransform().SetSizeDelta({40, 40});
    mask->SetEnabled(false);
    ExpectColor(Drawn({15, 0}), red);
    mask->SetEnabled(true);
    ExpectColor(Drawn({15, 0}), blue);
    (void)after;
}

TEST_F(MaskTest, NestedMasksShowOnlyWhereAllOfThemDrew) {
    // Outer from -15 to 15, inner from 0 to 20: the child shows from 0 to 15.
    Mask* outer = MakeMask(canvas->sceno(), {0, 0}, {30, 30});
    Mask* inner = MakeMask(outer->sceno(), {10, 0}, {20, 20});
    outer->SetShowMaskGraphic(false);
    inner->SetShowMaskGraphic(false);
    MakeImage(inner->sceno(), {-10, 0}, {44, 44}, red);
    // A sibling of the inner mask, after it, is clipped by the outer one only.
    MakeImage(outer->sceno(), {0, -12}, {44, 4}, white);
    ExpectColor(Drawn({12, 0}), red);
    ExpectColor(At({2, 5}), red);
    ExpectColor(At({-5, 0}), blue);  // Outside the inner one.
    ExpectColor(At({18, 0}), blue);  // Inside the inner one, outside the outer one.
    ExpectColor(At({-12, -12}), white);
    ExpectColor(At({20, -12}), blue);

    // The inner mask's graphic draws with the mask's own stencil material, made from the base
    // material: not with the stencil test of a maskable graphic below the outer mask.
    Image* shape = static_cast<Image*>(inner->graphic());
    EXPECT_EQ(shape->mask(), inner);
    kiln::Material* drawn = shape->materialForRendering();
    EXPECT_EQ(drawn->GetFloat("_Stencil"), 1);
    EXPECT_EQ(drawn->GetFloat("_StencilOp"), static_cast<float>(kiln::StencilOp::IncrementSaturate));

    // Moving the inner mask moves the window.
    inner->rectTransform().SetAnchoredPosition({-10, 0});
    ExpectColor(Drawn({-12, 0}), red);
    ExpectColor(At({12, 0}), blue);
}

TEST_F(MaskTest, AMaskTakesTheShapeOfItsSprite) {
    // A round sprite: its corners are clear.
    kiln::Ref<kiln::Texture2D> disc = kiln::New<kiln::Texture2D>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
            disc->SetPixel(x, y, dx * dx + dy * dy < 64 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 0});
        }
    disc->SetFilterMode(kiln::FilterMode::Point);
    disc->Apply();
    kiln::Ref<kiln::Sprite> round = SpriteOf(disc);
    Mask* mask = MakeMask(canvas->sceno(), {0, 0}, {32, 32});
    static_cast<Image*>(mask->graphic())->SetSprite(round.Get());
    mask->SetShowMaskGraphic(false);
    MakeImage(mask->sceno(), {0, 0}, {32, 32}, red);
    ExpectColor(Drawn({0, 0}), red);
    ExpectColor(At({12, 0}), red);
    ExpectColor(At({14, 14}), blue);  // In the mask's rectangle, outside its disc.
}

TEST_F(MaskTest, RaysOutsideAMaskReachNothingBelowIt) {
    Mask* mask = MakeMask(canvas->sceno(), {0, 0}, {20, 20});
    Image* child = MakeImage(mask->sceno(), {0, 0}, {40, 40}, red);
    auto* raycaster = canvas->sceno().GetComponent<kiln::ui::GraphicRaycaster>();
    const auto topmost = [&](Vector2 at) -> kiln::Sceno* {
        std::vector<kiln::ui::RaycastResult> hits;
        raycaster->Raycast(Vector2(width / 2, height / 2) + at, hits);
        return hits.empty() ? nullptr : hits.front().sceno.Raw();
    };
    EXPECT_EQ(topmost({5, 5}), &child->sceno());
    EXPECT_EQ(topmost({15, 0}), nullptr);
    mask->SetEnabled(false);
    EXPECT_EQ(topmost({15, 0}), &child->sceno());
}

TEST_F(MaskTest, TheLinkBetweenMaskAndGraphicLastsFromWakingToDestruction) {
    // The graphic first, the mask second; and the other way round.
    Image* first = MakeImage(canvas->sceno(), {0, 0}, {10, 10});
    Mask* late = first->sceno().AddComponent<Mask>();
    EXPECT_EQ(first->mask(), late);
    auto* object = new kiln::Sceno("Masked", true);
    object->transform().SetParent(&canvas->sceno().transform(), false);
    Mask* early = object->AddComponent<Mask>();
    Image* second = object->AddComponent<Image>();
    EXPECT_EQ(second->mask(), early);

    MakeImage(late->sceno(), {0, 0}, {10, 10}, red);
    MakeImage(early->sceno(), {0, 0}, {10, 10}, red);
    kiln::Graphics::DrawCameras();
    EXPECT_GT(StencilMaterial::Count(), 0);
    kiln::DestroyImmediate(late);
    EXPECT_EQ(first->mask(), nullptr);
    kiln::DestroyImmediate(&canvas->sceno());
    // Every stencil material made is given back with its users.
    EXPECT_EQ(StencilMaterial::Count(), 0);
}

TEST_F(MaskTest, MaskedGraphicsStillBatch) {
    Mask* mask = MakeMask(canvas->sceno(), {0, 0}, {20, 20});
    for (int i = 0; i < 50; ++i) MakeImage(mask->sceno(), {static_cast<float>(i % 10) - 5, 0}, {2, 2}, red);
    kiln::Graphics::DrawCameras();
    // The mask, the fifty below it, and the mask taken out again.
    EXPECT_EQ(canvas->drawCallCount(), 3);
}

}  // namespace
}  // namespace test
