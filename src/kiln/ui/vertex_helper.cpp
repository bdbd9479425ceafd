/*
 * Collects a mesh as vertices plus triples of indices into them, and can unroll it into a plain
 * list of corners. Vertices must be added before the triangles that use them.
 */
#include "kiln/ui/vertex_helper.h"

#include <stdexcept>
#include <string>

namespace kiln::ui {

void VertexHelper::AddTriangle(int a, int b, int c) {
    const int count = currentVertCount();
    // All three are checked before any is stored, so a throw leaves the index list in whole
    // triangles.
    for (const int index : {a, b, c})
        if (index < 0 || index >= count)
            throw std::out_of_range("triangle index " + std::to_string(index) + " outside the " +
                                    std::to_string(count) + " vertices");
    indices.push_back(static_cast<std::uint32_t>(a));
    indices.push_back(static_cast<std::uint32_t>(b));
    indices.push_back(static_cast<std::uint32_t>(c));
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    // Taken before the corners go in: with 4 vertices present the triangles are (4, 5, 6) and (6,
    // 7, 4).
    const int first = currentVertCount();
    for (const UIVertex& vertex : quad) vertices.push_back(vertex);
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first + 2, first + 3, first);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices.size());
    for (const std::uint32_t index : indices) stream.push_back(vertices[index]);
}

void VertexHelper::SetUINormal(Vector3 normal) {
    for (UIVertex& vertex : vertices) vertex.normal = normal;
}

void VertexHelper::SetUIVertexUv1(Vector2 uv1) {
    for (UIVertex& vertex : vertices) vertex.uv1 = uv1;
}

}  // namespace kiln::ui
