// The UI layer's drawing types for the scripts: sprites, graphics, maskable graphics, images, raw images,
// texts and masks, with the flat colour members (four numbers in and out, no colour value made) and the
// fill, sprite and overflow helpers the screens call; and static batching, which scenes ask for at load.

#include <optional>
#include <tuple>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/camera.h"
#include "kiln/render/sprite.h"
#include "kiln/render/static_batching.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/image.h"
#include "kiln/ui/mask.h"
#include "kiln/ui/text.h"

namespace hbr::bindings {
namespace {

using kiln::Color;
using kiln::Sprite;
using kiln::Vector2;
using kiln::Vector4;
using kiln::ui::Graphic;
using kiln::ui::Image;
using kiln::ui::MaskableGraphic;
using kiln::ui::RawImage;
using kiln::ui::Text;

// ---- sprites ----

kiln::Ref<Sprite> CreateSprite(kiln::Texture2D* texture, kiln::Rect rect, Vector2 pivot,
                               std::optional<float> pixelsPerUnit, std::optional<int> extrude,
                               std::optional<kiln::SpriteMeshType> meshType, std::optional<Vector4> border) {
    (void)extrude;  // Sprites are cut from their textures as they stand; nothing is extruded.
    // Omitted arguments become 100 pixels per unit, a tight mesh and a border of zeros. The unused
    // extrude must keep its place in the parameter list: the scripts' arguments are positional,
    // and removing it would shift the mesh type and border by one.
    return Sprite::Create(texture, rect, pivot, pixelsPerUnit.value_or(100),
                          meshType.value_or(kiln::SpriteMeshType::Tight), border.value_or(Vector4(0)));
}
/// The pivot in pixels, as the rect is.
Vector2 SpritePivot(Sprite& sprite) {
    return sprite.pivot();
}
std::shared_ptr<kiln::Bounds> SpriteBounds(Sprite& sprite) {
    // Copies the bounds into an object the script can hold; editing it does not touch the sprite.
    return std::make_shared<kiln::Bounds>(sprite.bounds());
}
std::vector<Vector2> SpriteVertices(Sprite& sprite) {
    return sprite.vertices();
}
std::vector<int> SpriteTriangles(Sprite& sprite) {
    // The braces pick the vector's range constructor and copy the indices out as ints. triangles()
    // is called twice, so both calls must refer to the same storage; if it returned a fresh
    // container each time, begin and end would belong to different lists.
    return {sprite.triangles().begin(), sprite.triangles().end()};
}

// ---- graphics ----

kiln::RectTransform* GraphicRect(Graphic& graphic) {
    // rectTransform() returns a reference, so a script reading this property never gets a null
    // pointer.
    return &graphic.rectTransform();
}
bool GraphicRaycast(Graphic& graphic, Vector2 screenPoint, kiln::Camera* eventCamera) {
    return graphic.Raycast(screenPoint, eventCamera);
}
void CrossFadeColor(Graphic& graphic, Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                    std::optional<bool> useRGB) {
    // Only useRGB may be left out, and it then counts as true: the colour channels fade. The
    // time-scale and alpha flags have to be given.
    graphic.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB.value_or(true));
}
// The four results come in the order SetColor takes them, so in a script one image's colour can be
// passed straight on: b:SetColor(a:UnpackColor()).
std::tuple<float, float, float, float> UnpackColor(Graphic& graphic) {
    const Color color = graphic.color();
    return {color.r, color.g, color.b, color.a};
}
void SetColor(Graphic& graphic, float r, float g, float b, float a) {
    // Channels are passed on as given, without clamping.
    graphic.SetColor({r, g, b, a});
}
void SetAlpha(Graphic& graphic, float a) {
    // Reads the current colour, replaces the alpha and writes the whole back, so red, green and
    // blue survive: (1, 0.5, 0, 1) with alpha 0.25 becomes (1, 0.5, 0, 0.25). It goes through
    // Graphic::SetColor, so it behaves like any other colour change.
    Color color = graphic.color();
    color.a = a;
    graphic.SetColor(color);
}

// ---- images ----

void SetSprite(Image& image, Sprite* sprite) {
    // Swaps the picture and leaves size and rotation alone; SetSprite2 is the form that touches
    // those as well.
    image.SetSprite(sprite);
}
/// Faces the world's forward direction again, shows the sprite, and takes its natural size.
void SetSprite2(Image& image, Sprite* sprite) {
    kiln::Transform& at = image.transform();
    // The target is one unit along z from the image's own position, so the direction is the same
    // wherever the image stands: from (5, 2, 0) it looks at (5, 2, 1). A fixed target point would
    // turn each image differently.
    at.LookAt(at.position() + kiln::Vector3(0, 0, 1));
    image.SetSprite(sprite);
    // Must follow SetSprite: the natural size is taken from the sprite in place, and the other
    // order would leave the size of the previous one.
    image.SetNativeSize();
}
void SetFillAmount(Image& image, float value) {
    // The value is handed on as it is; no range is enforced at this level.
    image.SetFillAmount(value);
}
float GetFillAmount(Image& image) {
    return image.fillAmount();
}

// ---- texts ----

float GetPreferredWidth(Text& text) {
    return text.preferredWidth();
}
int VerticalOverflow(Text& text) {
    // Scripts get the mode as a plain integer, the same form SetVerticalOverflow accepts, so a
    // saved value can be assigned back.
    return static_cast<int>(text.verticalOverflow());
}
/// 1 is Overflow, which also turns horizontal overflow to Wrap; other values leave it alone.
void SetVerticalOverflow(Text& text, int value) {
    // The integer is cast without a range check, so callers should keep to the values of
    // VerticalWrapMode.
    text.SetVerticalOverflow(static_cast<kiln::VerticalWrapMode>(value));
    // The horizontal change is not undone later: setting 1 and then 0 leaves horizontal overflow
    // at Wrap. A script that wants both directions to overflow must set horizontalOverflow after
    // verticalOverflow, or this line overwrites it.
    if (value == 1) text.SetHorizontalOverflow(kiln::HorizontalWrapMode::Wrap);
}

bool IsRaycastLocationValid(kiln::ui::Mask& mask, Vector2 screenPoint, kiln::Camera* eventCamera) {
    return mask.IsRaycastLocationValid(screenPoint, eventCamera);
}

// ---- static batching ----

int CombineObjects(std::vector<kiln::Sceno*> objects, kiln::Sceno* root) {
    // The list form hands root on as a pointer, whereas CombineRoot has to dereference its own.
    // The engine's integer result is returned unchanged.
    return kiln::StaticBatchingUtility::Combine(objects, root);
}
int CombineRoot(kiln::Sceno* root) {
    // A null root gives 0 without calling the engine, since this form of Combine takes the object
    // itself and the pointer has to be dereferenced.
    return root ? kiln::StaticBatchingUtility::Combine(*root) : 0;
}

// The names sit beneath KilnEngine.UI.Image, and BindUiGraphics calls this right after registering
// that type. The first three lists take their numbers from the engine's enumerators; the origin
// lists write theirs out.
void BindImageEnums(lua_State* L) {
    Enum(L, "KilnEngine.UI.Image.Type")
        .Value("Simple", static_cast<lua_Integer>(Image::Type::Simple))
        .Value("Sliced", static_cast<lua_Integer>(Image::Type::Sliced))
        .Value("Tiled", static_cast<lua_Integer>(Image::Type::Tiled))
        .Value("Filled", static_cast<lua_Integer>(Image::Type::Filled));
    Enum(L, "KilnEngine.UI.Image.FillMethod")
        .Value("Horizontal", static_cast<lua_Integer>(Image::FillMethod::Horizontal))
        .Value("Vertical", static_cast<lua_Integer>(Image::FillMethod::Vertical))
        .Value("Radial90", static_cast<lua_Integer>(Image::FillMethod::Radial90))
        .Value("Radial180", static_cast<lua_Integer>(Image::FillMethod::Radial180))
        .Value("Radial360", static_cast<lua_Integer>(Image::FillMethod::Radial360));
    Enum(L, "KilnEngine.UI.Image.Rotation")
        .Value("None", static_cast<lua_Integer>(Image::Rotation::None))
        .Value("Rotation90", static_cast<lua_Integer>(Image::Rotation::Rotation90))
        .Value("Rotation180", static_cast<lua_Integer>(Image::Rotation::Rotation180))
        .Value("Rotation270", static_cast<lua_Integer>(Image::Rotation::Rotation270))
        .Value("FlipHorizontal", static_cast<lua_Integer>(Image::Rotation::FlipHorizontal))
        .Value("FlipVertical", static_cast<lua_Integer>(Image::Rotation::FlipVertical));
    // Fill origins, by method.
    Enum(L, "KilnEngine.UI.Image.OriginHorizontal").Value("Left", 0).Value("Right", 1);
    // These numbers are literals, so they must be kept in step by hand with what the engine
    // expects of fillOrigin.
    Enum(L, "KilnEngine.UI.Image.OriginVertical").Value("Bottom", 0).Value("Top", 1);
    // A fill origin means something only together with the fill method. The number 1 is Right for
    // a horizontal fill, Top for a vertical one and TopLeft here, so a script that changes
    // fillMethod should set fillOrigin again as well.
    Enum(L, "KilnEngine.UI.Image.Origin90")
        .Value("BottomLeft", 0)
        .Value("TopLeft", 1)
        .Value("TopRight", 2)
        .Value("BottomRight", 3);
    Enum(L, "KilnEngine.UI.Image.Origin180")
        .Value("Bottom", 0)
        .Value("Left", 1)
        .Value("Top", 2)
        .Value("Right", 3);
    // Left and Right trade places compared with Origin180: there Left is 1 and Right is 3, here
    // Right is 1 and Left is 3. Carrying a number from one method to the other flips the side,
    // while Bottom and Top stay at 0 and 2.
    Enum(L, "KilnEngine.UI.Image.Origin360")
        .Value("Bottom", 0)
        .Value("Right", 1)
        .Value("Top", 2)
        .Value("Left", 3);
}

}  // namespace

