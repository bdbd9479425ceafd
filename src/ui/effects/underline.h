#pragma once
// Draws one bar under each line of the text element on its object: from the line's leftmost glyph to
// its rightmost, centred on the lowest glyph bottom of the line and moved down by an offset. The bar is
// textured with a column of the font's full block glyph, which fills solidly, so it takes the text's
// material and batches with it.

#include <string_view>
#include <vector>

#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/text/text_generator.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/text.h"

namespace hbr {

class Underline : public kiln::ui::BaseMeshEffect {
public:
    static void Describe(kiln::TypeBuilder<Underline>& type);

    kiln::Color UnderlineColor() const { return m_underlineColor; }
    void SetUnderlineColor(kiln::Color value);
    /// Thickness in text pixels; 0 or less is ignored.
    float UnderlineWeight() const { return m_lineWeight; }
    void SetUnderlineWeight(float value);
    /// "#" and six or eight hex digits, or a colour name; any other text is ignored.
    void SetHexColor(std::string_view text);
    void SetFloatColor(float r, float g, float b, float a);

    /// The text's own vertices stay; the bars follow them.
    void ModifyMesh(kiln::ui::VertexHelper& helper) override;

    kiln::Color m_underlineColor{1, 1, 1, 1};
    float m_lineWeight = 2;  ///< Text pixels.
    float m_offset = 1;      ///< Text pixels downward.

    kiln::Ref<kiln::ui::Text> text;
    kiln::Ref<kiln::RectTransform> rectTransform;

    struct LineInfo {
        float min_x, max_x, y;
    };

private:
    void Awake() override;
    void MarkDirty();

    kiln::TextGenerator fill;  ///< Lays out the full block, for its texture coordinates.
    std::vector<kiln::ui::UIVertex> stream;
    std::vector<LineInfo> lines;
};

/// Registers GradientText and Underline.
void RegisterTextEffectTypes();

}  // namespace hbr
