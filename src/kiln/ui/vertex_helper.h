#pragma once
// The mesh builder: the vertices and triangles a graphic fills when its mesh is rebuilt, and the hook
// through which mesh effects change them afterwards.

#include <cstdint>
#include <vector>

#include "kiln/math/math.h"

namespace kiln::ui {

/// One UI vertex: position in the graphic's own space, colour, two texture coordinates and a normal.
/// The second coordinate and the normal carry grey mode and the overlay colour to the UI shaders.
struct UIVertex {
    Vector3 position{0};
    Color color{1, 1, 1, 1};
    Vector2 uv0{0};
    Vector2 uv1{0};
    Vector3 normal{0, 0, -1};
};

class VertexHelper {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(indices.size()); }

    void AddVert(const UIVertex& vertex) { vertices.push_back(vertex); }
    void AddVert(Vector3 position, Color color, Vector2 uv0) {
        UIVertex vertex;
        vertex.position = position;
        vertex.color = color;
        vertex.uv0 = uv0;
        vertices.push_back(vertex);
    }
    /// Throws std::out_of_range for an index past the vertices added so far.
    void AddTriangle(int a, int b, int c);
    /// Four vertices in order round the quad and its two triangles (0, 1, 2), (2, 3, 0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);

    /// The triangles as a list of their corners, three a triangle, in order: a quad added by
    /// AddUIVertexQuad gives its corners 0, 1, 2, 2, 3, 0.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    /// Sets the normal of every vertex added so far.
    void SetUINormal(Vector3 normal);
    /// Sets the second texture coordinate of every vertex added so far.
    void SetUIVertexUv1(Vector2 uv1);

    std::vector<UIVertex>& Vertices() { return vertices; }
    const std::vector<UIVertex>& Vertices() const { return vertices; }
    const std::vector<std::uint32_t>& Indices() const { return indices; }

private:
    std::vector<UIVertex> vertices;
    std::vector<std::uint32_t> indices;
};

/// A component that changes the mesh of the graphic on its object after the graphic has filled it
/// (outlines, shadows, gradients). Enabled modifiers run in the order of the object's components.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& helper) = 0;
};

}  // namespace kiln::ui
