/*
 * Takes a text's triangle stream out of the vertex helper, empties the helper and refills it with
 * quads cut from each glyph. For each stop it interpolates one vertex on the glyph's left edge and
 * one on its right, then joins neighbouring stops into bands. The stream must be copied out before
 * the clear, as everything added later is made from it.
 */
#include "ui/effects/gradient_text.h"

#include <algorithm>

namespace hbr {

namespace {

using kiln::ui::UIVertex;

/// Position and both texture coordinates from `a` to `b`; the rest of the vertex zero.
UIVertex Between(const UIVertex& a, const UIVertex& b, float t, const kiln::Color& colour) {
    UIVertex vertex;
    vertex.position = a.position + (b.position - a.position) * t;
    vertex.uv0 = a.uv0 + (b.uv0 - a.uv0) * t;
    vertex.uv1 = a.uv1 + (b.uv1 - a.uv1) * t;
    vertex.normal = kiln::Vector3(0);
    vertex.color = colour;
    return vertex;
}

}  // namespace

void GradientText::Describe(kiln::TypeBuilder<GradientText>& type) {
    type.Field<&GradientText::gradientColors>("gradientColors")
        .Field<&GradientText::gradientPoses>("gradientPoses");
}

void GradientText::ModifyMesh(kiln::ui::VertexHelper& helper) {
    const std::size_t stops = gradientColors.size();
    if (!IsActiveAndEnabled() || helper.currentVertCount() == 0 || stops == 0 ||
        stops != gradientPoses.size())
        return;
    helper.GetUIVertexStream(stream);
    helper.Clear();
    std::vector<UIVertex> left(stops), right(stops);
    // A tail shorter than six corners is left out, so the reads below stay inside the stream.
    for (std::size_t g = 0; g + ONE_TEXT_VERTEX <= stream.size(); g += ONE_TEXT_VERTEX) {
        // Top-left, top-right, bottom-right and bottom-left.
        const UIVertex& a = stream[g];
        const UIVertex& b = stream[g + 1];
        const UIVertex& c = stream[g + 2];
        // Six corners hold four distinct ones, so the bottom-left is read at offset 4, past a
        // repeated corner.
        const UIVertex& d = stream[g + 4];
        for (std::size_t k = 0; k < stops; ++k) {
            const float t = std::clamp(gradientPoses[k], 0.0f, 1.0f);
            const kiln::Color colour = kiln::ToColor(gradientColors[k]);
            left[k] = Between(a, d, t, colour);
            right[k] = Between(b, c, t, colour);
        }
        for (std::size_t k = 0; k + 1 < stops; ++k) {
            const UIVertex band[4] = {left[k], right[k], right[k + 1], left[k + 1]};
            helper.AddUIVertexQuad(band);
        }
    }
}

}  // namespace hbr
