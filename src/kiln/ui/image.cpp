/*
 * Turns sprites and textures into textured quads and triangles over a UI rectangle. Setters build
 * nothing: they store a value and mark vertices or material dirty, and OnPopulateMesh later makes
 * the mesh from the stored state. For an image with an active sprite it picks one builder by type,
 * which works out positions and texture coordinates and adds them to the VertexHelper; the overlay
 * colour and grey flag are written over the finished vertices last. Raw images skip all this and
 * add one quad. Vector4 values hold left, bottom, right and top in x, y, z and w.
 */
#include "kiln/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/render/shader.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/ui_state.h"

namespace kiln::ui {

namespace {

constexpr float pi = 3.14159265358979f;

/// Four vertices (x0, y0), (x0, y1), (x1, y1), (x1, y0) with the given texture coordinates, and the
/// triangles (0, 1, 2), (2, 3, 0).
void AddQuad(VertexHelper& helper, const Vector2 (&corners)[4], const Vector2 (&uvs)[4], Color color) {
    UIVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].position = Vector3(corners[i], 0);
        quad[i].color = color;
        quad[i].uv0 = uvs[i];
    }
    helper.AddUIVertexQuad(quad);
}

/// An axis-aligned quad from `min` to `max` with texture coordinates from `uvMin` to `uvMax`.
void AddQuad(VertexHelper& helper, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color) {
    // The corner order here must match the order of `uvs` below: lower left, upper left, upper
    // right, lower right. Swapping two entries in only one of the arrays would twist the texture.
    const Vector2 corners[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
    const Vector2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
    AddQuad(helper, corners, uvs, color);
}

/// How many tiles of `tile` cover `span`: none when either is not a positive number.
long TileCount(float span, float tile) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative values, which keeps
    // the division below defined.
    if (!(span > 0) || !(tile > 0) || !std::isfinite(span) || !std::isfinite(tile)) return 0;
    // A last partial tile counts as a whole one: a span of 250 with tiles of 100 gives 3. The cap
    // is applied while the value is still a double, because converting a double too large for
    // `long` is undefined.
    return static_cast<long>(std::min(std::ceil(static_cast<double>(span) / tile), 1.0e7));
}

/// A corner of a convex polygon being clipped: its place and texture coordinates.
struct Corner {
    Vector2 position;
    Vector2 uv;
};

/// A convex polygon: a quad cut by a few lines, each of which adds at most one corner.
struct Polygon {
    // A quad cut by two lines has at most 4 + 2 = 6 corners, so eight leave room to spare. A
    // caller that cuts by more lines must check this size.
    std::array<Corner, 8> corners;
    std::size_t count = 0;
};

/// Keeps the part of `polygon` where cross(direction, p - pivot) >= 0: left of the line through `pivot`
/// along `direction`.
void ClipByLine(Polygon& polygon, Vector2 pivot, Vector2 direction) {
    // Not a true distance unless `direction` has length one, but the sign gives the side and the
    // ratio of two such values is still right for interpolation.
    const auto distance = [&](Vector2 p) {
        const Vector2 d = p - pivot;
        return direction.x * d.y - direction.y * d.x;
    };
    // Built apart from `polygon`, since the loop still reads each corner's successor, and at the
    // end the first corner again.
    Polygon kept;
    // One edge can add two corners, the kept start and the crossing, so the loop goes on only
    // while two more fit.
    for (std::size_t i = 0; i < polygon.count && kept.count + 2 <= kept.corners.size(); ++i) {
        const Corner& a = polygon.corners[i];
        const Corner& b = polygon.corners[(i + 1) % polygon.count];
        const float da = distance(a.position), db = distance(b.position);
        if (da >= 0) kept.corners[kept.count++] = a;
        if ((da >= 0) != (db >= 0)) {
            // The signs differ here, so da - db cannot be zero. With da = 3 and db = -1, t is
            // 0.75: the crossing lies three quarters of the way from a to b, and its texture
            // coordinates are taken at the same fraction.
            const float t = da / (da - db);
            kept.corners[kept.count++] = {a.position + (b.position - a.position) * t,
                                          a.uv + (b.uv - a.uv) * t};
        }
    }
    polygon = kept;
}

Vector4 Padding(const Sprite* sprite) {
    return sprite ? sprite->padding() : Vector4(0);
}

}  // namespace

void Image::Describe(TypeBuilder<Image>& type) {
    // The override sprite and the polygon switch are not among these fields, so they are not
    // described with the component. The strings are the field names on the outside and differ from
    // the members' names.
    type.Field<&Image::spriteRef>("sprite")
        .Field<&Image::typeValue>("imageType")  // "type" names the component in a scene.
        .Field<&Image::preserveAspectValue>("preserveAspect")
        .Field<&Image::fillCenterValue>("fillCenter")
        .Field<&Image::fillMethodValue>("fillMethod")
        .Field<&Image::fillAmountValue>("fillAmount")
        .Field<&Image::clockwise>("fillClockwise")
        .Field<&Image::origin>("fillOrigin")
        .Field<&Image::rotationValue>("rotation")
        .Field<&Image::padding>("spritePadding")
        .Field<&Image::overlay>("overlayColor")
        .Field<&Image::slicedFilledValue>("slicedFilled");
}

