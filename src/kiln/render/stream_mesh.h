#pragma once
// Vertices made again on the CPU for each change (particles, skinned meshes), streamed into GPU buffers
// that keep their size between frames (internal to kiln/render).

#include <cstdint>
#include <span>

#include "kiln/math/math.h"

namespace kiln {

/// One streamed vertex; its fields feed kiln_Position, kiln_Normal, kiln_UV and kiln_Color.
struct StreamVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color;
};

class StreamMesh {
public:
    StreamMesh() = default;
    StreamMesh(const StreamMesh&) = delete;
    StreamMesh& operator=(const StreamMesh&) = delete;
    ~StreamMesh();

    /// Replaces the vertices on the GPU. False without a device.
    bool SetVertices(std::span<const StreamVertex> vertices);
    /// Replaces the indices on the GPU. False without a device.
    bool SetIndices(std::span<const std::uint32_t> indices);
    /// Binds the vertex array for drawing; false without a device or before any upload.
    bool Bind();
    /// Draws `count` indices from `start` with the bound material state.
    void Draw(std::uint32_t start, std::uint32_t count);
    /// Whether the GPU copy is gone (no upload yet, or the device was closed since).
    bool Lost() const;

private:
    bool Make();
    std::uint32_t generation = 0;
    std::uint32_t vertexArray = 0;
    std::uint32_t vertexBuffer = 0;
    std::uint32_t indexBuffer = 0;
    std::size_t vertexCapacity = 0;  ///< Bytes of the GPU buffers.
    std::size_t indexCapacity = 0;
};

}  // namespace kiln
