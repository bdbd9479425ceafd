/*
 * Turns a label's text into a mesh, driven by two dirty flags. Setters mark the label, and its
 * next Update rebuilds it: the text is wrapped and sized if due, printed as quads, copied for
 * shadow or outline, and uploaded into the label's own mesh. Labels share one layout engine, so a
 * label writes its settings there before using it. A registry of enabled labels lets a rebuilt
 * font atlas find the labels that use the font and lay them out again.
 */
#include "ui/label/label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/render/shader.h"
#include "kiln/text/utf8.h"
#include "services/log.h"

namespace hbr {

namespace {

using kiln::Color;
using kiln::Vector2;
using kiln::Vector3;

/// What all labels share.
struct LabelState {
    std::map<int, QNLabel*> labelDict;  ///< Live labels by their index.
    int labelIndex = 0;                 ///< The last index given.
    bool subscribed = false;            ///< To the font-rebuilt event, once for all labels.
    // Set while OnFontChanged lays labels out; a rebuild raised meanwhile only marks labels.
    bool handlingRebuild = false;
    /// Index arrays by length, shared between labels (see maxIndexBufferCache).
    std::vector<std::vector<int>> indexBuffers;
};

LabelState& State() {
    return kiln::ProcessState<LabelState>::Get();
}

// NaN is caught first because clamp lets it through and converting it to int is undefined. The
// clamp keeps large values inside the range of int. Under the default rounding mode halves go to
// the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(value, -2e9f, 2e9f)));
}

// An odd size grows by one, 7 to 8, so half of a width made here is a whole number when
// ApplyOffset shifts by it.
int MadeEven(int value) {
    return (value & 1) == 1 ? value + 1 : value;
}

/// Upper or lower case for the alphabets that have one in the basic planes' first blocks: Latin,
/// Latin-1, Greek and Cyrillic. Other characters stay.
char32_t ChangeCase(char32_t ch, bool upper) {
    struct Range {
        char32_t lower, upper, count;
    };
    // The gaps are deliberate limits of the offset rule: 0xF7 and 0xD7 are the division and
    // multiplication signs, and the final sigma 0x3C2 has no capital at 0x3A2.
    static constexpr Range ranges[] = {
        {U'a', U'A', 26},  {0xE0, 0xC0, 23},   {0xF8, 0xD8, 7},    {0x3B1, 0x391, 17},
        {0x3C3, 0x3A3, 9}, {0x430, 0x410, 32}, {0x450, 0x400, 16},
    };
    for (const Range& range : ranges) {
        const char32_t from = upper ? range.lower : range.upper;
        const char32_t to = upper ? range.upper : range.lower;
        // For 'c' to upper case, ch - from is 2, which gives 'A' + 2, that is 'C'.
        if (ch >= from && ch < from + range.count) return to + (ch - from);
    }
    return ch;
}

std::string ChangeCase(std::string_view text, bool upper) {
    std::string out;
    out.reserve(text.size());
    kiln::Utf8Reader reader(text);
    while (!reader.Done()) kiln::AppendUtf8(out, ChangeCase(reader.Next(), upper));
    return out;
}

// Gives one element per code point, so that an index counts characters and not UTF-8 bytes.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    kiln::Utf8Reader reader(text);
    while (!reader.Done()) out += reader.Next();
    return out;
}

}  // namespace