Sprite* Image::sprite() const {
    return spriteRef.Raw();
}

Sprite* Image::overrideSprite() const {
    return overrideRef.Raw();
}

void Image::SetSprite(Sprite* value) {
    if (spriteRef.Raw() == value) return;
    // Read before the assignment, because mainTexture() follows the active sprite. While an
    // override is set, a new sprite leaves the texture as it was and only the vertices are marked
    // dirty.
    const Texture* before = mainTexture();
    spriteRef = value;
    SetVerticesDirty();
    if (mainTexture() != before) SetMaterialDirty();
}

void Image::SetOverrideSprite(Sprite* value) {
    if (overrideRef.Raw() == value) return;
    const Texture* before = mainTexture();
    overrideRef = value;
    SetVerticesDirty();
    if (mainTexture() != before) SetMaterialDirty();
}

// The drawing rectangle, borders, sizes and main texture all follow this choice, so an override
// changes layout as well as looks.
Sprite* Image::activeSprite() const {
    if (Sprite* shown = overrideRef.Raw()) return shown;
    return spriteRef.Raw();
}

// Setting a different method resets the origin, so SetFillOrigin has to be called after this, not
// before. Setting the same method again returns early and keeps the origin.
void Image::SetFillMethod(FillMethod value) {
    if (value == fillMethodValue) return;
    fillMethodValue = value;
    // Origins mean different sides for each method.
    origin = 0;
    SetVerticesDirty();
}

void Image::SetFillAmount(float value) {
    // std::clamp would pass NaN through, as every comparison with it is false, and the fill
    // arithmetic would then carry it into the vertices.
    if (std::isnan(value)) return;
    Change(fillAmountValue, std::clamp(value, 0.0f, 1.0f));
}

bool Image::enablePolygon() const {
    return UiState::Get().enablePolygon;
}

void Image::SetEnablePolygon(bool value) {
    UiState::Get().enablePolygon = value;
    SetVerticesDirty();
}

bool Image::hasBorder() const {
    const Sprite* shown = activeSprite();
    if (!shown) return false;
    const Vector4 border = shown->border();
    return border.x != 0 || border.y != 0 || border.z != 0 || border.w != 0;
}

// A ratio that the other methods divide sprite pixels by. With 200 pixels per unit in the sprite
// and a canvas reference of 100 it is 2, so 100 sprite pixels cover 50 canvas units. Without a
// sprite or a canvas the missing side counts as 100, and a reference that is not positive gives 1.
float Image::pixelsPerUnit() const {
    const Sprite* shown = activeSprite();
    const float spritePixels = shown ? shown->pixelsPerUnit() : 100;
    const Canvas* owner = Owner() ? canvas() : nullptr;
    const float reference = owner ? owner->referencePixelsPerUnit() : 100;
    return reference > 0 ? spritePixels / reference : 1;
}

float Image::preferredWidth() const {
    const Sprite* shown = activeSprite();
    if (!shown) return 0;
    // Sliced and tiled images can stretch or repeat their middle, so they ask for no more than
    // their two borders. Borders of 10 and 20 pixels at a ratio of 2 give 15. The other types ask
    // for the whole sprite.
    if (typeValue == Type::Sliced || typeValue == Type::Tiled)
        return (shown->border().x + shown->border().z) / pixelsPerUnit();
    return shown->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const Sprite* shown = activeSprite();
    if (!shown) return 0;
    if (typeValue == Type::Sliced || typeValue == Type::Tiled)
        return (shown->border().y + shown->border().w) / pixelsPerUnit();
    return shown->rect().height / pixelsPerUnit();
}

void Image::SetNativeSize() {
    const Sprite* shown = activeSprite();
    if (!shown) return;
    RectTransform& rect = rectTransform();
    // The anchors are brought together first, so that the size delta set next is the whole size
    // rather than an addition to the distance between them.
    rect.SetAnchorMax(rect.anchorMin());
    rect.SetSizeDelta(Vector2(shown->rect().width, shown->rect().height) / pixelsPerUnit());
    SetAllDirty();
}

Texture* Image::mainTexture() const {
    if (const Sprite* shown = activeSprite()) return shown->texture();
    // Without a sprite an image shows its own material's texture; the shared default material's is
    // never taken, so that one image cannot change every other.
    const Material* own = material();
    if (own == defaultGraphicMaterial()) return nullptr;
    return own->GetTexture("_MainTex");
}

