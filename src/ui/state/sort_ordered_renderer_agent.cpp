/*
 * Turns the depth-first place of each active agent under a shared root into a sorting order.
 * Waking or enabling an agent only raises a flag that all agents share; the first LateUpdate to
 * see it lowers it and makes one pass for everyone. The root has to be set before that pass, which
 * otherwise assigns nothing.
 */
#include "ui/state/sort_ordered_renderer_agent.h"

#include "kiln/core/process_state.h"
#include "kiln/core/transform.h"
#include "kiln/render/renderer.h"
#include "kiln/ui/canvas.h"
#include "services/log.h"
#include "ui/widget/component_utility.h"
#include "ui/widget/object_pool.h"

namespace hbr::ui {
namespace {

/// What all agents share.
struct Agents {
    kiln::Ref<kiln::Sceno> root;
    std::int32_t _order = 0;
    bool _isRefreshAll = false;
    ListPool<SortOrderedRendererAgent*> _agentListPool;
};

Agents& Shared() {
    return kiln::ProcessState<Agents>::Get();
}

}  // namespace

void SortOrderedRendererAgent::Describe(kiln::TypeBuilder<SortOrderedRendererAgent>&) {}

kiln::Sceno* SortOrderedRendererAgent::UI_ROOT() {
    return Shared().root.Raw();
}

void SortOrderedRendererAgent::SetUI_ROOT(kiln::Sceno* root) {
    Shared().root = root;
}

void SortOrderedRendererAgent::RebuildAll() {
    Shared()._isRefreshAll = true;
}

void SortOrderedRendererAgent::Awake() {
    _canvas = GetComponent<kiln::ui::Canvas>();
    // The list is gathered once, so renderers added below the agent later are not in it.
    for (kiln::Renderer* renderer : sceno().GetComponentsInChildren<kiln::Renderer>(true))
        _renderers.emplace_back(renderer);
    RebuildAll();
}

void SortOrderedRendererAgent::OnEnable() {
    RebuildAll();
}

void SortOrderedRendererAgent::LateUpdate() {
    Agents& shared = Shared();
    if (!shared._isRefreshAll) return;
    // Lowered before the pass, so the other agents' LateUpdate returns at once; a pass that finds
    // no root is not repeated until the next RebuildAll.
    shared._isRefreshAll = false;
    Renumber();
}

void SortOrderedRendererAgent::Renumber() {
    Agents& shared = Shared();
    kiln::Sceno* root = shared.root.Raw();
    if (!root) {
        Log::KilnError("必须设定UI根节点！");
        return;
    }
    shared._order = 0;
    auto agents = shared._agentListPool.Take();
    KComponentUtility::EachActive<SortOrderedRendererAgent>(
        *root, [&](SortOrderedRendererAgent& agent) { agents->push_back(&agent); });
    for (SortOrderedRendererAgent* agent : *agents) {
        // Three active agents get 0, 1 and 2, with or without a canvas.
        agent->order = shared._order++;
        if (kiln::ui::Canvas* canvas = agent->_canvas.Raw()) {
            canvas->SetSortingOrder(agent->order);
            // With a canvas, the gathered renderers keep the order they had.
            continue;
        }
        for (const kiln::Ref<kiln::Renderer>& renderer : agent->_renderers)
            if (renderer) renderer->SetSortingOrder(agent->order);
    }
}

}  // namespace hbr::ui
