// The UI graphics as the scripts see them: the flat colour members, the makers' fields, the fill,
// sprite and overflow helpers, and static batching.

#include <filesystem>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "temp_folder.h"
#include "vm_fixture.h"

namespace {

using kiln::ui::Image;

// Builds a small package and a canvas for the elements to live under. The native types are
// registered before the bindings go in, and the package folder is filled before SetPackage points
// at it.
class UiBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        // The package's default font and shaders, as a shipped app has them.
        std::filesystem::create_directories(folder / "assets/fonts");
        // copy creates no missing parent folders, so assets/fonts has to exist first; that also
        // provides the assets folder for the shaders below.
        std::filesystem::copy("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                              folder.Path() / "assets" / std::string(kiln::ui::Text::defaultFontPath));
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
        auto* root = new kiln::Sceno("Canvas", true);
        root->AddComponent<kiln::ui::Canvas>();
        canvas = root;
    }
    // Makes a new child of the canvas with a T on it and returns the component, which the tests
    // pass to Global themselves.
    template <class T>
    T* Element(const char* name) {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&canvas->transform(), false);
        return object->AddComponent<T>();
    }
    hbr::test::TempFolder folder;
    kiln::Sceno* canvas = nullptr;
};

TEST_F(UiBindingsTest, FlatColourMembersTakeAndGiveFourNumbers) {
    Image* image = Element<Image>("Image");
    kiln::ui::Text* text = Element<kiln::ui::Text>("Text");
    Global("img", image);
    Global("raw", Element<kiln::ui::RawImage>("Raw"));
    Global("txt", text);
    // Image and RawImage take the same calls. SetAlpha replaces the fourth number alone: (1, 0.5,
    // 0.25, 1) becomes (1, 0.5, 0.25, 0.5). These values are exact as floats, so they print
    // without stray decimals.
    for (const char* name : {"img", "raw"}) {
        const std::string self(name);
        EXPECT_EQ(Run(self + ":SetColor(1, 0.5, 0.25, 1) " + self + ":SetAlpha(0.5) return " + self +
                      ":UnpackColor()"),
                  "1.0 0.5 0.25 0.5")
            << name;
    }
    // Text is read back through its color member, with the colour's other parts untouched by
    // SetAlpha.
    EXPECT_EQ(Run("txt:SetColor(0, 1, 0, 1) txt:SetAlpha(0.25) local c = txt.color return c.g, c.a"),
              "1.0 0.25");
    // The makers' alpha clamps through the colour; an unchanged colour is no change.
    EXPECT_EQ(Run("img:SetColor(1, 0, 0, 1) img.alpha = 1.5 local a = img.alpha img.alpha = -1 return a, "
                  "img.alpha"),
              "1.0 0.0");
    // The flag belongs to one element: greying the image leaves the text as it was.
    EXPECT_EQ(Run("img.grey = true return img.grey, txt.grey"), "true false");
    // A tint over the colour, at once, in both forms.
    Run("img:CrossFadeColor(KilnEngine.Color(0, 1, 0, 1), 0, true, true) "
        "txt:CrossFadeColor(KilnEngine.Color(1, 0, 0, 0.5), 0, true, true, false)");
    // A duration of 0 sets the tint within the call, so no frame has to run. The image takes the
    // whole colour; the text's last argument, false, leaves red, green and blue at 1 and lets just
    // the alpha of 0.5 through.
    EXPECT_EQ(image->tint(), (kiln::Color{0, 1, 0, 1}));
    EXPECT_EQ(text->tint(), (kiln::Color{1, 1, 1, 0.5f}));
}

