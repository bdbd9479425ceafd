/*
 * Cuts a rectangle out of a texture, turns it into a flat mesh and draws it. Creation checks its
 * input and builds the geometry at once; a sprite whose fields were filled in another way is built
 * when its geometry is first asked for. The build produces only CPU lists and bounds, and the Mesh
 * object is made from those lists at the first draw. The renderer borrows that mesh, passes the
 * texture through a property sheet of its own, mirrors through its matrix and tints through a
 * constant vertex attribute.
 */
#include "kiln/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <GLES3/gl3.h>

#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/render_state.h"
#include "kiln/render/texture.h"

namespace kiln {

// ---- sprites ----

void Sprite::Describe(TypeBuilder<Sprite>& type) {
    // Only the inputs of Build are listed; the vertex lists, bounds and mesh are derived from them
    // and made again when needed.
    type.Field<&Sprite::textureRef>("texture")
        .Field<&Sprite::rectValue>("rect")
        .Field<&Sprite::pivotPixels>("pivot")
        .Field<&Sprite::borderValue>("border")
        .Field<&Sprite::unitPixels>("pixelsPerUnit")
        .Field<&Sprite::meshType>("meshType");
}

Sprite::~Sprite() = default;

Ref<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, Vector2 pivot, float pixelsPerUnit,
                           SpriteMeshType meshType, Vector4 border) {
    if (!texture) throw std::invalid_argument("a sprite needs a texture");
    // A rect may touch the far edges: x 96 with width 32 fits a texture 128 pixels wide.
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.xMax() > static_cast<float>(texture->width()) ||
        rect.yMax() > static_cast<float>(texture->height()))
        throw std::invalid_argument("the sprite's rect lies outside its " + std::to_string(texture->width()) +
                                    " x " + std::to_string(texture->height()) + " texture");
    // Written as a negated comparison so that NaN is refused as well.
    if (!(pixelsPerUnit > 0)) throw std::invalid_argument("a sprite's pixels per unit must be above 0");
    Ref<Sprite> sprite = New<Sprite>();
    sprite->textureRef = texture;
    sprite->rectValue = rect;
    // The pivot comes in as a fraction and is kept in pixels: (0.5, 0) on a 64 x 32 rect becomes
    // (32, 0).
    sprite->pivotPixels = Vector2(pivot.x * rect.width, pivot.y * rect.height);
    sprite->borderValue = border;
    sprite->unitPixels = pixelsPerUnit;
    sprite->meshType = static_cast<std::int32_t>(meshType);
    sprite->SetName(texture->Name());
    sprite->Build();
    return sprite;
}

Vector4 Sprite::outerUV() const {
    const Texture2D* t = texture();
    if (!t) return Vector4(0, 0, 1, 1);
    const auto w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return {rectValue.xMin() / w, rectValue.yMin() / h, rectValue.xMax() / w, rectValue.yMax() / h};
}

// The border moves all four edges inwards before the division. With x from 32 to 96 in a texture
// 128 wide and borders of 8, the inner range is 40 / 128 = 0.3125 to 88 / 128 = 0.6875.
Vector4 Sprite::innerUV() const {
    const Texture2D* t = texture();
    if (!t) return Vector4(0, 0, 1, 1);
    const auto w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return {(rectValue.xMin() + borderValue.x) / w, (rectValue.yMin() + borderValue.y) / h,
            (rectValue.xMax() - borderValue.z) / w, (rectValue.yMax() - borderValue.w) / h};
}

// The const getters go through here, so the late build has to cast the const away.
const Sprite& Sprite::Built() const {
    if (!built) const_cast<Sprite*>(this)->Build();
    return *this;
}

