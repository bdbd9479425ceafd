#include "kiln/render/mesh.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <GLES3/gl3.h>

#include "kiln/render/graphics.h"
#include "kiln/render/render_state.h"

namespace kiln {

Mesh::Mesh() {
    RenderState::Get().meshes.push_back(this);
}

Mesh::~Mesh() {
    if (RenderState* state = RenderState::Peek()) {
        if (state->open) {
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
        }
        EraseValue(state->meshes, this);
    }
}

void Mesh::LoseDevice() {
    vertexArray = vertexBuffer = indexBuffer = 0;
    dirty = true;
}

void Mesh::SetVertices(std::vector<Vector3> value) {
    positions = std::move(value);
    Changed();
    RecalculateBounds();
}
void Mesh::SetNormals(std::vector<Vector3> value) {
    normalList = std::move(value);
    Changed();
}
void Mesh::SetUV(std::vector<Vector2> value) {
    uvList = std::move(value);
    Changed();
}
void Mesh::SetUV2(std::vector<Vector2> value) {
    uv2List = std::move(value);
    Changed();
}
void Mesh::SetColors(std::vector<Color> value) {
    colorList = std::move(value);
    Changed();
}
void Mesh::SetBoneWeights(std::vector<BoneWeight> value) {
    weightList = std::move(value);
    Changed();
}
void Mesh::SetBindposes(std::vector<Matrix4x4> value) {
    bindposeList = std::move(value);
    Changed();
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const std::vector<int>& sub : subMeshes) all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::CheckIndices(std::span<const int> indices) const {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("a triangle list of " + std::to_string(indices.size()) +
                                    " indices is not a multiple of 3");
    for (const int index : indices)
        if (index < 0 || index >= vertexCount())
            throw std::out_of_range("triangle index " + std::to_string(index) + " is outside the " +
                                    std::to_string(vertexCount()) + " vertices");
}

void Mesh::SetTriangles(std::vector<int> value) {
    CheckIndices(value);
    subMeshes.assign(1, std::move(value));
    Changed();
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 1) throw std::out_of_range("a mesh has at least one sub-mesh");
    subMeshes.resize(static_cast<std::size_t>(count));
    Changed();
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("no sub-mesh " + std::to_string(subMesh));
    return subMeshes[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetTriangles(std::vector<int> value, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("no sub-mesh " + std::to_string(subMesh));
    CheckIndices(value);
    subMeshes[static_cast<std::size_t>(subMesh)] = std::move(value);
    Changed();
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        boundsValue = Bounds{};
        return;
    }
    Vector3 low = positions[0], high = positions[0];
    for (const Vector3& p : positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    boundsValue = Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> sums(positions.size(), Vector3(0));
    for (const std::vector<int>& sub : subMeshes)
        for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
            const auto a = static_cast<std::size_t>(sub[i]), b = static_cast<std::size_t>(sub[i + 1]),
                       c = static_cast<std::size_t>(sub[i + 2]);
            // Clockwise triangles face the viewer in a left-handed space.
            const Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            sums[a] += face;
            sums[b] += face;
            sums[c] += face;
        }
    for (Vector3& n : sums) {
        const float length = glm::length(n);
        n = length > 0 ? n / length : Vector3(0, 1, 0);
    }
    normalList = std::move(sums);
    Changed();
}

void Mesh::Clear() {
    positions.clear();
    normalList.clear();
    uvList.clear();
    uv2List.clear();
    colorList.clear();
    weightList.clear();
    bindposeList.clear();
    subMeshes.assign(1, {});
    boundsValue = Bounds{};
    Changed();
}

Mesh::Range Mesh::SubMeshRange(int subMesh) const {
    std::uint32_t start = 0;
    for (int i = 0; i < subMesh; ++i)
        start += static_cast<std::uint32_t>(subMeshes[static_cast<std::size_t>(i)].size());
    return {start, static_cast<std::uint32_t>(subMeshes[static_cast<std::size_t>(subMesh)].size())};
}

std::uint32_t Mesh::Bind() {
    if (!Graphics::Available() || positions.empty()) return 0;
    if (!vertexArray) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        dirty = true;
    }
    glBindVertexArray(vertexArray);
    if (!dirty) return vertexArray;
    dirty = false;
    // One buffer, each attribute in a block of its own; attributes that the mesh lacks get constants.
    const std::size_t n = positions.size();
    const bool hasNormals = normalList.size() == n, hasUV = uvList.size() == n, hasUV2 = uv2List.size() == n,
               hasColors = colorList.size() == n;
    const std::size_t size = n * sizeof(Vector3) * (1 + hasNormals) + n * sizeof(Vector2) * (hasUV + hasUV2) +
                             (hasColors ? n * sizeof(Color) : 0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
    std::size_t offset = 0;
    const auto block = [&](GLuint location, GLint components, const void* data, std::size_t bytes) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(offset));
        offset += bytes;
    };
    block(0, 3, positions.data(), n * sizeof(Vector3));
    if (hasNormals)
        block(1, 3, normalList.data(), n * sizeof(Vector3));
    else {
        glDisableVertexAttribArray(1);
        glVertexAttrib3f(1, 0, 0, -1);
    }
    if (hasUV)
        block(2, 2, uvList.data(), n * sizeof(Vector2));
    else {
        glDisableVertexAttribArray(2);
        glVertexAttrib2f(2, 0, 0);
    }
    if (hasUV2)
        block(3, 2, uv2List.data(), n * sizeof(Vector2));
    else {
        glDisableVertexAttribArray(3);
        glVertexAttrib2f(3, 0, 0);
    }
    if (hasColors)
        block(4, 4, colorList.data(), n * sizeof(Color));
    else {
        glDisableVertexAttribArray(4);
        glVertexAttrib4f(4, 1, 1, 1, 1);
    }
    std::vector<std::uint32_t> indices;
    for (const std::vector<int>& sub : subMeshes)
        for (const int index : sub) indices.push_back(static_cast<std::uint32_t>(index));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    return vertexArray;
}