// The strings name the stored fields and often differ from the members, as with content and
// "text". Values loaded this way do not pass through the setters, so code that reads them must
// cope with values a setter would have clamped.
void QNLabel::Describe(kiln::TypeBuilder<QNLabel>& type) {
    type.Field<&QNLabel::content>("text")
        .Field<&QNLabel::trueTypeFontRef>("trueTypeFont")
        .Field<&QNLabel::fontObject>("font")
        .Field<&QNLabel::fontSizeValue>("fontSize")
        .Field<&QNLabel::fontStyleValue>("fontStyle")
        .Field<&QNLabel::alignmentValue>("alignment")
        .Field<&QNLabel::encoding>("supportEncoding")
        .Field<&QNLabel::maxLines>("maxLineCount")
        .Field<&QNLabel::sortingOrderValue>("sortingOrder")
        .Field<&QNLabel::effect>("effectStyle")
        .Field<&QNLabel::effectColorValue>("effectColor")
        .Field<&QNLabel::effectDistanceValue>("effectDistance")
        .Field<&QNLabel::overflow>("overflowMethod")
        .Field<&QNLabel::overflowWidthValue>("overflowWidth")
        .Field<&QNLabel::overflowEllipsis>("overflowEllipsis")
        .Field<&QNLabel::materialRef>("material")
        .Field<&QNLabel::gradient>("applyGradient")
        .Field<&QNLabel::gradientTopValue>("gradientTop")
        .Field<&QNLabel::gradientBottomValue>("gradientBottom")
        .Field<&QNLabel::spacingXValue>("spacingX")
        .Field<&QNLabel::spacingYValue>("spacingY")
        .Field<&QNLabel::floatSpacing>("useFloatSpacing")
        .Field<&QNLabel::floatSpacingXValue>("floatSpacingX")
        .Field<&QNLabel::floatSpacingYValue>("floatSpacingY")
        .Field<&QNLabel::modifierValue>("modifier")
        .Field<&QNLabel::keepCrispWhenShrunk>("keepCrispWhenShrunk")
        .Field<&QNLabel::colorValue>("color")
        .Field<&QNLabel::finalAlpha>("finalAlpha")
        .Field<&QNLabel::widthValue>("width")
        .Field<&QNLabel::heightValue>("height")
        .Field<&QNLabel::active>("isActive");
}

// Peek can give null, in which case there is no registry to leave. The entry is erased only if it
// points to this label, so that no other label's entry is lost.
QNLabel::~QNLabel() {
    if (LabelState* state = kiln::ProcessState<LabelState>::Peek())
        if (auto found = state->labelDict.find(labelIndex);
            found != state->labelDict.end() && found->second == this)
            state->labelDict.erase(found);
}

// ---- lifecycle ----

void QNLabel::Awake() {
    // A copied label finds its original's filter, still holding the original's mesh: it makes its own.
    if (auto* copied = sceno().GetComponent<kiln::MeshFilter>(); copied && copied->sharedMesh() != mesh.Raw())
        copied->SetSharedMesh(nullptr);
}

void QNLabel::Start() {
    LabelState& state = State();
    // Indices begin at 1, which leaves 0 to mean that Start has not run; OnEnable relies on this.
    labelIndex = ++state.labelIndex;
    state.labelDict[labelIndex] = this;
}

void QNLabel::OnEnable() {
    Rebuild();
    LabelState& state = State();
    // OnDisable takes the label out of the registry, so enabling it again puts it back under the
    // same index. Before Start there is no index yet, and Start does the registering.
    if (labelIndex != 0) state.labelDict.try_emplace(labelIndex, this);
    if (!state.subscribed) {
        state.subscribed = true;
        kiln::Font::AddTextureRebuilt([](kiln::Font& font) { OnFontChanged(font); });
    }
}

void QNLabel::Update() {
    if (!changed) return;
    Rebuild();
    // Cleared after Rebuild, not before: ProcessText sets the flag again while the label is being
    // rebuilt, and the label would otherwise rebuild every frame.
    changed = false;
    // An empty label sleeps until text arrives.
    SetEnabled(!content.empty());
}

// Out of the registry, the label is no longer reached by OnFontChanged. OnEnable makes up for that
// by rebuilding.
void QNLabel::OnDisable() {
    if (LabelState* state = kiln::ProcessState<LabelState>::Peek()) state->labelDict.erase(labelIndex);
}

void QNLabel::OnDestroy() {
    if (LabelState* state = kiln::ProcessState<LabelState>::Peek()) state->labelDict.erase(labelIndex);
    // The mesh was created by UpdateGeometry for this label alone, so the label has to destroy it.
    if (mesh) kiln::Destroy(mesh);
}

// ---- properties ----

