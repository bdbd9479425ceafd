#pragma once
// A world-space label: text placed in the world or layered over it by its renderer's sorting order
// (names over characters, floating numbers, speech). The label draws its own mesh through its own
// mesh renderer, outside the canvases: it wraps its text with the shared layout engine, prints the
// glyph quads (with optional shadow or outline copies) and uploads them when something changed.
//
// Units are font pixels; the label's origin is the top centre of its text block and lines run
// downward. The label is laid out in a rectangle of `width` x `height` units. When its font's atlas is
// rebuilt, every label of that font is laid out and drawn anew.
//
// Each label is processed and filled on its own, on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/text/font.h"
#include "ui/label/better_list.h"
#include "ui/label/label_font.h"
#include "ui/label/label_text.h"

namespace hbr {

class QNLabel : public kiln::ScriptComponent {
public:
    enum class Effect { None = 0, Shadow = 1, Outline = 2, Outline8 = 3 };
    enum class Overflow { ShrinkContent = 0, ResizeFreely = 1 };
    enum class Modifier { None = 0, ToUppercase = 1, ToLowercase = 2, Custom = 255 };
    enum class Crispness { Never = 0, OnDesktop = 1, Always = 2 };
    using Alignment = QNLabelText::Alignment;
    using VertexList = QNBetterList<kiln::Vector3>;
    using UvList = QNBetterList<kiln::Vector2>;
    using ColorList = QNBetterList<kiln::Color>;

    static void Describe(kiln::TypeBuilder<QNLabel>& type);
    ~QNLabel() override;

    /// The smallest size a label that resizes freely takes.
    virtual int minWidth() const { return 2; }
    virtual int minHeight() const { return 2; }

    // ---- the text and its font ----
    /// Markup included. A non-empty text switches a label that an empty one had switched off back on.
    const std::string& text() const { return content; }
    void SetText(std::string_view value);
    /// The font set directly, else the shared font object's.
    kiln::Font* trueTypeFont() const;
    /// Also forgets the shared font object.
    void SetTrueTypeFont(kiln::Font* value);
    /// The font set directly, as any object; setting anything but a font sets none.
    kiln::Object* ambigiousFont() const { return trueTypeFontRef.Raw(); }
    void SetAmbigiousFont(kiln::Object* value);
    QNFont* font() const { return fontObject.Raw(); }
    void SetFont(QNFont* value);
    /// A shared font object or a font set directly.
    bool isValid() const { return fontObject || trueTypeFontRef; }

    /// Clamped to 0..256.
    int fontSize() const { return fontSizeValue; }
    void SetFontSize(int value);
    kiln::FontStyle fontStyle() const { return fontStyleValue; }
    void SetFontStyle(kiln::FontStyle value);
    Alignment alignment() const { return alignmentValue; }
    void SetAlignment(Alignment value);
    /// Markup is interpreted; otherwise it prints as text.
    bool supportEncoding() const { return encoding; }
    void SetSupportEncoding(bool value);
    /// 0: no limit; below 0 is stored as 0.
    int maxLineCount() const { return maxLines; }
    void SetMaxLineCount(int value);
    bool multiLine() const { return maxLines != 1; }
    void SetMultiLine(bool value);
    Modifier modifier() const { return modifierValue; }
    void SetModifier(Modifier value);