// Uses the same condition as ApplyOverlayColorAndGrey and names the channels that method writes:
// the normal and the second texture coordinate. The two must change together, or data would be
// written into channels that were not asked for.
std::uint32_t Image::RequiredShaderChannels() const {
    if (!grey() && overlay == DEFAULT_OVERLAY_COLOR) return 0;
    return AdditionalCanvasShaderChannels::TexCoord1 | AdditionalCanvasShaderChannels::Normal;
}

void Image::ApplyOverlayColorAndGrey(VertexHelper& helper) const {
    if (!grey() && overlay == DEFAULT_OVERLAY_COLOR) return;
    // The normal carries the overlay's red, green and blue; the second texture coordinate carries
    // its alpha and the grey flag as 1 or 0. A shader that reads them has to use the same layout.
    helper.SetUINormal({overlay.r, overlay.g, overlay.b});
    helper.SetUIVertexUv1({overlay.a, grey() ? 1.0f : 0.0f});
}

Vector3 Image::CalPosition(Vector4 bound, float x, float y) const {
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float x0 = bound.x, y0 = bound.y, x1 = bound.z, y1 = bound.w;
    switch (rotationValue) {
        // A quarter turn swaps the roles of the fractions: x now moves down the height and y
        // across the width. The lower left point (0, 0) lands at the upper left (x0, y1) and (1,
        // 0) at (x0, y0), a clockwise turn stretched to the same rectangle.
        case Rotation::Rotation90: return {lerp(x0, x1, y), lerp(y1, y0, x), 0};
        case Rotation::Rotation180: return {lerp(x1, x0, x), lerp(y1, y0, y), 0};
        case Rotation::Rotation270: return {lerp(x1, x0, y), lerp(y0, y1, x), 0};
        case Rotation::FlipHorizontal: return {lerp(x1, x0, x), lerp(y0, y1, y), 0};
        case Rotation::FlipVertical: return {lerp(x0, x1, x), lerp(y1, y0, y), 0};
        case Rotation::None:
        default: return {lerp(x0, x1, x), lerp(y0, y1, y), 0};
    }
}

