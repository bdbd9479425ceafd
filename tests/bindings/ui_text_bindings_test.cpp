// The text tokenizer, world-space labels and the underline effect through the real VM.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "bindings/ui/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/text/font.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "ui/effects/underline.h"
#include "ui/label/label.h"
#include "ui/register_types.h"
#include "vm_fixture.h"

namespace {

class UiTextBindingsTest : public test::VmTest {
protected:
    // The base SetUp has to run first, because it creates the Lua state that the bindings below
    // are registered on.
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        hbr::RegisterUiTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        hbr::bindings::Lua_QNText_Tokenizer::reg(L);
        hbr::bindings::Lua_Underline::reg(L);
        hbr::bindings::Lua_QNLabel::reg(L);
        // slots joins exactly the first n entries and passes each through tostring. A missing
        // entry therefore shows up as 'nil' instead of making table.concat raise an error, and
        // leftovers past n stay out of the text.
        Run("function slots(t, n) local s = {} for i = 1, n do s[i] = tostring(t[i]) end "
            "return table.concat(s, ',') end");
    }
};

TEST_F(UiTextBindingsTest, TokenizeFillsTheTableWithKindsAndValues) {
    // The returned count is of table slots, not tokens: four tokens of a kind and a value each
    // give 8. The spaces produce no token, a [name] loses its brackets, and an HTML tag keeps its
    // own.
    EXPECT_EQ(Run("local t = {} local n = QNText.Tokenizer.Tokenize('hello 世界 [name] <b>', t) "
                  "return n, slots(t, n)"),
              "8 ENG,hello,CHN,世界,VT,name,HTML,<b>");
    // A table reused between calls is read up to the count.
    EXPECT_EQ(Run("local t = {'a', 'b', 'c', 'd'} return QNText.Tokenizer.Tokenize('x', t), t[3]"), "2 c");
    // A number is a text argument like any other.
    EXPECT_EQ(Run("local t = {} local n = QNText.Tokenizer.Tokenize(42, t) return n, slots(t, n)"),
              "2 ENG,42");
}

TEST_F(UiTextBindingsTest, ARejectedTextIsLoggedAndAnswersMinusOne) {
    // Each argument is pasted into the chunk as Lua source, so it carries its own quotes. A null
    // message means that only the result is checked for that case.
    const struct {
        const char* argument;
        const char* logged;
    } cases[] = {{"'caf\xC3\xA9'", "Unknown character '\xC3\xA9'"},
                 {"'[a[b]'", "Non-balanced value type '['"},
                 {"'\\r'", "Invalid layout escape '"},
                 {"''", nullptr},
                 {"nil", nullptr}};
    for (const auto& c : cases) {
        // A refusal leaves the caller's table as it was: the first slot still holds 'keep' and no
        // second slot appears.
        EXPECT_EQ(Run(std::string("local t = {'keep'} return QNText.Tokenizer.Tokenize(") + c.argument +
                      ", t), t[1], t[2]"),
                  "-1 keep nil")
            << c.argument;
    }
    // Logged searches the whole captured log, so counting after all the cases have run also shows
    // that no other case wrote the same message.
    for (const auto& c : cases)
        if (c.logged) {
            EXPECT_EQ(Logged(c.logged), 1) << c.logged;
        }
}

