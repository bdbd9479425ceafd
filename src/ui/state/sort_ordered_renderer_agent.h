#pragma once
// Sorting in hierarchy order: each agent under the UI root takes the next number, in depth-first order,
// as the sorting order of its canvas or, without one, of the renderers it found at wake-up. A
// renumbering is asked for when an agent wakes or is enabled and runs at most once a frame, in the
// first agent's late callback.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {
class Renderer;
}
namespace kiln::ui {
class Canvas;
}

namespace hbr::ui {

class SortOrderedRendererAgent : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SortOrderedRendererAgent>& type);

    /// The UI root, under which the agents are numbered; nothing here sets it, and until it is set each
    /// renumbering logs "必须设定UI根节点！".
    static kiln::Sceno* UI_ROOT();
    static void SetUI_ROOT(kiln::Sceno* root);
    /// Asks for a renumbering.
    static void RebuildAll();

    std::int32_t order = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    static void Renumber();

    kiln::Ref<kiln::ui::Canvas> _canvas;
    std::vector<kiln::Ref<kiln::Renderer>> _renderers;
};

}  // namespace hbr::ui
