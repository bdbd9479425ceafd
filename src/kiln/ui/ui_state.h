#pragma once
// The UI layer's process-wide state (internal to kiln/ui).

#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/process_state.h"

namespace kiln {
class Camera;
class Material;
}  // namespace kiln

namespace kiln::ui {

class Canvas;
class EventSystem;
class GraphicRaycaster;

struct UiState {
    UiState();
    ~UiState();
    std::vector<Canvas*> canvases;   ///< Enabled, in order of enabling.
    std::vector<Canvas*> drawOrder;  ///< Scratch for sorting, kept between frames.
    std::vector<GraphicRaycaster*> raycasters;
    std::vector<EventSystem*> eventSystems;
    Ref<Material> defaultMaterial;
    int drawHook = 0;
    int pointerStep = 0;  ///< The current event system's frame, in the engine's pointer step.

    /// Stencil materials in use (see StencilMaterial).
    struct StencilEntry {
        Ref<Material> base;
        int stencilRef, operation, compare, colorMask, readMask, writeMask;
        Ref<Material> made;
        int uses;
    };
    std::vector<StencilEntry> stencilMaterials;
    bool warnedNoStencil = false;
    /// Image.enablePolygon, one switch for every image.
    bool enablePolygon = true;
    bool warnedTooDeep = false;

    static UiState& Get() { return ProcessState<UiState>::Get(); }
    static UiState* Peek() { return ProcessState<UiState>::Peek(); }
    /// Draws the canvases that belong to `camera` (null: the overlays, after every camera).
    static void DrawFor(Camera* camera);
};

template <class T>
void Unlist(std::vector<T*>& list, T* value) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

/// Adds `value` to `list` once; `listed` remembers that it is there.
template <class T>
void Enlist(std::vector<T*>& list, T* value, bool& listed) {
    if (!listed) list.push_back(value);
    listed = true;
}
template <class T>
void Delist(std::vector<T*>& list, T* value, bool& listed) {
    if (listed) Unlist(list, value);
    listed = false;
}

}  // namespace kiln::ui