void QNLabel::SetText(std::string_view value) {
    if (value == content) return;
    content.assign(value);
    MarkAsChanged();
    // Update switches an empty label off, and a disabled label gets no Update, so new text has to
    // wake it here.
    if (!content.empty() && !enabled()) SetEnabled(true);
    if (IsActiveAndEnabled()) ProcessAndRequest();
}

// A font set directly on the label wins over the one that fontObject supplies.
kiln::Font* QNLabel::trueTypeFont() const {
    if (kiln::Font* own = trueTypeFontRef.Raw()) return own;
    return fontObject ? fontObject->dynamicFont() : nullptr;
}

void QNLabel::SetTrueTypeFont(kiln::Font* value) {
    if (trueTypeFontRef == value) return;
    trueTypeFontRef = value;
    fontObject = nullptr;
    MarkAsChanged();
    ProcessAndRequest();
}

void QNLabel::SetAmbigiousFont(kiln::Object* value) {
    // An object that is not a font becomes null in the cast, so passing one takes away the font
    // set directly.
    SetTrueTypeFont(dynamic_cast<kiln::Font*>(value));
}

void QNLabel::SetFont(QNFont* value) {
    if (fontObject == value) return;
    fontObject = value;
    MarkAsChanged();
}

void QNLabel::SetFontSize(int value) {
    Change(fontSizeValue, std::clamp(value, 0, 256), true);
}

void QNLabel::SetFontStyle(kiln::FontStyle value) {
    Change(fontStyleValue, value, true);
}

void QNLabel::SetAlignment(Alignment value) {
    Change(alignmentValue, value, true);
}

void QNLabel::SetSupportEncoding(bool value) {
    Change(encoding, value);
}

void QNLabel::SetMaxLineCount(int value) {
    Change(maxLines, std::max(value, 0));
}

void QNLabel::SetMultiLine(bool value) {
    if (value == multiLine()) return;
    SetMaxLineCount(value ? 0 : 1);
}

void QNLabel::SetModifier(Modifier value) {
    Change(modifierValue, value, true);
}

void QNLabel::SetEffectStyle(Effect value) {
    Change(effect, value);
}

void QNLabel::SetEffectColor(Color value) {
    if (effectColorValue == value) return;
    effectColorValue = value;
    // Without an effect this colour is not in the mesh, so storing it is enough.
    if (effect != Effect::None) MarkAsChanged();
}

void QNLabel::SetEffectDistance(Vector2 value) {
    Change(effectDistanceValue, value);
}

void QNLabel::SetApplyGradient(bool value) {
    Change(gradient, value);
}

void QNLabel::SetGradientTop(Color value) {
    if (gradientTopValue == value) return;
    gradientTopValue = value;
    // The gradient colours reach the mesh only while the gradient is on.
    if (gradient) MarkAsChanged();
}

void QNLabel::SetGradientBottom(Color value) {
    if (gradientBottomValue == value) return;
    gradientBottomValue = value;
    if (gradient) MarkAsChanged();
}

void QNLabel::SetSpacingX(int value) {
    Change(spacingXValue, value);
}
void QNLabel::SetSpacingY(int value) {
    Change(spacingYValue, value);
}
void QNLabel::SetUseFloatSpacing(bool value) {
    Change(floatSpacing, value);
}
void QNLabel::SetFloatSpacingX(float value) {
    Change(floatSpacingXValue, value);
}
void QNLabel::SetFloatSpacingY(float value) {
    Change(floatSpacingYValue, value);
}

// The label's own material comes first, then the font object's, then the direct font's. Once a
// font object is set its answer is final, even if it is null.
kiln::Material* QNLabel::material() const {
    if (kiln::Material* own = materialRef.Raw()) return own;
    if (fontObject) return fontObject->material();
    return trueTypeFontRef ? trueTypeFontRef->material() : nullptr;
}