TEST_F(UiBindingsTest, ImageFieldsFillAndSpritesFromScripts) {
    Image* image = Element<Image>("Image");
    Global("img", image);
    // Enumerations are assigned by name and read back as plain numbers: FlipVertical is 5, Filled
    // is 3 and Radial180 is 3. The C++ getters below confirm that the values reached the image
    // itself.
    EXPECT_EQ(Run("local I = KilnEngine.UI.Image "
                  "img.rotation = I.Rotation.FlipVertical img.type = I.Type.Filled img.fillMethod = "
                  "I.FillMethod.Radial180 "
                  "img.spritePadding = KilnEngine.Vector4(1, 2, 3, 4) img.overlayColor = KilnEngine.Color(0, "
                  "0, 1, 0.5) "
                  "img.slicedFilled = true img.enablePolygon = false "
                  "return img.rotation, img.type, img.fillMethod, img.spritePadding.w, img.overlayColor.b, "
                  "img.slicedFilled, img.enablePolygon"),
              "5 3 3 4.0 1.0 true false");
    EXPECT_EQ(image->rotation(), Image::Rotation::FlipVertical);
    EXPECT_EQ(image->overlayColor(), (kiln::Color{0, 0, 1, 0.5f}));
    // Undoes the script's false before the fill is tried.
    image->SetEnablePolygon(true);
    // A fill amount above the range is clamped: 7 is stored as 1, and the method and the property
    // agree on it.
    EXPECT_EQ(Run("img:SetFillAmount(0.25) local a = img:GetFillAmount() img:SetFillAmount(7) "
                  "return a, img:GetFillAmount(), img.fillAmount"),
              "0.25 1.0 1.0");

    // A sprite with its natural size; the image faces forward again.
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(64, 32);
    // The sprite covers 40 x 20 of the 64 x 32 texture, so a size taken from the texture by
    // mistake would show.
    kiln::Ref<kiln::Sprite> sprite = kiln::Sprite::Create(texture.Get(), {0, 0, 40, 20}, {0.5f, 0.5f});
    Global("spr", sprite.Get());
    // Turned about two axes beforehand, so that the reset made by SetSprite2 can be seen.
    image->transform().SetLocalRotation(kiln::math::Euler({0, 30, 10}));
    EXPECT_EQ(Run("img:SetSprite2(spr) local s = img.rectTransform:GetSizeDelta() "
                  "return img.sprite == spr, spr.rect.width, spr.pixelsPerUnit"),
              "true 40.0 100.0");
    // The rectangle takes the sprite's 40 x 20 without a separate call for the natural size.
    EXPECT_EQ(image->rectTransform().sizeDelta(), kiln::Vector2(40, 20));
    const kiln::Vector3 forward = image->transform().forward();
    // Forward alone would miss a roll about the z axis, so up is checked as well. The tolerance
    // allows for float rounding in the rotation.
    EXPECT_NEAR(forward.z, 1, 1e-5);
    EXPECT_NEAR(image->transform().up().y, 1, 1e-5);
    EXPECT_EQ(Run("img:SetSprite(nil) return img.sprite"), "nil");
}

TEST_F(UiBindingsTest, VerticalOverflowOneAlsoWrapsAndTheTextMeasuresItsWidth) {
    auto* text = Element<kiln::ui::Text>("Text");
    text->SetText("Hello");
    // Starts from overflowing sideways, so that the switch to wrapping shows.
    text->SetHorizontalOverflow(kiln::HorizontalWrapMode::Overflow);
    Global("txt", text);
    // Value 0 leaves the horizontal mode at 1.
    EXPECT_EQ(Run("txt.verticalOverflow = 0 return txt.verticalOverflow, txt.horizontalOverflow"), "0 1");
    // Value 1 also sets the horizontal mode to 0, which is wrapping; a caller that wants sideways
    // overflow has to set it afterwards.
    EXPECT_EQ(Run("txt.verticalOverflow = 1 return txt.verticalOverflow, txt.horizontalOverflow"), "1 0");
    // A lower bound rather than an exact width keeps the check independent of the font's precise
    // metrics.
    EXPECT_EQ(Run("return txt:GetPreferredWidth() > 20, txt:GetPreferredWidth() == txt.preferredWidth"),
              "true true");
}

TEST_F(UiBindingsTest, ScriptsBatchStillRenderersUnderARoot) {
    auto* root = new kiln::Sceno("combined_0");
    // The three rocks share this material and the built-in cube mesh; they hang under the root,
    // which has no renderer of its own.
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>();
    for (int i = 0; i < 3; ++i) {
        auto* object = new kiln::Sceno("Rock");
        object->transform().SetParent(&root->transform());
        object->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
            &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
        object->AddComponent<kiln::MeshRenderer>()->SetSharedMaterial(material.Get());
    }
    Global("root", root);
    // Combine takes a root alone, or a list of objects with a root. The number returned is 3 for
    // the rocks in the first form and 0 in the second.
    EXPECT_EQ(Run("return KilnEngine.StaticBatchingUtility.Combine(root), "
                  "KilnEngine.StaticBatchingUtility.Combine({root}, root)"),
              "3 0");
}

}  // namespace
