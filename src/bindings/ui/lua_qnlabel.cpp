// QNLabel for the scripts: its settings as properties, the steps of processing and rebuilding, and the
// hand-written GetPrintSizeUnpack. The label's three geometry lists cross as handles that scripts only
// pass back to the steps that fill them.

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "ui/label/label.h"

namespace hbr::bindings {
namespace {

using kiln::Vector2;
using VertexList = QNLabel::VertexList;
using UvList = QNLabel::UvList;
using ColorList = QNLabel::ColorList;

// Turns a handle from a script into a reference for the label's geometry steps. The reference only
// borrows: it stays valid because the calling wrapper holds its own shared_ptr, taken by value,
// until the step returns.
template <class List>
List& Required(const std::shared_ptr<List>& list) {
    // Must come before the dereference, since dereferencing an empty shared_ptr is undefined
    // behaviour. The throw also keeps the label's step from starting.
    if (!list) throw BindingError("a geometry list is required");
    return *list;
}

// Gives the form without arguments an address of its own, so that it can be listed next to
// ProcessWithFlags under the one script name ProcessText.
void ProcessNow(QNLabel& label) {
    label.ProcessText();
}
/// The form with two flags, which scripts written for the full form call; the processing is the same.
void ProcessWithFlags(QNLabel& label, bool /*legacyMode*/, bool /*full*/) {
    // Both flags are dropped: ProcessText(true, false) and ProcessText(false, true) end in the
    // same call as ProcessText().
    label.ProcessText();
}

void OnFill(QNLabel& label, std::shared_ptr<VertexList> verts, std::shared_ptr<UvList> uvs,
            std::shared_ptr<ColorList> cols) {
    // The three checks may run in any order, but all of them finish before the label's OnFill is
    // entered, so one missing list means that none of the three is touched.
    label.OnFill(Required(verts), Required(uvs), Required(cols));
}
Vector2 ApplyOffset(QNLabel& label, std::shared_ptr<VertexList> verts, int start) {
    // Only the list is checked here; start goes on as the script gave it, with no range check and
    // no shift from Lua's counting from one.
    return label.ApplyOffset(Required(verts), start);
}
void ApplyShadow(QNLabel& label, std::shared_ptr<VertexList> verts, std::shared_ptr<UvList> uvs,
                 std::shared_ptr<ColorList> cols, int start, int end, float x, float y) {
    // start and end select the stretch of the lists to work on and pass through unchanged, as do x
    // and y. A caller should take them from the same lists it hands over.
    label.ApplyShadow(Required(verts), Required(uvs), Required(cols), start, end, x, y);
}

// Returns the size as two separate numbers, so a script needs no Vector2: a printed size of (120,
// 36) comes back as 120 and 36. The printedSize property gives the same measure as one vector.
std::tuple<float, float> GetPrintSizeUnpack(QNLabel& label) {
    // Asked for once and kept, so both numbers belong to the same measurement.
    const Vector2 size = label.printedSize();
    return {size.x, size.y};
}

// Lists given by the scripts replace the label's own; none gives it a fresh one.
std::shared_ptr<VertexList> Verts(QNLabel& label) {
    // Hands out shared ownership, not a copy: a script that keeps this handle sees what the label
    // later writes into the list, until another list is set.
    return label.verts;
}
void SetVerts(QNLabel& label, std::shared_ptr<VertexList> list) {
    // Only the pointer is replaced. Handles to the former list keep that list alive and unchanged,
    // and a list given here is shared with the script, so giving one handle to two labels makes
    // them write into the same vertices. Through this setter verts never becomes null.
    label.verts = list ? std::move(list) : std::make_shared<VertexList>();
}
std::shared_ptr<UvList> Uvs(QNLabel& label) {
    return label.uvs;
}
void SetUvs(QNLabel& label, std::shared_ptr<UvList> list) {
    // Same rule as for the vertices: null becomes a new empty list. The three lists are replaced
    // one by one, and nothing here compares their lengths.
    label.uvs = list ? std::move(list) : std::make_shared<UvList>();
}
std::shared_ptr<ColorList> Cols(QNLabel& label) {
    return label.cols;
}
void SetCols(QNLabel& label, std::shared_ptr<ColorList> list) {
    // Clearing the colours leaves the vertices and texture coordinates as they are; a script that
    // wants a full reset has to set all three.
    label.cols = list ? std::move(list) : std::make_shared<ColorList>();
}

void SetCustomModifier(QNLabel& label, std::function<std::string(std::string)> modifier) {
    // Replaces the previous function; an empty one leaves the label without a custom modifier. No
    // processing is started here.
    label.customModifier = std::move(modifier);
}

// Returns a reference, so unlike the list getters this one has no null result to handle.
kiln::Transform& CachedTransform(QNLabel& label) {
    return label.cachedTransform();
}
const std::string& ProcessedText(QNLabel& label) {
    return label.processedText();
}
Vector2 PrintedSize(QNLabel& label) {
    return label.printedSize();
}

}  // namespace

void Lua_QNLabel::reg(lua_State* L) {
    // The list types are registered without members or a base, ahead of the label whose properties
    // and methods exchange them.
    Type<VertexList>(L, "QNBetterList.Vector3").Finish();
    Type<UvList>(L, "QNBetterList.Vector2").Finish();
    Type<ColorList>(L, "QNBetterList.Color").Finish();

    // The form of each entry tells what a write does. A single member address, as for finalAlpha,
    // stores straight into the field; a getter and setter pair, as for width, runs the setter;
    // nullptr as getter, as for customModifier, makes the property write-only. Swapping one form
    // for another changes behaviour without changing the script's code. The strings, SetDimesion
    // and ambigiousFont included, are the names scripts use and have to keep their spelling.
    Type<QNLabel>(L, "QNLabel")
        .Method<&QNLabel::SetDimesion>("SetDimesion")
        .Method<&QNLabel::MarkAsChanged>("MarkAsChanged")
        .Method<&ProcessNow, &ProcessWithFlags>("ProcessText")
        .Method<&QNLabel::AssumeNaturalSize>("AssumeNaturalSize")
        .Method<&QNLabel::GetUrlAtCharacterIndex>("GetUrlAtCharacterIndex")
        .Method<&OnFill>("OnFill")
        .Method<&ApplyOffset>("ApplyOffset")
        .Method<&ApplyShadow>("ApplyShadow")
        .Method<&QNLabel::UpdateTesselText>("UpdateTesselText")
        .Method<&QNLabel::ClearVerts>("ClearVerts")
        .Method<&QNLabel::UpdateGeometry>("UpdateGeometry")
        .Method<&GetPrintSizeUnpack>("GetPrintSizeUnpack")
        .Property<&QNLabel::keepCrispWhenShrunk>("keepCrispWhenShrunk")
        .Property<&QNLabel::finalAlpha>("finalAlpha")
        .Property<&Verts, &SetVerts>("verts")
        .Property<&Uvs, &SetUvs>("uvs")
        .Property<&Cols, &SetCols>("cols")
        .Property<nullptr, &SetCustomModifier>("customModifier")
        .Property<&QNLabel::sortingOrder, &QNLabel::SetSortingOrder>("sortingOrder")
        .Property<&QNLabel::isActive, &QNLabel::SetIsActive>("isActive")
        .ReadOnly<&CachedTransform>("cachedTransform")
        .Property<&QNLabel::width, &QNLabel::SetWidth>("width")
        .Property<&QNLabel::height, &QNLabel::SetHeight>("height")
        .ReadOnly<&QNLabel::finalFontSize>("finalFontSize")
        .Property<&QNLabel::material, &QNLabel::SetMaterial>("material")
        .ReadOnly<&QNLabel::minWidth>("minWidth")
        .ReadOnly<&QNLabel::minHeight>("minHeight")
        .Property<&QNLabel::trueTypeFont, &QNLabel::SetTrueTypeFont>("trueTypeFont")
        .Property<&QNLabel::ambigiousFont, &QNLabel::SetAmbigiousFont>("ambigiousFont")
        .Property<&QNLabel::text, &QNLabel::SetText>("text")
        .ReadOnly<&QNLabel::defaultFontSize>("defaultFontSize")
        .Property<&QNLabel::fontSize, &QNLabel::SetFontSize>("fontSize")
        .Property<&QNLabel::fontStyle, &QNLabel::SetFontStyle>("fontStyle")
        .Property<&QNLabel::alignment, &QNLabel::SetAlignment>("alignment")
        .Property<&QNLabel::applyGradient, &QNLabel::SetApplyGradient>("applyGradient")
        .Property<&QNLabel::gradientTop, &QNLabel::SetGradientTop>("gradientTop")
        .Property<&QNLabel::gradientBottom, &QNLabel::SetGradientBottom>("gradientBottom")
        .Property<&QNLabel::spacingX, &QNLabel::SetSpacingX>("spacingX")
        .Property<&QNLabel::spacingY, &QNLabel::SetSpacingY>("spacingY")
        .Property<&QNLabel::useFloatSpacing, &QNLabel::SetUseFloatSpacing>("useFloatSpacing")
        .Property<&QNLabel::floatSpacingX, &QNLabel::SetFloatSpacingX>("floatSpacingX")
        .Property<&QNLabel::floatSpacingY, &QNLabel::SetFloatSpacingY>("floatSpacingY")
        .ReadOnly<&QNLabel::effectiveSpacingY>("effectiveSpacingY")
        .ReadOnly<&QNLabel::effectiveSpacingX>("effectiveSpacingX")
        .Property<&QNLabel::overflowEllipsis>("overflowEllipsis")
        .Property<&QNLabel::overflowWidth, &QNLabel::SetOverflowWidth>("overflowWidth")
        .Property<&QNLabel::supportEncoding, &QNLabel::SetSupportEncoding>("supportEncoding")
        .Property<&QNLabel::overflowMethod, &QNLabel::SetOverflowMethod>("overflowMethod")
        .Property<&QNLabel::multiLine, &QNLabel::SetMultiLine>("multiLine")
        .Property<&QNLabel::maxLineCount, &QNLabel::SetMaxLineCount>("maxLineCount")
        .Property<&QNLabel::effectStyle, &QNLabel::SetEffectStyle>("effectStyle")
        .Property<&QNLabel::effectColor, &QNLabel::SetEffectColor>("effectColor")
        .Property<&QNLabel::effectDistance, &QNLabel::SetEffectDistance>("effectDistance")
        .ReadOnly<&ProcessedText>("processedText")
        .ReadOnly<&PrintedSize>("printedSize")
        .Property<&QNLabel::modifier, &QNLabel::SetModifier>("modifier")
        .ReadOnly<&QNLabel::printedText>("printedText")
        .Property<&QNLabel::color, &QNLabel::SetColor>("color")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