namespace {

// Above 0 when o, a, b turn counter-clockwise, 0 when they lie on one line: (0, 0), (1, 0), (1, 1)
// gives 1.
double Cross(Vector2 o, Vector2 a, Vector2 b) {
    return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
}

/// The convex hull of the rect's non-transparent pixels, clockwise as seen from -z, in texture pixels;
/// empty when the rect is wholly opaque or wholly clear.
std::vector<Vector2> OpaqueHull(const Texture2D& texture, int x0, int y0, int x1, int y1) {
    const std::vector<Color32>& pixels = texture.GetPixels32();
    const int width = texture.width();
    std::vector<Vector2> points;
    bool clear = false;
    for (int y = y0; y < y1; ++y) {
        // Only the outermost visible pixels of a row can touch the hull, so a row adds just four
        // corners. Pixels 3 to 5 give the x values 3 and 6, as the right edge lies one past the
        // last pixel.
        int left = -1, right = -1;
        for (int x = x0; x < x1; ++x) {
            if (pixels[static_cast<std::size_t>(y * width + x)].a == 0) {
                clear = true;
                continue;
            }
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) continue;
        const auto fy = static_cast<float>(y);
        points.insert(points.end(), {{static_cast<float>(left), fy},
                                     {static_cast<float>(left), fy + 1},
                                     {static_cast<float>(right + 1), fy},
                                     {static_cast<float>(right + 1), fy + 1}});
    }
    // Nothing to trim or nothing to outline: the empty result makes Build fall back to the rect's
    // quad.
    if (!clear || points.empty()) return {};
    // Monotone chain: counter-clockwise with collinear points dropped, then reversed.
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<Vector2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vector2 p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The way back starts at the second to last point, as the last one already ends the lower
    // chain. The limit `lower` stops this pass from popping points of the first.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vector2 p = points[i];
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The second pass ends on the starting point again, so the last entry is a duplicate.
    hull.resize(k - 1);
    std::reverse(hull.begin(), hull.end());
    return hull;
}

}  // namespace

// Makes all derived data anew from the stored fields. The cached mesh is dropped too, or DrawMesh
// would go on returning the old shape.
void Sprite::Build() {
    built = true;
    vertexList.clear();
    uvList.clear();
    triangleList.clear();
    mesh = nullptr;
    const Texture2D* t = texture();
    const Vector2 tex =
        t ? Vector2(static_cast<float>(t->width()), static_cast<float>(t->height())) : Vector2(1);
    // Create refuses such values, but a sprite filled in from its described fields has not passed
    // that check.
    const float ppu = unitPixels > 0 ? unitPixels : 100;
    // The pivot in texture pixels, which becomes local (0, 0). With rect x 32, pivot x 16 and 100
    // pixels per unit, the left edge lands at (32 - 48) / 100 = -0.16.
    const Vector2 origin = Vector2(rectValue.x, rectValue.y) + pivotPixels;
    std::vector<Vector2> outline;
    if (t && meshType == static_cast<std::int32_t>(SpriteMeshType::Tight)) {
        // A fractional rect is widened to whole pixels. The clamps keep OpaqueHull inside the
        // pixel array even for a rect that Create has not checked, and x1 and y1 cannot fall below
        // x0 and y0.
        const int x0 = std::clamp(static_cast<int>(std::floor(rectValue.xMin())), 0, t->width());
        const int y0 = std::clamp(static_cast<int>(std::floor(rectValue.yMin())), 0, t->height());
        const int x1 = std::clamp(static_cast<int>(std::ceil(rectValue.xMax())), x0, t->width());
        const int y1 = std::clamp(static_cast<int>(std::ceil(rectValue.yMax())), y0, t->height());
        outline = OpaqueHull(*t, x0, y0, x1, y1);
    }
    if (outline.size() < 3)
        outline = {{rectValue.xMin(), rectValue.yMin()},
                   {rectValue.xMin(), rectValue.yMax()},
                   {rectValue.xMax(), rectValue.yMax()},
                   {rectValue.xMax(), rectValue.yMin()}};
    for (const Vector2 p : outline) {
        vertexList.push_back((p - origin) / ppu);
        uvList.push_back(p / tex);
    }
    if (outline.size() == 4) {
        triangleList = {0, 1, 2, 2, 3, 0};
    } else {
        // A fan around point 0 is enough because the hull is convex: five points give (0, 1, 2),
        // (0, 2, 3), (0, 3, 4).
        for (std::size_t i = 1; i + 1 < outline.size(); ++i)
            triangleList.insert(triangleList.end(),
                                {0, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1)});
    }
    // The bounds span the whole rect even when the hull is smaller.
    const Vector2 low = (Vector2(rectValue.x, rectValue.y) - origin) / ppu;
    const Vector2 size = Vector2(rectValue.width, rectValue.height) / ppu;
    boundsValue = Bounds{Vector3(low + size * 0.5f, 0), Vector3(size * 0.5f, 0)};
}

