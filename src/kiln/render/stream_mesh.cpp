/*
 * Holds a vertex array with one vertex and one index buffer for geometry that is replaced often.
 * Both uploads first go through Make, which creates the GL objects when there are none or when
 * their device is gone, and otherwise just binds the vertex array. Drawing creates nothing, so it
 * has no effect until an upload has succeeded.
 */
#include "kiln/render/stream_mesh.h"

#include <cstddef>

#include <GLES3/gl3.h>

#include "kiln/render/graphics.h"
#include "kiln/render/render_state.h"

namespace kiln {

// Names from a closed or earlier device are not deleted, since the same numbers may belong to
// other objects in a new context.
StreamMesh::~StreamMesh() {
    if (Lost()) return;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

bool StreamMesh::Lost() const {
    const RenderState* state = RenderState::Peek();
    return !vertexArray || !state || !state->open || state->deviceGeneration != generation;
}

// Leaves the vertex array bound on both successful paths, which the uploads rely on.
bool StreamMesh::Make() {
    if (!Graphics::Available()) return false;
    if (!Lost()) {
        glBindVertexArray(vertexArray);
        return true;
    }
    generation = RenderState::Get().deviceGeneration;
    // Fresh buffers have no storage, so Stream must allocate even for data that fitted the old
    // ones.
    vertexCapacity = indexCapacity = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(StreamVertex));
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(StreamVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(StreamVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(StreamVertex, uv)));
    glDisableVertexAttribArray(3);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(StreamVertex, color)));
    return true;
}

namespace {

/// Writes `bytes` into the bound buffer, growing it (to the next power of two) only when too small.
void Stream(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
    if (bytes > capacity) {
        // From nothing, 1000 bytes allocate 1024; a later upload of 600 bytes reuses that storage.
        std::size_t size = capacity ? capacity : 256;
        while (size < bytes) size *= 2;
        glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
        capacity = size;
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

bool StreamMesh::SetVertices(std::span<const StreamVertex> vertices) {
    if (!Make()) return false;
    // The array buffer binding is not part of the vertex array state, so Make does not restore it.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    Stream(GL_ARRAY_BUFFER, vertexCapacity, vertices.data(), vertices.size_bytes());
    return true;
}

bool StreamMesh::SetIndices(std::span<const std::uint32_t> indices) {
    if (!Make()) return false;
    // No bind is needed here: the index buffer binding belongs to the vertex array that Make has
    // bound.
    Stream(GL_ELEMENT_ARRAY_BUFFER, indexCapacity, indices.data(), indices.size_bytes());
    return true;
}

bool StreamMesh::Bind() {
    if (Lost()) return false;
    glBindVertexArray(vertexArray);
    // The second texture coordinate is a constant, as for meshes without one.
    glVertexAttrib2f(3, 0, 0);
    return true;
}

void StreamMesh::Draw(std::uint32_t start, std::uint32_t count) {
    if (!count || !Bind()) return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(start) * sizeof(std::uint32_t)));
}

}  // namespace kiln
