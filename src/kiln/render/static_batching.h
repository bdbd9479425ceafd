#pragma once
// Static batching: still mesh renderers are drawn into one combined mesh once, at load, and then draw
// from it. Each renderer keeps its own switch, culling, layer, sorting and materials: a camera draws the
// parts of enabled, visible renderers, and parts that follow on in the combined mesh with the same
// material go out as one draw call. So a batch of renderers sharing a material costs one draw call when
// all of them are seen.
//
// The combined vertices lie in the space of the batch's root, which may still move; the renderers
// themselves are drawn where they stood when batched. A renderer whose filter is given another mesh
// leaves its batch and draws that mesh. Light-mapped renderers have their light map scale and offset
// baked into the combined second texture coordinates.

#include <span>

namespace kiln {

class Sceno;

class StaticBatchingUtility {
public:
    /// Batches the enabled mesh renderers of `objects` and their children that are active, have a mesh
    /// and are not batched already, with `root` as the batch's root (null: world space). Renderers on
    /// inactive objects are left out. Returns the number of renderers batched.
    static int Combine(std::span<Sceno* const> objects, Sceno* root);
    /// Batches the renderers of `root` and everything below it, with `root` as the batch's root.
    static int Combine(Sceno& root);
};

}  // namespace kiln
