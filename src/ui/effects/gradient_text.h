#pragma once
// Recolours the glyphs of the text element on its object in horizontal bands: each glyph becomes one
// band between each two neighbouring gradient stops, coloured from one stop's colour to the next.

#include <vector>

#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/graphic.h"

namespace hbr {

class GradientText : public kiln::ui::BaseMeshEffect {
public:
    static void Describe(kiln::TypeBuilder<GradientText>& type);

    /// A glyph is one quad: six corners of the triangle stream.
    static constexpr int ONE_TEXT_VERTEX = 6;

    /// The glyphs' own colours are dropped. With one stop nothing is drawn; above the first stop and
    /// below the last nothing is drawn either. Stops and colours of different counts leave the text
    /// as it is.
    void ModifyMesh(kiln::ui::VertexHelper& helper) override;

    std::vector<kiln::Color32> gradientColors;
    /// 0 is a glyph's top, 1 its bottom; values outside act as 0 or 1.
    std::vector<float> gradientPoses;

private:
    std::vector<kiln::ui::UIVertex> stream;  ///< Reused between rebuilds.
};

}  // namespace hbr