Vector4 Image::DrawingDimensions(bool shouldPreserveAspect) const {
    const Sprite* shown = activeSprite();
    Rect r = GetPixelAdjustedRect();
    if (!shown) return {r.xMin(), r.yMin(), r.xMax(), r.yMax()};
    const Vector4 pad = Padding(shown) + padding;
    const Vector2 size(shown->rect().width, shown->rect().height);
    const float w = std::round(size.x), h = std::round(size.y);
    // Paddings become fractions of the sprite's size, so they scale with the rectangle. A sprite
    // 100 wide with 10 padded on the left and 20 on the right gives 0.1 and 0.8, which in a
    // rectangle 200 wide from 0 draws from 20 to 160. A sprite with no area uses the full
    // rectangle.
    const Vector4 fraction = w > 0 && h > 0 ? Vector4(pad.x / w, pad.y / h, (w - pad.z) / w, (h - pad.w) / h)
                                            : Vector4(0, 0, 1, 1);
    if (shouldPreserveAspect && size.x > 0 && size.y > 0 && r.width != 0 && r.height != 0) {
        // The largest box of the sprite's aspect in the rectangle, placed by the pivot.
        const float spriteRatio = size.x / size.y, rectRatio = r.width / r.height;
        const Vector2 pivot = rectTransform().pivot();
        // A sprite of 200 by 100 in a square of 100 has ratio 2 against 1, so the height drops to
        // 50. With a pivot of 0.5 the free 50 is split and the box moves up by 25.
        if (spriteRatio > rectRatio) {
            const float old = r.height;
            r.height = r.width / spriteRatio;
            r.y += (old - r.height) * pivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
    }
    return {r.x + r.width * fraction.x, r.y + r.height * fraction.y, r.x + r.width * fraction.z,
            r.y + r.height * fraction.w};
}

Vector4 Image::AdjustedBorders(Vector4 border, const Rect& rect) const {
    const Rect original = rectTransform().rect();
    const float sizes[2] = {rect.width, rect.height};
    const float originals[2] = {original.width, original.height};
    for (int axis = 0; axis < 2; ++axis) {
        // `rect` may be the pixel-adjusted form of the original rectangle; the borders are scaled
        // by the same change so that they keep their share of it. An original side of zero is
        // skipped to avoid dividing by it.
        if (originals[axis] != 0) {
            const float ratio = sizes[axis] / originals[axis];
            border[axis] *= ratio;
            border[axis + 2] *= ratio;
        }
        // A rectangle smaller than both borders shrinks them together.
        const float combined = border[axis] + border[axis + 2];
        if (sizes[axis] < combined && combined != 0) {
            // Borders of 20 and 40 in a side of 30 are scaled by 0.5 to 10 and 20. They then meet
            // exactly, leaving a middle of no width instead of an overlap.
            const float ratio = sizes[axis] / combined;
            border[axis] *= ratio;
            border[axis + 2] *= ratio;
        }
    }
    return border;
}

void Image::OnPopulateMesh(VertexHelper& helper) {
    if (!activeSprite()) {
        Graphic::OnPopulateMesh(helper);
        return;
    }
    switch (typeValue) {
        case Type::Sliced: SlicedSprite(helper); break;
        case Type::Tiled: TiledSprite(helper); break;
        case Type::Filled: FilledSprite(helper); break;
        case Type::Simple:
        default: {
            const Sprite* own = spriteRef.Raw();
            // Six indices are two triangles, which are taken for a plain quad and drawn from the
            // outer texture coordinates. Any other count needs the sprite's own mesh.
            if (enablePolygon() && own && own->triangles().size() != 6)
                GeneratePolygonSprite(helper, preserveAspectValue);
            else
                SimpleSprite(helper, preserveAspectValue);
            break;
        }
    }
    // Has to follow the builders, since it changes vertices already in the helper and does not
    // affect ones added later.
    ApplyOverlayColorAndGrey(helper);
}

void Image::SimpleSprite(VertexHelper& helper, bool shouldPreserveAspect) const {
    const Vector4 v = DrawingDimensions(shouldPreserveAspect);
    const Vector4 uv = activeSprite()->outerUV();
    const Vector2 corners[4] = {{v.x, v.y}, {v.x, v.w}, {v.z, v.w}, {v.z, v.y}};
    // The texture's corners at the rectangle's corners, in their order: turned or mirrored.
    const Vector2 a{uv.x, uv.y}, b{uv.x, uv.w}, c{uv.z, uv.w}, d{uv.z, uv.y};
    Vector2 uvs[4] = {a, b, c, d};
    switch (rotationValue) {
        // The positions stay put and the coordinates move round them. The lower left corner gets
        // `d`, the texture's lower right, which agrees with CalPosition putting (1, 0) at (x0, y0)
        // for the same rotation.
        case Rotation::Rotation90: uvs[0] = d, uvs[1] = a, uvs[2] = b, uvs[3] = c; break;
        case Rotation::Rotation180: uvs[0] = c, uvs[1] = d, uvs[2] = a, uvs[3] = b; break;
        case Rotation::Rotation270: uvs[0] = b, uvs[1] = c, uvs[2] = d, uvs[3] = a; break;
        case Rotation::FlipHorizontal: uvs[0] = d, uvs[1] = c, uvs[2] = b, uvs[3] = a; break;
        case Rotation::FlipVertical: uvs[0] = b, uvs[1] = a, uvs[2] = d, uvs[3] = c; break;
        case Rotation::None:
        default: break;
    }
    AddQuad(helper, corners, uvs, color());
}

void Image::GeneratePolygonSprite(VertexHelper& helper, bool shouldPreserveAspect) const {
    const Sprite& own = *spriteRef;
    const Vector4 v = DrawingDimensions(shouldPreserveAspect);
    const Bounds& bounds = own.bounds();
    const Vector2 centre(bounds.center), size(bounds.size());
    const std::vector<Vector2>& vertices = own.vertices();
    const std::vector<Vector2>& uvs = own.uv();
    // The sprite's triangle indices count from 0 and are added below without an offset, so the
    // helper must hold no vertices before these.
    helper.Clear();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // Maps the sprite's bounds to fractions from 0 to 1. With a centre of 0 and a width of 4,
        // a vertex at x = 1 becomes 1 / 4 + 0.5 = 0.75. An axis with no extent puts every vertex
        // at 0.5 rather than dividing by zero.
        const Vector2 p = Vector2(size.x != 0 ? (vertices[i].x - centre.x) / size.x : 0,
                                  size.y != 0 ? (vertices[i].y - centre.y) / size.y : 0) +
                          Vector2(0.5f);
        UIVertex vertex;
        vertex.position = CalPosition(v, p.x, p.y);
        vertex.color = color();
        vertex.uv0 = i < uvs.size() ? uvs[i] : Vector2(0);
        helper.AddVert(vertex);
    }
    const std::vector<std::uint16_t>& triangles = own.triangles();
    // Testing i + 2 against the size leaves out an incomplete last triangle and works for an empty
    // list, where size() - 2 would wrap round.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        helper.AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
}

