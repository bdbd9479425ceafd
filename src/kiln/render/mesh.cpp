/*
 * Keeps a mesh's vertex lists and sub-meshes in memory and copies them to GL buffers when Bind
 * finds them out of step. Calls that replace whole lists go through Changed, which marks the mesh
 * for a full upload; UpdateVertices edits in place and notes the touched runs in pending, which
 * the next Bind sends through UploadRange. The version counter rises on both paths. Vertices have
 * to be set before triangles, because indices are checked against the vertex count of that moment.
 * The built-in shapes at the end are filled through the same public setters.
 */
#include "kiln/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <GLES3/gl3.h>

#include "kiln/render/graphics.h"
#include "kiln/render/render_state.h"

namespace kiln {

// The state's list holds plain pointers, so the destructor has to take this one out again.
Mesh::Mesh() {
    RenderState::Get().meshes.push_back(this);
}

Mesh::~Mesh() {
    if (RenderState* state = RenderState::Peek()) {
        // GL is called only while the state is open. The delete calls ignore the name 0, so a mesh
        // that was never drawn needs no test of its own.
        if (state->open) {
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
        }
        EraseValue(state->meshes, this);
    }
}

// Forgets the GL names without any GL call. The zero vertexArray makes the next Bind create new
// objects, and dirty makes it send everything again from the lists kept here.
void Mesh::LoseDevice() {
    vertexArray = vertexBuffer = indexBuffer = 0;
    dirty = true;
}

// Replaces the positions only; triangles and the other lists stay as they are. The bounds are
// worked out anew, so a value given through SetBounds before this call is lost.
void Mesh::SetVertices(std::vector<Vector3> value) {
    positions = std::move(value);
    Changed();
    RecalculateBounds();
}
// The length is not checked here. Bind and CombineMeshes use an attribute list only when it has
// one entry per vertex, so lists may be set in any order while a mesh is being built. The same
// holds for the texture coordinates and colours below.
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
// Bind sends neither weights nor bind poses to the GPU. Changed still matters here, as it raises
// the version that holders of a copy compare.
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

// Runs before anything is assigned, so a throw leaves the mesh as it was. An empty list passes.
// With 4 vertices the indices 0 to 3 are accepted and 4 throws.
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

// The lower limit keeps the list of sub-meshes from ever being empty; Clear and CombineMeshes
// leave at least one as well.
void Mesh::SetSubMeshCount(int count) {
    if (count < 1) throw std::out_of_range("a mesh has at least one sub-mesh");
    // A draw a sub-mesh: far more than any renderer's materials, and a count from a script cannot take
    // all of memory.
    if (count > MaxSubMeshes)
        throw std::out_of_range("a mesh has at most " + std::to_string(MaxSubMeshes) + " sub-meshes, not " +
                                std::to_string(count));
    subMeshes.resize(static_cast<std::size_t>(count));
    Changed();
}

// The reference points into the mesh itself, so it should not be held across a call that replaces
// the triangles or changes the number of sub-meshes.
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
        // Without vertices there is no first position to start from, so the bounds go back to
        // their default.
        boundsValue = Bounds{};
        return;
    }
    Vector3 low = positions[0], high = positions[0];
    for (const Vector3& p : positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Bounds hold a centre and half sizes: positions from x = -1 to x = 3 give centre 1 and extent
    // 2.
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
            // The cross product is twice as long as the triangle's area, so adding it unscaled
            // gives large triangles more say: right-angled sides of 2 and 2 add a vector of length
            // 4, sides of 1 and 1 one of length 1.
            sums[a] += face;
            sums[b] += face;
            sums[c] += face;
        }
    for (Vector3& n : sums) {
        // A vertex that no triangle uses, or whose faces cancel out, has a sum of length 0. It
        // gets straight up, which avoids dividing by zero.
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

// Checks every list and the range before the first write, so a throw leaves the mesh untouched.
// Then it copies the values, widens the bounds and records the run for the next Bind.
void Mesh::UpdateVertices(const VertexRange& range) {
    std::size_t count = 0;
    // Checks one list against the mesh and against the lists before it. Empty lists are passed
    // over, and the first one with entries fixes the count that the others must match.
    const auto length = [&](std::size_t size, std::size_t have, const char* name) {
        if (size == 0) return;
        if (have != positions.size())
            throw std::invalid_argument(std::string("the mesh has no ") + name + " to update");
        if (count != 0 && size != count)
            throw std::invalid_argument("the lists of a vertex update differ in length");
        count = size;
    };
    length(range.positions.size(), positions.size(), "positions");
    length(range.normals.size(), normalList.size(), "normals");
    length(range.uv.size(), uvList.size(), "texture coordinates");
    length(range.uv2.size(), uv2List.size(), "second texture coordinates");
    length(range.colors.size(), colorList.size(), "colours");
    // With 10 vertices and first = 8, two values fit and three throw. The sign is tested first
    // because the cast would turn a negative number into a huge one.
    if (range.first < 0 || static_cast<std::size_t>(range.first) + count > positions.size())
        throw std::out_of_range("vertices " + std::to_string(range.first) + " to " +
                                std::to_string(range.first + static_cast<int>(count)) + " are outside the " +
                                std::to_string(vertexCount()) + " vertices");
    if (count == 0) return;
    const auto at = static_cast<std::ptrdiff_t>(range.first);
    std::copy(range.positions.begin(), range.positions.end(), positions.begin() + at);
    std::copy(range.normals.begin(), range.normals.end(), normalList.begin() + at);
    std::copy(range.uv.begin(), range.uv.end(), uvList.begin() + at);
    std::copy(range.uv2.begin(), range.uv2.end(), uv2List.begin() + at);
    std::copy(range.colors.begin(), range.colors.end(), colorList.begin() + at);
    if (!range.positions.empty()) {
        // The old box is the starting point, so bounds only grow here. Moving a vertex inwards
        // leaves them too large until RecalculateBounds is called.
        Vector3 low = boundsValue.center - boundsValue.extents,
                high = boundsValue.center + boundsValue.extents;
        for (const Vector3& p : range.positions) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        boundsValue = Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
    }
    // Counted by hand because Changed would also set dirty and so force the full upload that this
    // method exists to avoid.
    ++changes;
    if (dirty) return;  // The whole mesh goes up anyway.
    // Keep the runs apart and in order; runs that touch or overlap become one.
    int first = range.first, end = range.first + static_cast<int>(count);
    auto it = pending.begin();
    while (it != pending.end() && it->second < first) ++it;
    // The loop above stopped at the first run that ends at or after the new one's start. With [0,
    // 4) and [10, 12) pending, a new run [4, 10) touches both, absorbs them in turn and goes in as
    // [0, 12).
    while (it != pending.end() && it->first <= end) {
        first = std::min(first, it->first);
        end = std::max(end, it->second);
        it = pending.erase(it);
    }
    // The iterator now stands where the absorbed runs were, so inserting there keeps the list
    // sorted. Folding the whole list into its span relies on that order.
    pending.insert(it, {first, end});
    // Many scattered runs cost more calls than one upload of their span.
    if (pending.size() > 32) pending.assign(1, {pending.front().first, pending.back().second});
}

// Sends the vertices [first, first + count) of each attribute to its own block. Bind must have
// bound the vertex buffer, and the blocks must still be laid out as in the last full upload.
void Mesh::UploadRange(int first, int count) {
    const auto n = static_cast<std::size_t>(count);
    const auto from = static_cast<std::size_t>(first);
    const auto send = [&](int location, const void* data, std::size_t size) {
        // The location doubles as the index into blockOffsets. A list that did not match the
        // vertex count at the last upload has no block, so there is nothing to overwrite.
        if (blockOffsets[location] < 0) return;
        // With 100 vertices, the normals' block starts at byte 1200; a run from vertex 10 with 5
        // entries writes 60 bytes at 1200 + 10 * 12 = 1320.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(blockOffsets[location] + from * size),
                        static_cast<GLsizeiptr>(n * size), data);
    };
    send(0, positions.data() + from, sizeof(Vector3));
    if (!normalList.empty()) send(1, normalList.data() + from, sizeof(Vector3));
    if (!uvList.empty()) send(2, uvList.data() + from, sizeof(Vector2));
    if (!uv2List.empty()) send(3, uv2List.data() + from, sizeof(Vector2));
    if (!colorList.empty()) send(4, colorList.data() + from, sizeof(Color));
}