    // ---- the look ----
    /// Shown at the next rebuild; setting it alone rebuilds nothing.
    kiln::Color color() const { return colorValue; }
    void SetColor(kiln::Color value) { colorValue = value; }
    Effect effectStyle() const { return effect; }
    void SetEffectStyle(Effect value);
    kiln::Color effectColor() const { return effectColorValue; }
    void SetEffectColor(kiln::Color value);
    kiln::Vector2 effectDistance() const { return effectDistanceValue; }
    void SetEffectDistance(kiln::Vector2 value);
    bool applyGradient() const { return gradient; }
    void SetApplyGradient(bool value);
    kiln::Color gradientTop() const { return gradientTopValue; }
    void SetGradientTop(kiln::Color value);
    kiln::Color gradientBottom() const { return gradientBottomValue; }
    void SetGradientBottom(kiln::Color value);
    int spacingX() const { return spacingXValue; }
    void SetSpacingX(int value);
    int spacingY() const { return spacingYValue; }
    void SetSpacingY(int value);
    bool useFloatSpacing() const { return floatSpacing; }
    void SetUseFloatSpacing(bool value);
    float floatSpacingX() const { return floatSpacingXValue; }
    void SetFloatSpacingX(float value);
    float floatSpacingY() const { return floatSpacingYValue; }
    void SetFloatSpacingY(float value);
    float effectiveSpacingX() const {
        return floatSpacing ? floatSpacingXValue : static_cast<float>(spacingXValue);
    }
    float effectiveSpacingY() const {
        return floatSpacing ? floatSpacingYValue : static_cast<float>(spacingYValue);
    }
    /// The own material, else the shared font object's, else the font's.
    kiln::Material* material() const;
    /// A new material takes the current atlas of the label's font.
    void SetMaterial(kiln::Material* value);

    // ---- the rectangle and overflow ----
    int width() const { return widthValue; }
    void SetWidth(int value);
    int height() const { return heightValue; }
    void SetHeight(int value);
    void SetDimesion(int w, int h);
    Overflow overflowMethod() const { return overflow; }
    void SetOverflowMethod(Overflow value);
    /// With ResizeFreely: the widest line before wrapping, 0 for no limit.
    int overflowWidth() const { return overflowWidthValue; }
    void SetOverflowWidth(int value);

    // ---- the renderer ----
    int sortingOrder() const;
    void SetSortingOrder(int value);
    bool isActive() const { return active; }
    void SetIsActive(bool value);

    // ---- results ----
    /// `fontSize` with a font, else the shared font object's default size, else 16.
    int defaultFontSize() const;
    /// The size the text is drawn at, shrinking included.
    int finalFontSize() const;
    /// The font is kept at whole pixel sizes when the text shrinks.
    bool keepCrisp() const;
    /// The text after the modifier.
    std::string printedText() const;
    /// The wrapped text; wraps again first when the rectangle changed or processing is due.
    const std::string& processedText();
    /// The size of the wrapped text as printed; wraps first when due.
    kiln::Vector2 printedSize();
    bool shouldBeProcessed() const { return processDue; }
    /// Setting true also marks the label changed.
    void SetShouldBeProcessed(bool value);
    kiln::Transform& cachedTransform() const { return transform(); }
    /// The link target around a character of the printed text (counted in characters), or none.
    std::optional<std::string> GetUrlAtCharacterIndex(int characterIndex) const;

    // ---- the steps of processing and rebuilding ----
    void MarkAsChanged();
    void ProcessText();
    /// Processes now when a font is set directly.
    void ProcessAndRequest();
    /// Fits the rectangle to the text (with a font set directly).
    void AssumeNaturalSize();
    /// Copies the label's settings into the shared layout engine.
    void UpdateTesselText();
    void OnFill(VertexList& vertices, UvList& uvList, ColorList& colorList);
    /// Moves the vertices from `start` on so that the label's origin is the top centre; the offset.
    kiln::Vector2 ApplyOffset(VertexList& vertices, int start) const;
    /// Copies the vertices [start, end) to the end of the lists and turns the originals into their
    /// shadow, moved by (x, y) in the effect colour.
    void ApplyShadow(VertexList& vertices, UvList& uvList, ColorList& colorList, int start, int end, float x,
                     float y) const;
    void ClearVerts();
    /// Uploads the lists into the label's mesh and empties them.
    void UpdateGeometry();
    /// Fills the lists anew and uploads them.
    void Rebuild();