void Image::SlicedSprite(VertexHelper& helper) const {
    if (!hasBorder()) {
        SimpleSprite(helper, false);
        return;
    }
    const Sprite& shown = *activeSprite();
    const Vector4 outer = shown.outerUV(), inner = shown.innerUV();
    const Rect rect = GetPixelAdjustedRect();
    const float units = pixelsPerUnit();
    const Vector4 border = AdjustedBorders(shown.border() / units, rect);
    const Vector4 pad = Padding(&shown) / units;
    // The grid, its outer edges moved in by the extra padding (in rectangle units).
    float x[4] = {pad.x + padding.x, border.x, rect.width - border.z, rect.width - pad.z - padding.z};
    float y[4] = {pad.y + padding.y, border.y, rect.height - border.w, rect.height - pad.w - padding.w};
    for (int i = 0; i < 4; ++i) {
        // Up to here the grid lines are measured from the rectangle's own corner; this moves them
        // to its real place. A width of 100 with borders of 20 and 30 and no padding has lines at
        // 0, 20, 70 and 100.
        x[i] += rect.x;
        y[i] += rect.y;
    }
    float u[4] = {outer.x, inner.x, inner.z, outer.z};
    float w[4] = {outer.y, inner.y, inner.w, outer.w};
    // Turning a sliced image mirrors its texture across the grid.
    const bool mirrorX = rotationValue == Rotation::Rotation90 || rotationValue == Rotation::FlipHorizontal ||
                         rotationValue == Rotation::Rotation180;
    const bool mirrorY = rotationValue == Rotation::Rotation270 || rotationValue == Rotation::FlipVertical ||
                         rotationValue == Rotation::Rotation180;
    // Only the texture coordinates are reversed; the grid lines keep their rising order, which the
    // cell test and the cut below depend on.
    if (mirrorX) std::reverse(std::begin(u), std::end(u));
    if (mirrorY) std::reverse(std::begin(w), std::end(w));

    // The cells' spans, cut by a sliced fill: columns (or rows) beyond the cut dropped, the one that
    // holds it cut there with its texture coordinate interpolated.
    struct Span {
        float from, to, uvFrom, uvTo;
    };
    std::array<Span, 3> columns, rows;
    for (int i = 0; i < 3; ++i) {
        columns[static_cast<std::size_t>(i)] = {x[i], x[i + 1], u[i], u[i + 1]};
        rows[static_cast<std::size_t>(i)] = {y[i], y[i + 1], w[i], w[i + 1]};
    }
    if (slicedFilledValue) {
        if (fillAmountValue <= 0) return;
        // Only the linear methods cut the grid. With a radial method, which is the default, any
        // amount above zero draws the whole grid, and an amount of 1 has nothing to cut.
        const bool cut = fillAmountValue < 1 && (fillMethodValue == FillMethod::Horizontal ||
                                                 fillMethodValue == FillMethod::Vertical);
        if (cut) {
            const bool horizontal = fillMethodValue == FillMethod::Horizontal;
            std::array<Span, 3>& spans = horizontal ? columns : rows;
            // Measured between the outer grid lines, paddings already taken off, so the amount is
            // a share of what is drawn and not of the full rectangle.
            const float low = horizontal ? x[0] : y[0], high = horizontal ? x[3] : y[3];
            const bool fromEnd = origin == 1;
            const float at =
                fromEnd ? high - (high - low) * fillAmountValue : low + (high - low) * fillAmountValue;
            // With lines at 0, 20, 80 and 100 and half filled from the start, the cut is at 50:
            // the first span stays, the middle one ends at 50 with its coordinate halfway, and the
            // last one is dropped. Filled from the end by 0.25 the cut is at 75: the first goes,
            // the middle starts at 75 and the last stays whole.
            for (Span& span : spans) {
                const auto uvAt = [&](float p) {
                    return span.to != span.from ? span.uvFrom + (span.uvTo - span.uvFrom) * (p - span.from) /
                                                                    (span.to - span.from)
                                                : span.uvFrom;
                };
                if (!fromEnd) {
                    if (span.from >= at) {
                        span.to = span.from;  // Dropped.
                    } else if (span.to > at) {
                        // The coordinate must be taken before `to` moves, because uvAt reads the
                        // span's current ends through a reference. The same holds for `from` in
                        // the other branch.
                        span.uvTo = uvAt(at);
                        span.to = at;
                    }
                } else {
                    if (span.to <= at) {
                        span.from = span.to;
                    } else if (span.from < at) {
                        span.uvFrom = uvAt(at);
                        span.from = at;
                    }
                }
            }
        }
    }
    for (std::size_t column = 0; column < 3; ++column)
        for (std::size_t row = 0; row < 3; ++row) {
            if (column == 1 && row == 1 && !fillCenterValue) continue;
            const Span& cx = columns[column];
            const Span& cy = rows[row];
            // Skips spans collapsed by the cut as well as columns or rows with no size, for
            // instance beside a border of zero.
            if (!(cx.to > cx.from) || !(cy.to > cy.from)) continue;
            AddQuad(helper, {cx.from, cy.from}, {cx.to, cy.to}, {cx.uvFrom, cy.uvFrom}, {cx.uvTo, cy.uvTo},
                    color());
        }
}