void BindUiGraphics(lua_State* L) {
    // SpriteMeshType is registered first because Sprite.Create, just below, accepts it as an
    // optional argument.
    Enum(L, "KilnEngine.SpriteMeshType")
        .Value("FullRect", static_cast<lua_Integer>(kiln::SpriteMeshType::FullRect))
        .Value("Tight", static_cast<lua_Integer>(kiln::SpriteMeshType::Tight));
    // Scripts obtain new sprites through the static Create, and the instance members are all
    // read-only, so a different rect or pivot means creating another sprite.
    Type<Sprite>(L, "KilnEngine.Sprite")
        .Static<&CreateSprite>("Create")
        .ReadOnly<&Sprite::rect>("rect")
        .ReadOnly<&Sprite::textureRect>("textureRect")
        .ReadOnly<&Sprite::texture>("texture")
        .ReadOnly<&Sprite::border>("border")
        .ReadOnly<&Sprite::pixelsPerUnit>("pixelsPerUnit")
        .ReadOnly<&SpritePivot>("pivot")
        .ReadOnly<&Sprite::packed>("packed")
        .ReadOnly<&SpriteBounds>("bounds")
        .ReadOnly<&SpriteVertices>("vertices")
        .ReadOnly<&SpriteTriangles>("triangles")
        .Finish<kiln::Object>();

    // Graphic's parent is the behaviour type, as the scripts have it.
    Type<Graphic>(L, "KilnEngine.UI.Graphic")
        .StaticProperty<&Graphic::defaultGraphicMaterial>("defaultGraphicMaterial")
        .Property<&Graphic::color, &Graphic::SetColor>("color")
        .Property<&Graphic::alpha, &Graphic::SetAlpha>("alpha")
        .Property<&Graphic::grey, &Graphic::SetGrey>("grey")
        .Property<&Graphic::raycastTarget>("raycastTarget")
        .Property<&Graphic::material, &Graphic::SetMaterial>("material")
        .ReadOnly<&Graphic::materialForRendering>("materialForRendering")
        .ReadOnly<&Graphic::mainTexture>("mainTexture")
        .ReadOnly<&Graphic::depth>("depth")
        .ReadOnly<&GraphicRect>("rectTransform")
        .ReadOnly<&Graphic::canvas>("canvas")
        .Method<&CrossFadeColor>("CrossFadeColor")
        .Method<&Graphic::CrossFadeAlpha>("CrossFadeAlpha")
        .Method<&Graphic::SetAllDirty>("SetAllDirty")
        .Method<&Graphic::SetVerticesDirty>("SetVerticesDirty")
        .Method<&Graphic::SetMaterialDirty>("SetMaterialDirty")
        .Method<&Graphic::SetNativeSize>("SetNativeSize")
        .Method<&Graphic::GetPixelAdjustedRect>("GetPixelAdjustedRect")
        .Method<&GraphicRaycast>("Raycast")
        .Finish<kiln::Behaviour>();
    // Graphic is its parent and is registered before it. Of the types below, RawImage names this
    // one as parent; Image and Text name Graphic instead.
    Type<MaskableGraphic>(L, "KilnEngine.UI.MaskableGraphic")
        .Property<&MaskableGraphic::maskable, &MaskableGraphic::SetMaskable>("maskable")
        .Method<&MaskableGraphic::GetModifiedMaterial>("GetModifiedMaterial")
        .Method<&MaskableGraphic::RecalculateMasking>("RecalculateMasking")
        .Finish<Graphic>();

    // The image's parent is the graphic: what it has of the maskable graphic is listed here.
    Type<Image>(L, "KilnEngine.UI.Image")
        .Method<&UnpackColor>("UnpackColor")
        .Method<&SetColor>("SetColor")
        .Method<&SetAlpha>("SetAlpha")
        .Method<&SetSprite>("SetSprite")
        .Method<&SetSprite2>("SetSprite2")
        .Method<&SetFillAmount>("SetFillAmount")
        .Method<&GetFillAmount>("GetFillAmount")
        .Property<&Image::grey, &Image::SetGrey>("grey")
        .Property<&Image::sprite, &Image::SetSprite>("sprite")
        .Property<&Image::overrideSprite, &Image::SetOverrideSprite>("overrideSprite")
        .Property<&Image::type, &Image::SetType>("type")
        .Property<&Image::preserveAspect, &Image::SetPreserveAspect>("preserveAspect")
        .Property<&Image::fillCenter, &Image::SetFillCenter>("fillCenter")
        .Property<&Image::fillMethod, &Image::SetFillMethod>("fillMethod")
        .Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount")
        .Property<&Image::fillClockwise, &Image::SetFillClockwise>("fillClockwise")
        .Property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin")
        .Property<&Image::rotation, &Image::SetRotation>("rotation")
        .Property<&Image::spritePadding, &Image::SetSpritePadding>("spritePadding")
        .Property<&Image::overlayColor, &Image::SetOverlayColor>("overlayColor")
        .Property<&Image::slicedFilled, &Image::SetSlicedFilled>("slicedFilled")
        .Property<&Image::enablePolygon, &Image::SetEnablePolygon>("enablePolygon")
        .Property<&Image::maskable, &Image::SetMaskable>("maskable")
        .ReadOnly<&Image::hasBorder>("hasBorder")
        .ReadOnly<&Image::pixelsPerUnit>("pixelsPerUnit")
        .ReadOnly<&Image::preferredWidth>("preferredWidth")
        .ReadOnly<&Image::preferredHeight>("preferredHeight")
        .Finish<Graphic>();
    // Kept in a function of its own; it adds the enumerations for the type, fillMethod, rotation
    // and fillOrigin properties registered just above.
    BindImageEnums(L);

    // With MaskableGraphic as parent, maskable is inherited and not listed again. The colour
    // helpers take a Graphic, so the functions bound to Image serve here unchanged.
    Type<RawImage>(L, "KilnEngine.UI.RawImage")
        .Method<&UnpackColor>("UnpackColor")
        .Method<&SetColor>("SetColor")
        .Method<&SetAlpha>("SetAlpha")
        .Property<&RawImage::texture, &RawImage::SetTexture>("texture")
        .Property<&RawImage::uvRect, &RawImage::SetUVRect>("uvRect")
        .Finish<MaskableGraphic>();

    // Since the parent is Graphic, maskable is listed here by hand. Assigning verticalOverflow
    // runs the wrapper that may also change the horizontal mode, while horizontalOverflow goes
    // straight to the engine. GetPreferredWidth and the preferredWidth property read the same
    // value. UnpackColor is not offered on texts.
    Type<Text>(L, "KilnEngine.UI.Text")
        .Method<&SetColor>("SetColor")
        .Method<&SetAlpha>("SetAlpha")
        .Method<&GetPreferredWidth>("GetPreferredWidth")
        .Property<&VerticalOverflow, &SetVerticalOverflow>("verticalOverflow")
        .Property<&Text::text, &Text::SetText>("text")
        .Property<&Text::font, &Text::SetFont>("font")
        .Property<&Text::fontSize, &Text::SetFontSize>("fontSize")
        .Property<&Text::fontStyle, &Text::SetFontStyle>("fontStyle")
        .Property<&Text::lineSpacing, &Text::SetLineSpacing>("lineSpacing")
        .Property<&Text::supportRichText, &Text::SetSupportRichText>("supportRichText")
        .Property<&Text::alignment, &Text::SetAlignment>("alignment")
        .Property<&Text::horizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
        .Property<&Text::maskable, &Text::SetMaskable>("maskable")
        .ReadOnly<&Text::preferredWidth>("preferredWidth")
        .ReadOnly<&Text::preferredHeight>("preferredHeight")
        .Finish<Graphic>();

    using kiln::ui::Mask;
    // A mask is a behaviour that points to a graphic through its graphic property, not a graphic
    // itself, so colour and material members are reached through that property.
    Type<Mask>(L, "KilnEngine.UI.Mask")
        .Property<&Mask::showMaskGraphic, &Mask::SetShowMaskGraphic>("showMaskGraphic")
        .ReadOnly<&Mask::graphic>("graphic")
        .Method<&Mask::MaskEnabled>("MaskEnabled")
        .Method<&IsRaycastLocationValid>("IsRaycastLocationValid")
        .Finish<kiln::Behaviour>();

    // Combine has two forms told apart by their arguments: a root alone goes to CombineRoot, a
    // list of objects with a root to CombineObjects. The type has no parent and no instance
    // members.
    Type<kiln::StaticBatchingUtility>(L, "KilnEngine.StaticBatchingUtility")
        .Static<&CombineRoot, &CombineObjects>("Combine")
        .Finish();
}

}  // namespace hbr::bindings