Mesh& Sprite::DrawMesh() {
    Built();
    if (!mesh) {
        mesh = New<Mesh>();
        mesh->SetName(Name());
        std::vector<Vector3> positions;
        for (const Vector2 v : vertexList) positions.emplace_back(v, 0);
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::vector<Vector3>(vertexList.size(), Vector3(0, 0, -1)));
        mesh->SetUV(uvList);
        mesh->SetTriangles(std::vector<int>(triangleList.begin(), triangleList.end()));
    }
    return *mesh;
}

// ---- sprite renderers ----

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& type) {
    type.Field<&SpriteRenderer::spriteRef>("sprite")
        .Field<&SpriteRenderer::color>("color")
        .Field<&SpriteRenderer::flipX>("flipX")
        .Field<&SpriteRenderer::flipY>("flipY");
}

void SpriteRenderer::Awake() {
    if (materials.empty())
        SetSharedMaterial(DefaultMaterial(RenderState::Get().spriteMaterial, "Kiln/Sprite"));
}

// The mirroring is multiplied on the right, so it acts in local space, where the pivot is the
// origin, before the object's own transform.
Matrix4x4 SpriteRenderer::DrawMatrix() const {
    const Matrix4x4& world = transform().localToWorldMatrix();
    if (!flipX && !flipY) return world;
    return world * glm::scale(Matrix4x4(1), Vector3(flipX ? -1 : 1, flipY ? -1 : 1, 1));
}

Bounds SpriteRenderer::bounds() const {
    const Sprite* s = sprite();
    if (!s) return Bounds{transform().position(), Vector3(0)};
    return TransformBounds(s->bounds(), DrawMatrix());
}

int SpriteRenderer::DrawCount() const {
    return sprite() ? 1 : 0;
}

// The sheet is written again only when the sprite's texture differs from the one written last.
// Losing the texture also rewrites the slot, with null, before null is returned.
const PropertySheet* SpriteRenderer::OwnProperties() const {
    const Texture2D* texture = sprite() ? sprite()->texture() : nullptr;
    if (texture != ownTexture) {
        own.Set(ShaderProperty::ToID("_MainTex"),
                TextureSlot{Ref<Texture>(const_cast<Texture2D*>(texture)), Vector2(1), Vector2(0)});
        ownTexture = texture;
    }
    return texture ? &own : nullptr;
}

void SpriteRenderer::DrawSubMesh(int subMesh) {
    Sprite* s = sprite();
    if (!s || subMesh != 0) return;
    Mesh& mesh = s->DrawMesh();
    if (!mesh.Bind()) return;
    const Mesh::Range range = mesh.SubMeshRange(0);
    // The sprite's mesh has no vertex colours: the renderer's colour is the attribute's constant.
    glVertexAttrib4f(4, color.r, color.g, color.b, color.a);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.start) * sizeof(std::uint32_t)));
    // A constant attribute is context state, not part of the vertex array, so the tint would carry
    // over to later meshes that have no colours.
    glVertexAttrib4f(4, 1, 1, 1, 1);
}

}  // namespace kiln