TEST_F(UiTextBindingsTest, ScriptsDriveALabel) {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    kiln::Ref<kiln::Font> font = kiln::Font::Decode(bytes.str(), "fonts/wqy-microhei.ttc");
    auto* object = new kiln::Sceno("Name");
    auto* label = object->AddComponent<hbr::QNLabel>();
    Global("label", label);
    // The script gets the bare object, while the local Ref keeps its hold on the font until the
    // test ends.
    Global("font", font.Raw());

    // Out-of-range numbers are clamped, not refused: 300 becomes 256 and -3 becomes 0. One
    // assignment to trueTypeFont is also visible through ambigiousFont.
    EXPECT_EQ(Run("label.trueTypeFont = font label.text = '[ff0000]hi[-] there' label.fontSize = 300 "
                  "label.maxLineCount = -3 "
                  "return label.fontSize, label.maxLineCount, label.multiLine, label.printedText, "
                  "label.trueTypeFont == font, label.ambigiousFont == font, label.alignment"),
              "256 0 true [ff0000]hi[-] there true true 0");
    // The unpacked form returns two plain numbers. One line at font size 16 is 16 high, while the
    // width depends on the font's glyphs and so only gets a lower bound.
    EXPECT_EQ(Run("label.fontSize = 16 local w, h = label:GetPrintSizeUnpack() "
                  "return select('#', label:GetPrintSizeUnpack()), w > 20, h, label.printedSize.y"),
              "2 true 16.0 16.0");
    // With modifier 255 the script's own function makes the printed text, and with 1 a built-in
    // upper-casing gives the same result. Both work on the raw string, so the letters inside the
    // colour tag change too.
    EXPECT_EQ(Run("label.modifier = 255 label.customModifier = function(s) return s:upper() end "
                  "local custom = label.printedText label.modifier = 1 "
                  "return custom, label.printedText, label.processedText"),
              "[FF0000]HI[-] THERE [FF0000]HI[-] THERE [FF0000]HI[-] THERE");
    EXPECT_EQ(Run("return label:GetUrlAtCharacterIndex(2), label.minWidth, label.defaultFontSize"),
              "nil 2 16");

    // The steps of a rebuild, with the label's own lists passed back.
    EXPECT_EQ(Run("label:ClearVerts() label:OnFill(label.verts, label.uvs, label.cols) "
                  "label:ApplyShadow(label.verts, label.uvs, label.cols, 0, 4, 1, -1) "
                  "local offset = label:ApplyOffset(label.verts, 0) label:UpdateGeometry() return offset.x"),
              "-100.0");
    const auto* filter = object->GetComponent<kiln::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // The colour tags and the space make no quads, so 7 glyphs give 28 vertices. The shadow copies
    // the range 0 to 4, a single quad, which brings the total to 32.
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 4 * 7 + 4);  // "HI THERE": seven glyphs, one shadow.
    // A range outside the lists is refused and changes nothing.
    EXPECT_EQ(Run("label:ApplyShadow(label.verts, label.uvs, label.cols, 0, 1000000000, 1, 1) "
                  "label:OnFill(nil, label.uvs, label.cols) return 'on'"),
              "on");
    // Nothing that was filled before UpdateGeometry is still in the list, and neither refused call
    // has added to it.
    EXPECT_EQ(label->verts->size(), 0);
    EXPECT_EQ(Run("return QNLabel()"), "nil");
    // The log is read once everything has run.
    EXPECT_EQ(Logged("outside the lists"), 1);
    EXPECT_EQ(Logged("a geometry list is required"), 1);
    EXPECT_EQ(Logged("Can't new this object"), 1);
}

TEST_F(UiTextBindingsTest, ScriptsSetAnUnderlinesColourAndWeight) {
    auto* object = new kiln::Sceno("Text", true);
    object->AddComponent<kiln::ui::Text>();
    auto* underline = object->AddComponent<hbr::Underline>();
    Global("u", underline);
    // A negative weight is ignored and the starting 2.0 stays. An unreadable colour text likewise
    // keeps the last good colour, so green still reads 1.0 after the second call.
    EXPECT_EQ(Run("u.UnderlineWeight = -1 local kept = u.UnderlineWeight u.UnderlineWeight = 3 "
                  "u:SetHexColor('#00ff00') local g = u.UnderlineColor.g u:SetHexColor('not a colour') "
                  "return kept, u.UnderlineWeight, g, u.UnderlineColor.g, u.enabled"),
              "2.0 3.0 1.0 1.0 true");
    EXPECT_EQ(Run("u:SetFloatColor(0.5, 0.25, 0, 1) return u.UnderlineColor.r, Underline()"), "0.5 nil");
    // The nil buffer is reported in the log and does not raise a script error, so the chunk
    // reaches its return.
    EXPECT_EQ(Run("u:ModifyMesh(nil) return 'on'"), "on");
    EXPECT_EQ(Logged("a mesh vertex buffer is required"), 1);
}

}  // namespace