void Image::TiledSprite(VertexHelper& helper) const {
    const Sprite& shown = *activeSprite();
    const Vector4 outer = shown.outerUV(), inner = shown.innerUV();
    const Vector4 spriteBorder = shown.border();
    const Vector2 spriteSize(shown.rect().width, shown.rect().height);
    const Rect rect = GetPixelAdjustedRect();
    const float units = pixelsPerUnit();
    float tileWidth = (spriteSize.x - spriteBorder.x - spriteBorder.z) / units;
    float tileHeight = (spriteSize.y - spriteBorder.y - spriteBorder.w) / units;
    const Vector4 border = AdjustedBorders(spriteBorder / units, rect);
    const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
    // The tiled middle, relative to the rectangle's lower left corner.
    const float xMin = border.x, xMax = rect.width - border.z;
    const float yMin = border.y, yMax = rect.height - border.w;
    // Borders that take up the sprite's full width leave no middle to repeat, so one tile is
    // stretched over the space. The height is treated alike.
    if (!(tileWidth > 0)) tileWidth = xMax - xMin;
    if (!(tileHeight > 0)) tileHeight = yMax - yMin;
    const Vector2 at(rect.x, rect.y);
    const Color tint = color();

    // A sprite that is its whole texture, which repeats, and has no border tiles by the texture's own
    // repetition: one quad.
    const Texture2D* texture = shown.texture();
    const bool wholeTexture = texture && outer == Vector4(0, 0, 1, 1);
    if (!hasBorder() && wholeTexture && texture->wrapMode() == TextureWrapMode::Repeat) {
        if (fillCenterValue && TileCount(xMax - xMin, tileWidth) > 0 &&
            TileCount(yMax - yMin, tileHeight) > 0) {
            // The texture coordinates run past 1 and the sampler repeats the texture. A middle 250
            // wide with tiles of 100 has a scale of 2.5 and shows two and a half copies.
            const Vector2 scale((xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight);
            AddQuad(helper, at + Vector2(xMin, yMin), at + Vector2(xMax, yMax), uvMin * scale, uvMax * scale,
                    tint);
        }
        return;
    }

    // Otherwise a quad for each tile, the last of each row and column cut short.
    long across = TileCount(xMax - xMin, tileWidth), down = TileCount(yMax - yMin, tileHeight);
    const bool border4 = hasBorder();
    // A mesh stays under 65,000 vertices: too many tiles are made fewer and larger.
    constexpr double maxQuads = 65000.0 / 4;
    // Counts the quads the loops below will add: one per tile in the centre, two per row and two
    // per column for the borders, and four corners. It must be kept in step with those loops.
    const auto quads = [&](long w, long h) {
        return (fillCenterValue ? static_cast<double>(w) * static_cast<double>(h) : 0.0) +
               (border4 ? 2.0 * (static_cast<double>(w) + static_cast<double>(h)) + 4 : 0.0);
    };
    if (quads(across, down) > maxQuads) {
        // Keeps the proportion of columns to rows while reducing both. 400 by 100 tiles without a
        // border are 40,000 quads against a limit of 16,250; the ratio 4 gives 254 by 63, which is
        // 16,002.
        const double ratio = static_cast<double>(across) / static_cast<double>(std::max(down, 1L));
        double targetAcross = std::sqrt(maxQuads * ratio), targetDown = targetAcross / ratio;
        // The centre with its border costs (across + 2) * (down + 2) quads, so the targets found
        // for the full grid are lowered by two each.
        if (border4) {
            targetAcross -= 2;
            targetDown -= 2;
        }
        across = std::max(1L, static_cast<long>(std::floor(targetAcross)));
        down = std::max(1L, static_cast<long>(std::floor(targetDown)));
        // Raising a count to 1 can break the limit again. A single row of 1,000,000 tiles without
        // a border first comes to 127,475 columns by 1 row, and this loop brings it down to
        // 16,250.
        while (quads(across, down) > maxQuads) {
            across = std::max(1L, across - 1);
            down = std::max(1L, down - 1);
            if (across == 1 && down == 1) break;
        }
        // The tiles are resized to fill the middle with the new counts; otherwise fewer tiles of
        // the old size would leave part of it bare.
        tileWidth = (xMax - xMin) / static_cast<float>(across);
        tileHeight = (yMax - yMin) / static_cast<float>(down);
    }
    /// The span of tile i from `low`, and its far texture coordinate, cut at `high`.
    const auto tile = [](long i, float low, float high, float size, float uvLow, float uvHigh, float& from,
                         float& to, float& uvTo) {
        // Each edge is worked out from the index instead of added up, so rounding does not build
        // up and neighbouring tiles share the same edge.
        from = low + static_cast<float>(i) * size;
        to = low + static_cast<float>(i + 1) * size;
        uvTo = uvHigh;
        if (to > high) {
            // For a span from 0 to 250 and tiles of 100, tile 2 runs from 200 to 300 and is cut at
            // 250, so its coordinate stops halfway. This has to come before `to` is lowered, since
            // it divides by the full tile.
            uvTo = uvLow + (uvHigh - uvLow) * (high - from) / (to - from);
            to = high;
        }
    };
    float x1, x2, y1, y2, uEnd, vEnd;
    if (fillCenterValue)
        for (long j = 0; j < down; ++j) {
            tile(j, yMin, yMax, tileHeight, uvMin.y, uvMax.y, y1, y2, vEnd);
            for (long i = 0; i < across; ++i) {
                tile(i, xMin, xMax, tileWidth, uvMin.x, uvMax.x, x1, x2, uEnd);
                AddQuad(helper, at + Vector2(x1, y1), at + Vector2(x2, y2), uvMin, {uEnd, vEnd}, tint);
            }
        }
    if (!border4) return;
    // The left and right border repeat down the sides, the bottom and top along them; the corners once.
    for (long j = 0; j < down; ++j) {
        tile(j, yMin, yMax, tileHeight, uvMin.y, uvMax.y, y1, y2, vEnd);
        AddQuad(helper, at + Vector2(0, y1), at + Vector2(xMin, y2), {outer.x, uvMin.y}, {uvMin.x, vEnd},
                tint);
        AddQuad(helper, at + Vector2(xMax, y1), at + Vector2(rect.width, y2), {uvMax.x, uvMin.y},
                {outer.z, vEnd}, tint);
    }
    for (long i = 0; i < across; ++i) {
        tile(i, xMin, xMax, tileWidth, uvMin.x, uvMax.x, x1, x2, uEnd);
        AddQuad(helper, at + Vector2(x1, 0), at + Vector2(x2, yMin), {uvMin.x, outer.y}, {uEnd, uvMin.y},
                tint);
        AddQuad(helper, at + Vector2(x1, yMax), at + Vector2(x2, rect.height), {uvMin.x, uvMax.y},
                {uEnd, outer.w}, tint);
    }
    AddQuad(helper, at, at + Vector2(xMin, yMin), {outer.x, outer.y}, uvMin, tint);
    AddQuad(helper, at + Vector2(xMax, 0), at + Vector2(rect.width, yMin), {uvMax.x, outer.y},
            {outer.z, uvMin.y}, tint);
    AddQuad(helper, at + Vector2(0, yMax), at + Vector2(xMin, rect.height), {outer.x, uvMax.y},
            {uvMin.x, outer.w}, tint);
    AddQuad(helper, at + Vector2(xMax, yMax), at + Vector2(rect.width, rect.height), uvMax,
            {outer.z, outer.w}, tint);
}

void Image::FilledSprite(VertexHelper& helper) const {
    const float amount = fillAmountValue;
    // Amounts under a thousandth draw nothing.
    if (!(amount >= 0.001f)) return;
    Vector4 v = DrawingDimensions(preserveAspectValue);
    Vector4 uv = activeSprite()->outerUV();
    if (fillMethodValue == FillMethod::Horizontal) {
        if (origin == 1) {
            // Position and texture coordinate are cut by the same share, so the sprite is revealed
            // and not squeezed. From 0 to 200 with an amount of 0.25 and origin 1, the strip
            // starts at 150 and, for coordinates from 0 to 1, at 0.75.
            v.x = v.z - (v.z - v.x) * amount;
            uv.x = uv.z - (uv.z - uv.x) * amount;
        } else {
            v.z = v.x + (v.z - v.x) * amount;
            uv.z = uv.x + (uv.z - uv.x) * amount;
        }
    } else if (fillMethodValue == FillMethod::Vertical) {
        if (origin == 1) {
            v.y = v.w - (v.w - v.y) * amount;
            uv.y = uv.w - (uv.w - uv.y) * amount;
        } else {
            v.w = v.y + (v.w - v.y) * amount;
            uv.w = uv.y + (uv.w - uv.y) * amount;
        }
    }
    const bool radial = fillMethodValue == FillMethod::Radial90 || fillMethodValue == FillMethod::Radial180 ||
                        fillMethodValue == FillMethod::Radial360;
    // A complete sweep covers the whole rectangle, so one quad does. The linear fills arrive here
    // already cut.
    if (!radial || amount >= 1) {
        AddQuad(helper, {v.x, v.y}, {v.z, v.w}, {uv.x, uv.y}, {uv.z, uv.w}, color());
        return;
    }

    // A sector swept from a start direction round a pivot, clockwise or not; angles counter-clockwise
    // from +x, in degrees. Radial90 turns round a corner, Radial180 round the middle of a side (from
    // the side on its left when clockwise), Radial360 round the centre from the origin's side.
    const int side = ((origin % 4) + 4) % 4;
    Vector2 pivot;
    float start, total;
    if (fillMethodValue == FillMethod::Radial90) {
        const Vector2 corners[4] = {{v.x, v.y}, {v.x, v.w}, {v.z, v.w}, {v.z, v.y}};
        pivot = corners[side];
        // From the lower left corner, side 0, a clockwise fill starts at 90 degrees, straight up,
        // and ends at 0; the other way starts at 0 and ends at 90. Each further side turns the
        // start by a quarter clockwise.
        start = 90.0f - 90.0f * static_cast<float>(side) - (clockwise ? 0.0f : 90.0f);
        total = 90;
    } else if (fillMethodValue == FillMethod::Radial180) {
        const Vector2 middles[4] = {
            {(v.x + v.z) / 2, v.y}, {v.x, (v.y + v.w) / 2}, {(v.x + v.z) / 2, v.w}, {v.z, (v.y + v.w) / 2}};
        pivot = middles[side];
        // From the middle of the bottom, side 0, clockwise starts at 180 degrees and passes over
        // the top to 0. The other direction starts at 0 and ends at 180.
        start = clockwise ? 180.0f - 90.0f * static_cast<float>(side) : -90.0f * static_cast<float>(side);
        total = 180;
    } else {
        pivot = {(v.x + v.z) / 2, (v.y + v.w) / 2};
        // The sign differs from the two methods above because the origins here run
        // counter-clockwise: bottom is -90, right 0, top 90 and left 180. Both directions share
        // the same start.
        start = -90.0f + 90.0f * static_cast<float>(side);
        total = 360;
    }
    const float sweep = total * amount;
    // The clipping below needs the edges in counter-clockwise order, so a clockwise sweep is
    // turned about: its end becomes the low angle and its start the high one.
    const float low = clockwise ? start - sweep : start, high = clockwise ? start : start + sweep;
    // Pieces of at most a quarter turn, each the rectangle cut by the two lines that bound it.
    const int pieces = static_cast<int>(std::ceil(sweep / 90.0f - 1e-4f));
    for (int p = 0; p < std::max(pieces, 1); ++p) {
        // The end of one piece and the start of the next come from the same expression, so the
        // pieces meet without a gap.
        const float a = low + (high - low) * static_cast<float>(p) / static_cast<float>(std::max(pieces, 1));
        const float b =
            low + (high - low) * static_cast<float>(p + 1) / static_cast<float>(std::max(pieces, 1));
        Polygon polygon;
        polygon.corners[0] = {{v.x, v.y}, {uv.x, uv.y}};
        polygon.corners[1] = {{v.x, v.w}, {uv.x, uv.w}};
        polygon.corners[2] = {{v.z, v.w}, {uv.z, uv.w}};
        polygon.corners[3] = {{v.z, v.y}, {uv.z, uv.y}};
        polygon.count = 4;
        const Vector2 from(std::cos(a * pi / 180), std::sin(a * pi / 180));
        const Vector2 to(std::cos(b * pi / 180), std::sin(b * pi / 180));
        ClipByLine(polygon, pivot, from);  // Counter-clockwise of the first edge...
        // Negating the direction swaps the side that is kept. For edges at 0 and 90 degrees the
        // first cut keeps points above the pivot and this one keeps those to its right, leaving
        // the upper right quarter.
        ClipByLine(polygon, pivot, -to);   // ... and clockwise of the second.
        if (polygon.count < 3) continue;
        // Earlier pieces are already in the helper, so this piece's indices are offset by the
        // count before its own vertices are added.
        const int first = helper.currentVertCount();
        for (std::size_t i = 0; i < polygon.count; ++i)
            helper.AddVert(Vector3(polygon.corners[i].position, 0), color(), polygon.corners[i].uv);
        // A convex polygon can be drawn as a fan from its first corner: five corners give three
        // triangles.
        for (int i = 1; i + 1 < static_cast<int>(polygon.count); ++i)
            helper.AddTriangle(first, first + i, first + i + 1);
    }
}

// ---- raw images ----

void RawImage::Describe(TypeBuilder<RawImage>& type) {
    type.Field<&RawImage::textureRef>("texture").Field<&RawImage::uv>("uvRect");
}

// The quad depends on the rectangle and the uv rectangle, not on the texture, so only the material
// is marked dirty. SetUVRect is the reverse case and marks only the vertices.
void RawImage::SetTexture(Texture* value) {
    if (textureRef == value) return;
    textureRef = value;
    SetMaterialDirty();
}

void RawImage::SetUVRect(Rect value) {
    if (value == uv) return;
    uv = value;
    SetVerticesDirty();
}

Texture* RawImage::mainTexture() const {
    return textureRef.Raw();
}

void RawImage::SetNativeSize() {
    const Texture* shown = textureRef.Raw();
    if (!shown) return;
    RectTransform& rect = rectTransform();
    rect.SetAnchorMax(rect.anchorMin());
    // One texel becomes one unit, without the pixels-per-unit ratio that sprites use. A texture
    // 256 wide with a uv width of 0.5 gives 128, and a uv width of 2 gives 512, room for two
    // copies.
    rect.SetSizeDelta({std::round(static_cast<float>(shown->width()) * uv.width),
                       std::round(static_cast<float>(shown->height()) * uv.height)});
    SetAllDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& helper) {
    const Rect rect = rectTransform().rect();
    // The uv rectangle is passed on as it is, so values outside 0 to 1 are left to the texture's
    // wrap mode.
    AddQuad(helper, {rect.xMin(), rect.yMin()}, {rect.xMax(), rect.yMax()}, {uv.xMin(), uv.yMin()},
            {uv.xMax(), uv.yMax()}, color());
}

}  // namespace kiln::ui