    /// Every label of `font` is laid out and drawn anew: its glyph coordinates are void.
    static void OnFontChanged(kiln::Font& font);
    /// The live labels by index: those that started and are enabled.
    static const std::map<int, QNLabel*>& LabelDict();
    /// The last index given; a label takes the next one when it starts.
    static int LabelIndex();
    /// This label's index, 0 until it starts.
    int Index() const { return labelIndex; }

    // ---- stored and exposed as they are ----
    bool overflowEllipsis = false;  ///< Kept for the scripts; the layout does not use it.
    Crispness keepCrispWhenShrunk = Crispness::OnDesktop;
    float finalAlpha = 1;  ///< Applied to the text and the effect colour.
    /// Used by Modifier::Custom.
    std::function<std::string(std::string)> customModifier;
    /// Where the geometry is built; scripts may hand them to the steps above.
    std::shared_ptr<VertexList> verts = std::make_shared<VertexList>();
    std::shared_ptr<UvList> uvs = std::make_shared<UvList>();
    std::shared_ptr<ColorList> cols = std::make_shared<ColorList>();

    /// The most vertices one label draws.
    static constexpr int maxVertices = 64999;
    /// Index arrays shared between labels: a new one drops the oldest while more than this are held.
    static constexpr int maxIndexBufferCache = 2;

private:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void UpdateMaterials(kiln::MeshRenderer& renderer);
    static const std::vector<int>& GenerateCachedIndexBuffer(int vertexCount, int indexCount);
    /// Stores a layout setting; a new value marks the label and, with `process`, processes it at once
    /// when it has a font set directly.
    template <class T>
    void Change(T& field, const T& value, bool process = false) {
        if (field == value) return;
        field = value;
        MarkAsChanged();
        if (process) ProcessAndRequest();
    }

    // Stored.
    std::string content = "hello world";
    kiln::Ref<kiln::Font> trueTypeFontRef;
    kiln::Ref<QNFont> fontObject;
    std::int32_t fontSizeValue = 16;
    kiln::FontStyle fontStyleValue = kiln::FontStyle::Normal;
    Alignment alignmentValue = Alignment::Automatic;
    bool encoding = true;
    std::int32_t maxLines = 0;
    std::int32_t sortingOrderValue = 0;
    Effect effect = Effect::None;
    kiln::Color effectColorValue{0, 0, 0, 1};
    kiln::Vector2 effectDistanceValue{1, 1};
    Overflow overflow = Overflow::ShrinkContent;
    std::int32_t overflowWidthValue = 0;
    kiln::Ref<kiln::Material> materialRef;
    bool gradient = false;
    kiln::Color gradientTopValue{1, 1, 1, 1};
    kiln::Color gradientBottomValue{0.7f, 0.7f, 0.7f, 1};
    std::int32_t spacingXValue = 0, spacingYValue = 0;
    bool floatSpacing = false;
    float floatSpacingXValue = 0, floatSpacingYValue = 0;
    Modifier modifierValue = Modifier::None;
    kiln::Color colorValue{1, 1, 1, 1};
    std::int32_t widthValue = 200, heightValue = 100;
    bool active = true;

    // Working state.
    bool changed = true;     ///< A rebuild is due.
    bool processDue = true;  ///< The text must be wrapped again.
    std::string processed;
    kiln::Vector2 calculatedSize{0};
    int finalSize = 0;
    float scale = 1;  ///< From shrinking.
    int lastWidth = 0, lastHeight = 0;
    int labelIndex = 0;  ///< 0 until started.
    kiln::Ref<kiln::Mesh> mesh;
    kiln::Ref<kiln::MeshFilter> filter;
    kiln::Ref<kiln::MeshRenderer> meshRenderer;
    int indexCount = -1;  ///< Length of the index array the mesh holds; -1 for none.
    int triangles = 0;
};

/// Registers QNFont and QNLabel.
void RegisterLabelTypes();

}  // namespace hbr
