#pragma once
// Meshes: vertices with their attributes, and triangles in sub-meshes. The GPU copy is made again on the
// next draw after a change.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"

namespace kiln {

enum class PrimitiveType { Cube, Sphere, Plane, Quad };

/// How a vertex follows up to four bones: weights summing to 1, and indices into the renderer's bones.
struct BoneWeight {
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    std::int32_t boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
};

class Mesh;

/// One mesh placed for Mesh::CombineMeshes: which sub-mesh, where, and the light map part it uses.
struct CombineInstance {
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4 transform{1};
    /// Applied to the second texture coordinates (xy scale, zw offset) when combining with light map data.
    Vector4 lightmapScaleOffset{1, 1, 0, 0};
};

class Mesh : public Object {
public:
    Mesh();
    ~Mesh() override;

    const std::vector<Vector3>& vertices() const { return positions; }
    void SetVertices(std::vector<Vector3> value);
    int vertexCount() const { return static_cast<int>(positions.size()); }
    const std::vector<Vector3>& normals() const { return normalList; }
    void SetNormals(std::vector<Vector3> value);
    const std::vector<Vector2>& uv() const { return uvList; }
    void SetUV(std::vector<Vector2> value);
    const std::vector<Vector2>& uv2() const { return uv2List; }
    void SetUV2(std::vector<Vector2> value);
    const std::vector<Color>& colors() const { return colorList; }
    void SetColors(std::vector<Color> value);

    /// Per vertex, for skinned drawing; empty for a mesh that follows no bones.
    const std::vector<BoneWeight>& boneWeights() const { return weightList; }
    void SetBoneWeights(std::vector<BoneWeight> value);
    /// Per bone: the inverse of the bone's matrix relative to the mesh when it was bound.
    const std::vector<Matrix4x4>& bindposes() const { return bindposeList; }
    void SetBindposes(std::vector<Matrix4x4> value);

    /// Grows with every change of vertices, attributes or triangles (renderers that copy the mesh
    /// compare it).
    std::uint32_t version() const { return changes; }

    /// All sub-meshes' triangles, in order.
    std::vector<int> triangles() const;
    /// Replaces every sub-mesh with one. Throws std::out_of_range for an index past the vertices and
    /// std::invalid_argument for a count that is not a multiple of 3.
    void SetTriangles(std::vector<int> value);
    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    /// Adds or drops sub-meshes (new ones are empty).
    static constexpr int MaxSubMeshes = 4096;
    void SetSubMeshCount(int count);
    const std::vector<int>& GetTriangles(int subMesh) const;
    void SetTriangles(std::vector<int> value, int subMesh);

    const Bounds& bounds() const { return boundsValue; }
    void SetBounds(const Bounds& value) { boundsValue = value; }
    void RecalculateBounds();
    /// Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
    void RecalculateNormals();
    /// Drops every vertex, attribute and triangle.
    void Clear();

    /// New values for a run of vertices from `first`; an empty list leaves that attribute as it is.
    struct VertexRange {
        int first = 0;
        std::span<const Vector3> positions;
        std::span<const Vector3> normals;
        std::span<const Vector2> uv;
        std::span<const Vector2> uv2;
        std::span<const Color> colors;
    };
    /// Overwrites some vertices in place, keeping the vertex count, the attributes present and the
    /// triangles; the next draw sends only the changed vertices to the GPU. The bounds grow to hold new
    /// positions. Throws std::out_of_range for a run past the vertices and std::invalid_argument for
    /// lists of different lengths or an attribute the mesh does not have.
    void UpdateVertices(const VertexRange& range);

    /// Replaces this mesh with the instances' sub-meshes, each carried by its matrix (positions, and
    /// normals by the inverse transpose; a mirroring matrix turns the triangles round so that they keep
    /// facing out). Merged, every triangle goes into one sub-mesh; otherwise each instance becomes a
    /// sub-mesh of its own. Only the vertices a sub-mesh uses are taken; an attribute that some meshes
    /// lack gets the value a draw gives a missing one. With light map data each instance's second
    /// texture coordinates are scaled and offset by its lightmapScaleOffset. Bone weights are not
    /// kept. An instance may name this mesh itself. Throws std::invalid_argument for an instance
    /// without a mesh and std::out_of_range for a sub-mesh it does not have.
    void CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes = true,
                       bool useMatrices = true, bool hasLightmapData = false);

    /// A new mesh of a built-in shape, one unit across, centred on the origin (the plane is 10 units,
    /// facing up; the quad faces -z, towards a camera looking along +z).
    static Ref<Mesh> CreatePrimitive(PrimitiveType type);
    /// A shared mesh of a built-in shape, made once.
    static Mesh& Builtin(PrimitiveType type);

    // Drawing.
    /// Brings the GPU buffers in step; returns the vertex array, or 0 without a device or vertices.
    std::uint32_t Bind();
    /// Index range of a sub-mesh in the index buffer.
    struct Range {
        std::uint32_t start;
        std::uint32_t count;
    };
    Range SubMeshRange(int subMesh) const;
    void LoseDevice();

private:
    void CheckIndices(std::span<const int> indices) const;
    void Changed() {
        dirty = true;
        pending.clear();
        ++changes;
    }
    void UploadRange(int first, int count);
    std::vector<Vector3> positions;
    std::vector<Vector3> normalList;
    std::vector<Vector2> uvList;
    std::vector<Vector2> uv2List;
    std::vector<Color> colorList;
    std::vector<BoneWeight> weightList;
    std::vector<Matrix4x4> bindposeList;
    std::vector<std::vector<int>> subMeshes{1};
    std::uint32_t changes = 0;
    Bounds boundsValue;
    bool dirty = true;
    /// Vertex runs changed in place since the last upload, as [first, end) pairs, apart and in order.
    std::vector<std::pair<int, int>> pending;
    /// Where each attribute's block starts in the GPU buffer (position, normal, uv, uv2, colour); -1 for
    /// an attribute the last upload did not hold.
    std::ptrdiff_t blockOffsets[5] = {-1, -1, -1, -1, -1};
    std::uint32_t vertexArray = 0;
    std::uint32_t vertexBuffer = 0;
    std::uint32_t indexBuffer = 0;
};

}  // namespace kiln