void QNLabel::SetMaterial(kiln::Material* value) {
    if (materialRef == value) return;
    materialRef = value;
    if (value) {
        kiln::Material* fontMaterial = fontObject        ? fontObject->material()
                                       : trueTypeFontRef ? trueTypeFontRef->material()
                                                         : nullptr;
        // Glyph coordinates refer to the font's atlas, so the material must show that texture.
        // This changes the given material itself, and with it whatever else shares it.
        if (fontMaterial && fontMaterial != value) value->SetMainTexture(fontMaterial->mainTexture());
    }
    MarkAsChanged();
}

void QNLabel::SetWidth(int value) {
    Change(widthValue, value);
}
void QNLabel::SetHeight(int value) {
    Change(heightValue, value);
}
void QNLabel::SetDimesion(int w, int h) {
    SetWidth(w);
    SetHeight(h);
}

void QNLabel::SetOverflowMethod(Overflow value) {
    Change(overflow, value);
}
void QNLabel::SetOverflowWidth(int value) {
    Change(overflowWidthValue, value);
}

int QNLabel::sortingOrder() const {
    return meshRenderer ? meshRenderer->sortingOrder() : sortingOrderValue;
}

void QNLabel::SetSortingOrder(int value) {
    // Kept even when a renderer exists, since UpdateGeometry hands the stored value to a renderer
    // it has to create.
    sortingOrderValue = value;
    if (meshRenderer) meshRenderer->SetSortingOrder(value);
}

void QNLabel::SetIsActive(bool value) {
    active = value;
    if (meshRenderer) meshRenderer->SetEnabled(value);
}

int QNLabel::defaultFontSize() const {
    if (trueTypeFont()) return fontSizeValue;
    return fontObject ? fontObject->defaultSize : 16;
}

int QNLabel::finalFontSize() const {
    // When shrinking by scale, a finalSize of 40 and a scale of 0.75 give 30. With crisp text
    // finalSize itself shrinks and scale stays 1.
    return RoundToInt(static_cast<float>(finalSize) * scale);
}

bool QNLabel::keepCrisp() const {
    return trueTypeFont() && keepCrispWhenShrunk == Crispness::Always;
}

std::string QNLabel::printedText() const {
    if (content.empty()) return content;
    switch (modifierValue) {
        case Modifier::ToUppercase: return ChangeCase(content, true);
        case Modifier::ToLowercase: return ChangeCase(content, false);
        // A custom modifier without a function leaves the text as it is.
        case Modifier::Custom: return customModifier ? customModifier(content) : content;
        default: return content;
    }
}

const std::string& QNLabel::processedText() {
    // Compared here because the size can change without MarkAsChanged, as when ProcessText resizes
    // a ResizeFreely label; the next call then processes the text again for the new size.
    if (lastWidth != widthValue || lastHeight != heightValue) {
        lastWidth = widthValue;
        lastHeight = heightValue;
        processDue = true;
    }
    if (processDue) ProcessText();
    return processed;
}

Vector2 QNLabel::printedSize() {
    if (processDue) ProcessText();
    return calculatedSize;
}

void QNLabel::SetShouldBeProcessed(bool value) {
    if (value) {
        MarkAsChanged();
    } else {
        // Takes back only the wrapping. The changed flag stays as it was, so a rebuild already due
        // still happens.
        processDue = false;
    }
}

// The index counts the code points of the printed text, tags included. In "[url=a]Hi[/url]", 15
// characters long, index 7 is the H: the search backwards finds the opening tag at 0, the target
// lies between 5 and the bracket at 6, and the result is "a". An index among the last six
// characters gives nothing.
std::optional<std::string> QNLabel::GetUrlAtCharacterIndex(int characterIndex) const {
    const std::u32string text = Decode(printedText());
    const auto length = static_cast<int>(text.size());
    if (characterIndex < 0 || characterIndex >= length - 6) return std::nullopt;
    const std::u32string open = U"[url=";
    const auto at = static_cast<std::size_t>(characterIndex);
    std::size_t linkStart = text.compare(at, open.size(), open) == 0 ? at : std::u32string::npos;
    // The nearest opening tag that lies wholly at or before the character.
    if (linkStart == std::u32string::npos && at + 1 >= open.size())
        linkStart = text.rfind(open, at + 1 - open.size());
    if (linkStart == std::u32string::npos) return std::nullopt;
    const std::size_t targetStart = linkStart + open.size();
    const std::size_t linkEnd = text.find(U']', targetStart);
    if (linkEnd == std::u32string::npos) return std::nullopt;
    const std::size_t urlEnd = text.find(U"[/url]", linkEnd);
    // Past the start of the first closing tag the character is outside the link. Without a closing
    // tag the link runs on to the end of the text.
    if (urlEnd != std::u32string::npos && at > urlEnd) return std::nullopt;
    std::string target;
    for (std::size_t i = targetStart; i < linkEnd; ++i) kiln::AppendUtf8(target, text[i]);
    return target;
}