// Checks all instances, settles which attributes the result has, builds new lists and only then
// replaces the mesh's own. No instances at all give an empty mesh with one empty sub-mesh.
void Mesh::CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes, bool useMatrices,
                         bool hasLightmapData) {
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const CombineInstance& instance = instances[i];
        if (!instance.mesh)
            throw std::invalid_argument("combine instance " + std::to_string(i) + " has no mesh");
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->subMeshCount())
            throw std::out_of_range("combine instance " + std::to_string(i) + " names sub-mesh " +
                                    std::to_string(instance.subMeshIndex) + " of a mesh with " +
                                    std::to_string(instance.mesh->subMeshCount()));
    }
    const auto has = [&](auto member) {
        for (const CombineInstance& instance : instances) {
            const Mesh& mesh = *instance.mesh;
            if (!(mesh.*member).empty() && (mesh.*member).size() == mesh.positions.size()) return true;
        }
        return false;
    };
    // With light map data, first texture coordinates alone are enough to create second ones, since
    // they serve as the fallback below.
    const bool withNormals = has(&Mesh::normalList), withUV = has(&Mesh::uvList),
               withUV2 = has(&Mesh::uv2List) || (hasLightmapData && withUV),
               withColors = has(&Mesh::colorList);
    // Built aside: an instance may be this mesh.
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv, uv2;
    std::vector<Color> colors;
    std::vector<std::vector<int>> subs(mergeSubMeshes ? 1 : std::max<std::size_t>(1, instances.size()));
    std::vector<int> remap;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const CombineInstance& instance = instances[i];
        const Mesh& source = *instance.mesh;
        const std::size_t count = source.positions.size();
        const Matrix4x4 matrix = useMatrices ? instance.transform : Matrix4x4(1);
        // Normals need the inverse transpose to stay at right angles to a stretched surface.
        // Scaling x by 2 turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising; the plain
        // matrix would give (2, 1, 0), which leans the wrong way.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
        // A negative determinant means that the matrix mirrors, for example a scale of -1 on a
        // single axis; two mirrored axes cancel out and give false.
        const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0;
        const bool ownNormals = source.normalList.size() == count, ownUV = source.uvList.size() == count,
                   ownUV2 = source.uv2List.size() == count, ownColors = source.colorList.size() == count;
        // Maps a source vertex to its place in the result, -1 until it is first used. It is reset
        // for each instance, so corners within one share vertices while two instances of the same
        // mesh get separate ones.
        remap.assign(count, -1);
        std::vector<int>& into = subs[mergeSubMeshes ? 0 : i];
        const std::vector<int>& triangles = source.subMeshes[static_cast<std::size_t>(instance.subMeshIndex)];
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            // Vertices set after the triangles may have left indices behind: such triangles are dropped.
            if (static_cast<std::size_t>(std::max({triangles[t], triangles[t + 1], triangles[t + 2]})) >=
                count)
                continue;
            int corner[3];
            for (int k = 0; k < 3; ++k) {
                const auto index = static_cast<std::size_t>(triangles[t + static_cast<std::size_t>(k)]);
                if (remap[index] < 0) {
                    // Read before the push, so it is the index that the new vertex is about to
                    // get. Each list below must receive exactly one entry for it, or the lists
                    // would fall out of step.
                    remap[index] = static_cast<int>(v.size());
                    v.push_back(math::MultiplyPoint(matrix, source.positions[index]));
                    if (withNormals) {
                        const Vector3 normal =
                            ownNormals ? normalMatrix * source.normalList[index] : Vector3(0, 0, -1);
                        const float length = glm::length(normal);
                        n.push_back(length > 0 ? normal / length : normal);
                    }
                    if (withUV) uv.push_back(ownUV ? source.uvList[index] : Vector2(0));
                    if (withUV2) {
                        // Prefers the mesh's own second coordinates, then its first ones, then
                        // zero.
                        Vector2 second = ownUV2  ? source.uv2List[index]
                                         : ownUV ? source.uvList[index]
                                                 : Vector2(0);
                        // A scale of (0.5, 0.5) and an offset of (0.5, 0) carry (1, 0.5) to (1,
                        // 0.25), which lies in the right half of the shared map.
                        if (hasLightmapData)
                            second = second * Vector2(instance.lightmapScaleOffset.x,
                                                      instance.lightmapScaleOffset.y) +
                                     Vector2(instance.lightmapScaleOffset.z, instance.lightmapScaleOffset.w);
                        uv2.push_back(second);
                    }
                    if (withColors) colors.push_back(ownColors ? source.colorList[index] : Color{1, 1, 1, 1});
                }
                corner[k] = remap[index];
            }
            // Mirroring reverses the winding, so two corners are swapped to keep the same side
            // facing the viewer.
            if (mirrored)
                into.insert(into.end(), {corner[0], corner[2], corner[1]});
            else
                into.insert(into.end(), {corner[0], corner[1], corner[2]});
        }
    }
    positions = std::move(v);
    normalList = std::move(n);
    uvList = std::move(uv);
    uv2List = std::move(uv2);
    colorList = std::move(colors);
    weightList.clear();
    bindposeList.clear();
    subMeshes = std::move(subs);
    // Has to follow the move of the new positions, from which it computes the box.
    RecalculateBounds();
    Changed();
}

