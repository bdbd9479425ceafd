#pragma once
// Sprites: a part of a texture with a pivot, a border for nine-slicing, a size in world units and the
// mesh it is drawn with; and the renderer that draws one in the scene.
//
// A tight sprite's mesh is the convex hull of its non-transparent pixels (pixel corners, collinear
// points dropped), fanned into triangles; a sprite whose part of the texture is wholly opaque or wholly
// clear, or a full-rect sprite, is the quad of its rect: (x0, y0), (x0, y1), (x1, y1), (x1, y0) with the
// triangles (0, 1, 2), (2, 3, 0).

#include <cstdint>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/renderer.h"

namespace kiln {

class Mesh;
class Texture2D;

enum class SpriteMeshType { FullRect = 0, Tight = 1 };

class Sprite : public Object {
public:
    static void Describe(TypeBuilder<Sprite>& type);
    ~Sprite() override;

    /// A sprite of `rect` (pixels of `texture`) with its pivot given from 0 to 1 across the rect and
    /// `border` (left, bottom, right, top) in pixels. Throws std::invalid_argument for a null texture, a
    /// rect outside it or a pixels-per-unit not above 0.
    static Ref<Sprite> Create(Texture2D* texture, const Rect& rect, Vector2 pivot, float pixelsPerUnit = 100,
                              SpriteMeshType meshType = SpriteMeshType::Tight, Vector4 border = Vector4(0));

    Texture2D* texture() const { return textureRef.Raw(); }
    /// The sprite's part of the texture in pixels.
    const Rect& rect() const { return rectValue; }
    /// Where the sprite is drawn from in its texture; the rect, as sprites are not packed.
    const Rect& textureRect() const { return rectValue; }
    /// The pivot in pixels from the rect's bottom-left corner.
    Vector2 pivot() const { return pivotPixels; }
    /// Left, bottom, right, top, in pixels.
    Vector4 border() const { return borderValue; }
    float pixelsPerUnit() const { return unitPixels; }
    bool packed() const { return false; }
    /// Transparent pixels trimmed from the sides (left, bottom, right, top); none, as sprites are not
    /// packed.
    Vector4 padding() const { return Vector4(0); }
    /// The rect in texture coordinates (left, bottom, right, top), and the same inside the border.
    Vector4 outerUV() const;
    Vector4 innerUV() const;

    /// The mesh in local units, the pivot at the origin.
    const std::vector<Vector2>& vertices() const { return Built().vertexList; }
    const std::vector<Vector2>& uv() const { return Built().uvList; }
    const std::vector<std::uint16_t>& triangles() const { return Built().triangleList; }
    /// The box of the rect in local units.
    const Bounds& bounds() const { return Built().boundsValue; }

    /// The mesh drawn by sprite renderers, made on first use.
    Mesh& DrawMesh();

private:
    /// The sprite with its mesh made (a sprite read from a scene makes it on first use).
    const Sprite& Built() const;
    void Build();
    Ref<Texture2D> textureRef;
    Rect rectValue;
    Vector2 pivotPixels{0};
    Vector4 borderValue{0};
    float unitPixels = 100;
    std::int32_t meshType = static_cast<std::int32_t>(SpriteMeshType::Tight);
    bool built = false;
    std::vector<Vector2> vertexList;
    std::vector<Vector2> uvList;
    std::vector<std::uint16_t> triangleList;
    Bounds boundsValue;
    Ref<Mesh> mesh;
};

/// Draws a sprite in the scene on its object's x-y plane, facing -z, with a colour and mirroring. The
/// drawing mode is simple: the sprite's own mesh at its own size.
class SpriteRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<SpriteRenderer>& type);
    void Awake() override;

    Sprite* sprite() const { return spriteRef.Raw(); }
    void SetSprite(Sprite* value) { spriteRef = value; }
    /// Multiplies the sprite's pixels (through the vertex colour).
    Color color = Color::White();
    /// Mirrors the sprite around its pivot.
    bool flipX = false;
    bool flipY = false;

    Bounds bounds() const override;
    int DrawCount() const override;
    void DrawSubMesh(int subMesh) override;
    Matrix4x4 DrawMatrix() const override;
    const PropertySheet* OwnProperties() const override;

private:
    Ref<Sprite> spriteRef;
    mutable PropertySheet own;
    mutable const Texture2D* ownTexture = nullptr;
};

}  // namespace kiln