// ---- processing ----

void QNLabel::MarkAsChanged() {
    // processDue asks for the text to be wrapped again, changed for the mesh to be rebuilt.
    // ProcessText clears the first and Update the second.
    processDue = true;
    changed = true;
}

void QNLabel::ProcessAndRequest() {
    // A label whose font comes only from fontObject is not processed here; that waits until the
    // processed text or the printed size is asked for.
    if (trueTypeFontRef) ProcessText();
}

void QNLabel::ProcessText() {
    // Returning before the flags are touched keeps the work due until the label becomes valid.
    if (!isValid()) return;
    changed = true;
    processDue = false;

    // Sizes beyond the setter's bound can only come from stored files; they are held to it.
    finalSize = static_cast<int>(std::min<long long>(std::llabs(defaultFontSize()), 256));
    scale = 1;
    if (widthValue <= 0 || heightValue < 0) {
        processed.clear();
        return;
    }
    // This sets the region to the label's own size, so the wider region for ResizeFreely must be
    // written after it.
    UpdateTesselText();
    QNLabelText& engine = QNLabelText::Shared();
    if (overflow == Overflow::ResizeFreely) {
        engine.regionWidth = overflowWidthValue > 0 ? overflowWidthValue : 1000000;
        engine.regionHeight = 1000000;
    }
    // A size of 0 shows nothing. (The label's transform is left alone: a world label keeps its scale.)
    if (finalSize <= 0) {
        processed.clear();
        return;
    }

    const std::string text = printedText();
    const bool crisp = keepCrisp();
    bool fits = false;
    const int largest = finalSize;
    // Tries sizes downwards in steps of 2, from 20 through 18 to 2, until the text fits. Other
    // overflow methods than ShrinkContent stop after the first try, whether it fits or not.
    for (int size = largest; size > 0; size -= 2) {
        if (crisp) {
            // Crisp text asks for glyphs at the smaller size itself. Otherwise the glyph size
            // stays and only the scale drops: a try of 30 against a finalSize of 40 gives 0.75.
            finalSize = size;
            engine.fontSize = size;
        } else {
            scale = static_cast<float>(size) / static_cast<float>(finalSize);
            engine.fontScale = scale;
        }
        engine.Update(false);
        fits = engine.WrapText(text, processed, true);
        if (fits || overflow != Overflow::ShrinkContent) break;
    }
    // Nothing fits: the text stays wrapped at the smallest size, and the size printed stays as it was.
    if (!fits) return;

    calculatedSize = engine.CalculatePrintedSize(processed);
    if (overflow == Overflow::ResizeFreely) {
        // A printed width of 101.3 rounds to 101 and becomes 102, unless the minimum is larger.
        // The fields are written directly, so no new processing is marked from inside this one.
        widthValue = MadeEven(std::max(minWidth(), RoundToInt(calculatedSize.x)));
        heightValue = MadeEven(std::max(minHeight(), RoundToInt(calculatedSize.y)));
    }
}

// Measures the text in a rectangle of 100000 by 100000, takes the measured size, rounded and made
// even, as the label's own, and marks the label so that it is wrapped again for that size.
void QNLabel::AssumeNaturalSize() {
    if (!trueTypeFontRef) return;
    widthValue = 100000;
    heightValue = 100000;
    ProcessText();
    widthValue = MadeEven(RoundToInt(calculatedSize.x));
    heightValue = MadeEven(RoundToInt(calculatedSize.y));
    MarkAsChanged();
}