// Counted in indices, not bytes, and in the order in which Bind joins the sub-meshes. Sizes of 6,
// 3 and 12 put sub-mesh 2 at start 9 with count 12.
Mesh::Range Mesh::SubMeshRange(int subMesh) const {
    std::uint32_t start = 0;
    for (int i = 0; i < subMesh; ++i)
        start += static_cast<std::uint32_t>(subMeshes[static_cast<std::size_t>(i)].size());
    return {start, static_cast<std::uint32_t>(subMeshes[static_cast<std::size_t>(subMesh)].size())};
}

// Leaves the vertex array bound on success. A clean mesh costs only the binding, one with pending
// runs a few partial writes, and a dirty one a full upload.
std::uint32_t Mesh::Bind() {
    if (!Graphics::Available() || positions.empty()) return 0;
    if (!vertexArray) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        dirty = true;
    }
    glBindVertexArray(vertexArray);
    if (!dirty) {
        if (!pending.empty()) {
            // The array buffer binding is not part of the vertex array's state, so it has to be
            // set again before the partial writes.
            glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
            for (const auto& [first, end] : pending) UploadRange(first, end - first);
            pending.clear();
        }
        return vertexArray;
    }
    dirty = false;
    pending.clear();
    // One buffer, each attribute in a block of its own; attributes that the mesh lacks get constants.
    const std::size_t n = positions.size();
    // A list of any other length counts as missing, which keeps GL from reading past the end of a
    // block that is too short.
    const bool hasNormals = normalList.size() == n, hasUV = uvList.size() == n, hasUV2 = uv2List.size() == n,
               hasColors = colorList.size() == n;
    // The flags count as 0 or 1. For 100 vertices with normals and one set of texture coordinates
    // that is 100 * 12 * 2 + 100 * 8 = 3200 bytes, with blocks starting at 0, 1200 and 2400.
    const std::size_t size = n * sizeof(Vector3) * (1 + hasNormals) + n * sizeof(Vector2) * (hasUV + hasUV2) +
                             (hasColors ? n * sizeof(Color) : 0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
    std::size_t offset = 0;
    for (std::ptrdiff_t& start : blockOffsets) start = -1;
    const auto block = [&](GLuint location, GLint components, const void* data, std::size_t bytes) {
        blockOffsets[location] = static_cast<std::ptrdiff_t>(offset);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
        glEnableVertexAttribArray(location);
        // Stride 0 means tightly packed values, and the last argument is a byte offset into the
        // bound buffer rather than a real address.
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(offset));
        offset += bytes;
    };
    block(0, 3, positions.data(), n * sizeof(Vector3));
    if (hasNormals)
        block(1, 3, normalList.data(), n * sizeof(Vector3));
    else {
        // The vertex array remembers enabled attributes, so one that an earlier upload switched on
        // must be switched off once its list is gone. CombineMeshes fills in the same normal and
        // colour; change them together.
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
    // The element buffer binding is stored in the vertex array bound above, so callers need only
    // that array to draw with these indices.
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
    // Indices count from the vertices already present: with 4 of them, the new triangles are 4, 5,
    // 6 and 4, 6, 7. The normal is taken as given and has to agree with the corner order.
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
                    // x and z run down from 5 to -5 while the texture coordinates run up from 0 to
                    // 1.
                    v.push_back({5.0f - static_cast<float>(x), 0, 5.0f - static_cast<float>(z)});
                    n.push_back({0, 1, 0});
                    uv.push_back({static_cast<float>(x) / cells, static_cast<float>(z) / cells});
                }
            for (int z = 0; z < cells; ++z)
                for (int x = 0; x < cells; ++x) {
                    // A row has 11 vertices, one more than its cells. Cell (0, 0) gives the
                    // triangles 0, 11, 1 and 1, 11, 12, which are clockwise seen from above.
                    const int i = z * (cells + 1) + x;
                    t.insert(t.end(), {i, i + cells + 1, i + 1, i + 1, i + cells + 1, i + cells + 2});
                }
            mesh->SetName("Plane");
            break;
        }
        case PrimitiveType::Cube: {
            const float h = 0.5f;
            // Each face gets four vertices of its own, 24 in all, because a shared corner could
            // hold only one normal and the edges would look rounded.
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
                // Runs to segments inclusive: the last column repeats the first one's positions
                // with u = 1 instead of 0, so the texture closes without running backwards across
                // the seam.
                for (int s = 0; s <= segments; ++s) {
                    const float azimuth = 2 * pi * static_cast<float>(s) / segments;
                    const Vector3 p{std::sin(polar) * std::cos(azimuth), -std::cos(polar),
                                    std::sin(polar) * std::sin(azimuth)};
                    // The unit vector p is the normal as it stands, and half of it is the position
                    // on a sphere one unit across.
                    v.push_back(p * 0.5f);
                    n.push_back(p);
                    uv.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / rings});
                }
            }
            for (int r = 0; r < rings; ++r)
                for (int s = 0; s < segments; ++s) {
                    // Rows hold 25 vertices and start at the bottom pole: for r = 1 and s = 2, i
                    // is 27 and the vertex above it is 52.
                    const int i = r * (segments + 1) + s, up = i + segments + 1;
                    t.insert(t.end(), {i, up, i + 1, i + 1, up, up + 1});
                }
            mesh->SetName("Sphere");
            break;
        }
    }
    // Positions go first, since SetTriangles checks its indices against them.
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

Mesh& Mesh::Builtin(PrimitiveType type) {
    RenderState& state = RenderState::Get();
    // One slot for each PrimitiveType value, indexed by the enum; a new shape needs a larger
    // number here. A slot is filled on first request, and later callers get that same mesh, so a
    // change to it shows everywhere.
    if (state.builtinMeshes.empty()) state.builtinMeshes.resize(4);
    Ref<Mesh>& slot = state.builtinMeshes[static_cast<std::size_t>(type)];
    if (!slot) slot = CreatePrimitive(type);
    return *slot;
}

}  // namespace kiln
