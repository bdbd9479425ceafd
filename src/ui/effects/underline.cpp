/*
 * Adds underline bars to a text mesh in three steps. It lays out one full block to find a solid
 * column of the font texture, scans the text's triangle stream to gather the left, right and
 * lowest extent of each line, and then adds a quad per gathered line. The setters store their
 * value and mark the graphic dirty, which is how a change reaches the mesh.
 */
#include "ui/effects/underline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "ui/effects/gradient_text.h"

namespace hbr {

void Underline::Describe(kiln::TypeBuilder<Underline>& type) {
    type.Field<&Underline::m_underlineColor>("m_underlineColor")
        .Field<&Underline::m_lineWeight>("m_lineWeight")
        .Field<&Underline::m_offset>("m_offset");
}

void Underline::Awake() {
    text = GetComponent<kiln::ui::Text>();
    rectTransform = sceno().rectTransform();
    stream.reserve(32);
    lines.reserve(4);
}

void Underline::MarkDirty() {
    // An object without a graphic has nothing to redraw, so the change is only stored.
    if (kiln::ui::Graphic* shown = graphic()) shown->SetVerticesDirty();
}

void Underline::SetUnderlineColor(kiln::Color value) {
    m_underlineColor = value;
    MarkDirty();
}

void Underline::SetUnderlineWeight(float value) {
    // Written as a negated comparison so that a NaN is refused too.
    if (!(value > 0)) return;
    m_lineWeight = value;
    MarkDirty();
}

void Underline::SetHexColor(std::string_view html) {
    kiln::Color32 parsed;
    if (kiln::ParseHtmlColor(html, parsed)) SetUnderlineColor(kiln::ToColor(parsed));
}

void Underline::SetFloatColor(float r, float g, float b, float a) {
    SetUnderlineColor({r, g, b, a});
}

void Underline::ModifyMesh(kiln::ui::VertexHelper& helper) {
    if (!IsActiveAndEnabled() || helper.currentVertCount() == 0) return;
    // Fetched again here because the component may have been missing when Awake ran.
    if (!text) text = GetComponent<kiln::ui::Text>();
    if (!rectTransform) rectTransform = sceno().rectTransform();
    if (!text || !rectTransform) return;

    // A column of the full block's texture. The block overflows the rectangle, if need be, so that a
    // rectangle smaller than a line still finds it.
    kiln::TextGenerationSettings settings =
        text->GenerationSettings({rectTransform->rect().width, rectTransform->rect().height});
    settings.horizontalOverflow = kiln::HorizontalWrapMode::Overflow;
    settings.verticalOverflow = kiln::VerticalWrapMode::Overflow;
    settings.richText = false;
    // At least four vertices are needed, as corners 0 and 2 are read below as opposite corners of
    // the block.
    if (!fill.Populate("\xE2\x96\x88", settings) || fill.vertexCount() < 4) return;
    const auto& block = fill.verts();
    // The middle of the block keeps the sampled column away from its left and right edges, where
    // neighbouring texels could blend in.
    const float u = (block[0].uv0.x + block[2].uv0.x) * 0.5f;
    const kiln::Vector2 uvTop{u, block[0].uv0.y};
    const kiln::Vector2 uvBottom{u, block[2].uv0.y};

    // Turns text pixels into mesh units; the weight and the offset are both multiplied by it.
    const float p = 1 / text->pixelsPerUnit();
    helper.GetUIVertexStream(stream);
    lines.clear();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    float minX = infinity, maxX = -infinity, minY = infinity;
    // The start at minus infinity keeps the first glyph from closing a line that has no glyphs
    // yet.
    float span = 0, prevStart = -infinity, prevLeft = 0;
    // A glyph that starts left of the one before, by at least the widest step seen on the line, begins
    // a new line.
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const float x = stream[i].position.x, y = stream[i].position.y;
        switch (i % GradientText::ONE_TEXT_VERTEX) {
            case 0:
                if (span <= prevStart - x) {
                    lines.push_back({minX, maxX, minY});
                    minX = infinity, maxX = -infinity, minY = infinity;
                    span = 0;
                }
                prevStart = x;
                break;
            case 2:
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                // prevLeft still belongs to the glyph before, because this glyph's own left edge
                // is read two corners later.
                span = std::max(span, x - prevLeft);
                break;
            case 4:
                minX = std::min(minX, x);
                prevLeft = x;
                break;
            default: break;
        }
    }
    // No later glyph closes the last line, so it is added here. With an empty stream its extents
    // stay infinite and the loop below skips it.
    lines.push_back({minX, maxX, minY});

    // With a weight of 2, an offset of 1 and p of 1, h and s are both 1: the bar runs from the
    // line's lowest y down to 2 below it.
    const float h = m_lineWeight * 0.5f * p;
    const float s = m_offset * p;
    const float z = stream.empty() ? 0 : stream.back().position.z;
    const kiln::Color colour = kiln::ToColor(kiln::ToColor32(m_underlineColor));
    for (const LineInfo& line : lines) {
        if (!std::isfinite(line.min_x) || !std::isfinite(line.max_x) || !std::isfinite(line.y)) continue;
        const float top = line.y + h - s;
        const float bottom = line.y - h - s;
        kiln::ui::UIVertex bar[4];
        const kiln::Vector3 corners[4] = {
            {line.min_x, top, z}, {line.max_x, top, z}, {line.max_x, bottom, z}, {line.min_x, bottom, z}};
        const kiln::Vector2 uv[4] = {uvTop, uvTop, uvBottom, uvBottom};
        for (int corner = 0; corner < 4; ++corner) {
            bar[corner].position = corners[corner];
            bar[corner].uv0 = uv[corner];
            bar[corner].color = colour;
            bar[corner].normal = kiln::Vector3(0);
        }
        helper.AddUIVertexQuad(bar);
    }
}

void RegisterTextEffectTypes() {
    kiln::Types::Register<GradientText, kiln::ui::BaseMeshEffect>("GradientText");
    kiln::Types::Register<Underline, kiln::ui::BaseMeshEffect>("Underline");
}

}  // namespace hbr