// The engine still holds the settings of whichever label used it last, so a setting left out here
// would leak from one label into another. finalSize and scale are results of ProcessText, which
// makes printing use the size that the wrapping settled on.
void QNLabel::UpdateTesselText() {
    QNLabelText& engine = QNLabelText::Shared();
    engine.fontSize = finalSize;
    engine.fontStyle = fontStyleValue;
    engine.rectWidth = widthValue;
    engine.rectHeight = heightValue;
    engine.regionWidth = widthValue;
    engine.regionHeight = heightValue;
    engine.gradient = gradient;
    engine.gradientTop = gradientTopValue;
    engine.gradientBottom = gradientBottomValue;
    engine.encoding = encoding;
    engine.premultiply = false;
    engine.maxLines = maxLines;
    engine.spacingX = effectiveSpacingX();
    engine.spacingY = effectiveSpacingY();
    engine.fontScale = scale;
    engine.dynamicFont = trueTypeFont();
    engine.pixelDensity = 1;
    engine.alignment = alignmentValue == Alignment::Automatic ? Alignment::Center : alignmentValue;
    // Comes last, once the settings above are in place.
    engine.Update();
}

// ---- filling ----

void QNLabel::OnFill(VertexList& vertices, UvList& uvList, ColorList& colorList) {
    if (!isValid()) return;
    // The lists may already hold vertices; the offset and the effects apply only from here on.
    const int start = vertices.size();
    // Must come before UpdateTesselText: it may run ProcessText, which changes finalSize and scale
    // and leaves its own region in the engine.
    const std::string text = processedText();
    Color tint = colorValue;
    // finalAlpha replaces the alpha of the label's colour; the two are not multiplied.
    tint.a = finalAlpha;
    UpdateTesselText();
    QNLabelText& engine = QNLabelText::Shared();
    engine.tint = tint;
    engine.Print(text, vertices, uvList, colorList);
    // The shared engine lets go of the font, so it keeps no pointer to it between labels.
    engine.dynamicFont = nullptr;
    ApplyOffset(vertices, start);
    if (effect == Effect::None) return;

    const float dx = effectDistanceValue.x, dy = effectDistanceValue.y;
    int from = start, to = vertices.size();
    ApplyShadow(vertices, uvList, colorList, from, to, dx, -dy);
    if (effect != Effect::Outline && effect != Effect::Outline8) return;
    // Each copy is made from the copy before; the last one, made of the glyphs, draws on top.
    const Vector2 outline[] = {{-dx, dy}, {dx, dy}, {-dx, -dy}, {-dx, 0}, {dx, 0}, {0, dy}, {0, -dy}};
    // With the shadow pass above, this makes four coloured copies for Outline and eight for
    // Outline8. A single glyph of 4 vertices ends up as 20 or 36.
    const int copies = effect == Effect::Outline8 ? 7 : 3;
    for (int i = 0; i < copies; ++i) {
        from = to;
        to = vertices.size();
        ApplyShadow(vertices, uvList, colorList, from, to, outline[i].x, outline[i].y);
    }
}

// Moves the vertices from start on left by half the width and returns the shift. A width of 100
// gives -50; y stays as it is.
Vector2 QNLabel::ApplyOffset(VertexList& vertices, int start) const {
    const auto fx = static_cast<float>(RoundToInt(-static_cast<float>(widthValue) * 0.5f));
    const float fy = 0;
    for (int i = std::max(start, 0); i < vertices.size(); ++i) {
        vertices[i].x += fx;
        vertices[i].y += fy;
    }
    return {fx, fy};
}