// ---- built-in shapes ----

namespace {

/// Adds a quad with corners in clockwise order as seen from its front.
void AddQuad(std::vector<Vector3>& v, std::vector<Vector3>& n, std::vector<Vector2>& uv, std::vector<int>& t,
             Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    const int base = static_cast<int>(v.size());
    v.insert(v.end(), {a, b, c, d});
    n.insert(n.end(), {normal, normal, normal, normal});
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

Ref<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    Ref<Mesh> mesh = New<Mesh>();
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    switch (type) {
        case PrimitiveType::Quad:
            // Faces -z: seen from a camera looking along +z, a (bottom left), b (top left), c, d clockwise.
            AddQuad(v, n, uv, t, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0},
                    {0, 0, -1});
            mesh->SetName("Quad");
            break;
        case PrimitiveType::Plane: {
            // Ten by ten units in the xz plane, facing up, in 10 x 10 cells.
            constexpr int cells = 10;
            for (int z = 0; z <= cells; ++z)
                for (int x = 0; x <= cells; ++x) {
                    v.push_back({5.0f - static_cast<float>(x), 0, 5.0f - static_cast<float>(z)});
                    n.push_back({0, 1, 0});
                    uv.push_back({static_cast<float>(x) / cells, static_cast<float>(z) / cells});
                }
            for (int z = 0; z < cells; ++z)
                for (int x = 0; x < cells; ++x) {
                    const int i = z * (cells + 1) + x;
                    t.insert(t.end(), {i, i + cells + 1, i + 1, i + 1, i + cells + 1, i + cells + 2});
                }
            mesh->SetName("Plane");
            break;
        }
        case PrimitiveType::Cube: {
            const float h = 0.5f;
            AddQuad(v, n, uv, t, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h},
                    {0, 0, -1});                                                              // front (-z)
            AddQuad(v, n, uv, t, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});  // back (+z)
            AddQuad(v, n, uv, t, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});  // left
            AddQuad(v, n, uv, t, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});       // right
            AddQuad(v, n, uv, t, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});       // top
            AddQuad(v, n, uv, t, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});  // bottom
            mesh->SetName("Cube");
            break;
        }
        case PrimitiveType::Sphere: {
            constexpr int rings = 16, segments = 24;
            constexpr float pi = 3.14159265358979f;
            for (int r = 0; r <= rings; ++r) {
                const float polar = pi * static_cast<float>(r) / rings;
                for (int s = 0; s <= segments; ++s) {
                    const float azimuth = 2 * pi * static_cast<float>(s) / segments;
                    const Vector3 p{std::sin(polar) * std::cos(azimuth), -std::cos(polar),
                                    std::sin(polar) * std::sin(azimuth)};
                    v.push_back(p * 0.5f);
                    n.push_back(p);
                    uv.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / rings});
                }
            }
            for (int r = 0; r < rings; ++r)
                for (int s = 0; s < segments; ++s) {
                    const int i = r * (segments + 1) + s, up = i + segments + 1;
                    t.insert(t.end(), {i, up, i + 1, i + 1, up, up + 1});
                }
            mesh->SetName("Sphere");
            break;
        }
    }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

Mesh& Mesh::Builtin(PrimitiveType type) {
    RenderState& state = RenderState::Get();
    if (state.builtinMeshes.empty()) state.builtinMeshes.resize(4);
    Ref<Mesh>& slot = state.builtinMeshes[static_cast<std::size_t>(type)];
    if (!slot) slot = CreatePrimitive(type);
    return *slot;
}

}  // namespace kiln