void QNLabel::ApplyShadow(VertexList& vertices, UvList& uvList, ColorList& colorList, int start, int end,
                          float x, float y) const {
    // Checked before anything is written. The lists' own index check covers the whole backing
    // array, so a range beyond the size could otherwise touch spare items without an error.
    if (start < 0 || end > vertices.size() || end > uvList.size() || end > colorList.size())
        throw std::out_of_range("the shadow's range " + std::to_string(start) + ".." + std::to_string(end) +
                                " lies outside the lists");
    Color shadow = effectColorValue;
    shadow.a *= finalAlpha;
    // Appends an unmoved copy of each vertex, then shifts and recolours the one in place. The
    // copies stand later in the lists and so draw over the shadow. The end is fixed beforehand, so
    // the loop does not run into its own copies.
    for (int i = start; i < end; ++i) {
        vertices.Add(vertices[i]);
        uvList.Add(uvList[i]);
        colorList.Add(colorList[i]);
        vertices[i].x += x;
        vertices[i].y += y;
        const float own = colorList[i].a;
        Color moved = shadow;
        // Follows glyphs that are partly transparent: an own alpha of 0.5 and a shadow alpha of
        // 0.8 give 0.4.
        if (own != 1) moved.a = own * shadow.a;
        colorList[i] = moved;
    }
}

void QNLabel::ClearVerts() {
    verts->Clear();
    uvs->Clear();
    cols->Clear();
}

// ---- uploading ----

const std::vector<int>& QNLabel::GenerateCachedIndexBuffer(int vertexCount, int indexCount) {
    // The length alone serves as the key, because the content depends on nothing else: each quad
    // adds the same pattern, 0 1 2 2 3 0 and then 4 5 6 6 7 4. The returned reference points into
    // the shared cache and holds only until a later call changes it, so it must be used at once.
    std::vector<std::vector<int>>& cache = State().indexBuffers;
    for (const std::vector<int>& indices : cache)
        if (static_cast<int>(indices.size()) == indexCount) return indices;
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(indexCount));
    for (int v = 0; v + 3 < vertexCount; v += 4)
        for (const int corner : {0, 1, 2, 2, 3, 0}) indices.push_back(v + corner);
    // The array added first goes first, however often it was used. As the test comes before the
    // addition, the cache holds at most one more than maxIndexBufferCache.
    if (cache.size() > static_cast<std::size_t>(maxIndexBufferCache)) cache.erase(cache.begin());
    cache.push_back(std::move(indices));
    return cache.back();
}

void QNLabel::UpdateGeometry() {
    const int count = verts->size();
    // The upload needs whole quads and three lists of equal length; anything else empties the
    // mesh. Setting indexCount to -1 makes the next valid upload write its triangles again.
    if (count == 0 || count % 4 != 0 || count != uvs->size() || count != cols->size()) {
        if (mesh) mesh->Clear();
        indexCount = -1;
        ClearVerts();
        return;
    }
    // The engine draws in gamma space: colours go to the mesh as they are.
    kiln::Sceno& owner = sceno();
    if (!filter) {
        filter = owner.GetComponent<kiln::MeshFilter>();
        if (!filter) filter = owner.AddComponent<kiln::MeshFilter>();
    }
    if (count > maxVertices) {
        if (mesh) mesh->Clear();
        indexCount = -1;
        triangles = 0;
        Log::KilnError("Too many vertices on one panel: " + std::to_string(count));
        ClearVerts();
        return;
    }

    // Each quad of 4 vertices takes 6 indices, so 8 vertices give 12 indices and 4 triangles.
    const int indices = count / 2 * 3;
    bool indicesDue = indexCount != indices;
    if (!mesh) {
        kiln::Material* shown = material();
        mesh = kiln::New<kiln::Mesh>();
        mesh->SetName(shown ? "[Tessel] " + shown->Name() : "[Tessel] Mesh");
        indicesDue = true;
    }
    triangles = count / 2;
    // With another vertex count the old triangles could point past the new vertices, so they are
    // dropped and written again.
    if (mesh->vertexCount() != count) {
        mesh->Clear();
        indicesDue = true;
    }
    // Only the counted items are copied; the backing arrays may be longer and hold old vertices.
    mesh->SetVertices({verts->begin(), verts->end()});
    mesh->SetUV({uvs->begin(), uvs->end()});
    mesh->SetColors({cols->begin(), cols->end()});
    // Text that changes but keeps its number of quads reuses the triangles already in the mesh.
    if (indicesDue) {
        mesh->SetTriangles(GenerateCachedIndexBuffer(count, indices));
        indexCount = indices;
    }
    mesh->RecalculateBounds();
    filter->SetSharedMesh(mesh.Get());

    if (!meshRenderer) {
        // A renderer already on the object keeps its settings; only one created here gets the
        // shadow, sorting and visibility values.
        meshRenderer = owner.GetComponent<kiln::MeshRenderer>();
        if (!meshRenderer) {
            meshRenderer = owner.AddComponent<kiln::MeshRenderer>();
            meshRenderer->receiveShadows = false;
            meshRenderer->shadowCastingMode = kiln::ShadowCastingMode::Off;
            meshRenderer->SetSortingOrder(sortingOrderValue);
            meshRenderer->SetEnabled(active);
        }
    }
    UpdateMaterials(*meshRenderer);
    ClearVerts();
}

void QNLabel::UpdateMaterials(kiln::MeshRenderer& renderer) {
    kiln::Material* shown = material();
    const auto& current = renderer.sharedMaterials();
    // The material list is replaced only when it differs from the single material wanted.
    if (current.size() == 1 && current.front() == shown) return;
    renderer.SetSharedMaterials({kiln::Ref<kiln::Material>(shown)});
}

void QNLabel::Rebuild() {
    // OnFill appends to the lists, so leftovers would be drawn a second time.
    ClearVerts();
    if (materialRef && trueTypeFontRef)
        if (kiln::Material* fontMaterial = trueTypeFontRef->material();
            fontMaterial && fontMaterial != materialRef)
            materialRef->SetMainTexture(fontMaterial->mainTexture());
    OnFill(*verts, *uvs, *cols);
    UpdateGeometry();
}

// ---- the font's atlas ----

void QNLabel::OnFontChanged(kiln::Font& font) {
    LabelState& state = State();
    // Collected first, since laying labels out may change the registry during the walk. The
    // references are tested again before use, because a label may have gone by then.
    std::vector<kiln::Ref<QNLabel>> labels;
    for (const auto& [index, label] : state.labelDict)
        if (label->trueTypeFont() == &font) labels.emplace_back(label);
    // A rebuild raised by a request made while laying labels out (or while answering an earlier
    // rebuild) marks the labels only: laying them out now would overwrite the shared engine's settings
    // in the middle of that work. They are laid out again at their next rebuild.
    if (state.handlingRebuild || QNLabelText::Shared().Requesting()) {
        for (const kiln::Ref<QNLabel>& label : labels)
            if (label) label->MarkAsChanged();
        return;
    }
    // The destructor resets the flag even if laying out a label throws; a flag left set would
    // reduce later rebuilds to marking.
    struct Handling {
        bool& flag;
        explicit Handling(bool& flag) : flag(flag) { flag = true; }
        ~Handling() { flag = false; }
    } handling(state.handlingRebuild);
    for (const kiln::Ref<QNLabel>& label : labels) {
        if (!label) continue;
        if (label->materialRef)
            if (kiln::Material* fontMaterial = font.material();
                fontMaterial && fontMaterial != label->materialRef)
                label->materialRef->SetMainTexture(fontMaterial->mainTexture());
        if (label->finalSize > 0)
            font.RequestCharactersInTexture(label->printedText(), label->finalSize, label->fontStyleValue);
        // Glyphs may have moved in the rebuilt atlas, so the mesh needs new texture coordinates
        // even though the text is the same; the label's next Update uploads them.
        label->MarkAsChanged();
        label->ProcessAndRequest();
    }
}

// The pointers are not owned. They stay usable because a label takes itself out when it is
// disabled or destroyed.
const std::map<int, QNLabel*>& QNLabel::LabelDict() {
    return State().labelDict;
}

int QNLabel::LabelIndex() {
    return State().labelIndex;
}

void RegisterLabelTypes() {
    kiln::Types::Register<QNFont, kiln::ScriptComponent>("QNFont");
    kiln::Types::Register<QNLabel, kiln::ScriptComponent>("QNLabel");
}

}  // namespace hbr
