/*
 * Copies a renderer's sorting layer and order into fields every frame, and logs an animation's
 * state once per request.
 */
#include "scene/devtools/inspectors.h"

#include <fmt/format.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"

namespace hbr {

namespace {

// Capitalised words, where fmt would print a bool as true or false.
const char* Truth(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void RendererLayerInspector::Describe(kiln::TypeBuilder<RendererLayerInspector>& type) {
    type.Field<&RendererLayerInspector::SortingLayer>("SortingLayer")
        .Field<&RendererLayerInspector::SortingOrder>("SortingOrder");
}

void RendererLayerInspector::Start() {
    // Looked up once, so a renderer added after Start is not picked up.
    target = kiln::Ref<kiln::Renderer>(GetComponent<kiln::Renderer>());
}

void RendererLayerInspector::Update() {
    const kiln::Renderer* renderer = target.Raw();
    if (!renderer) return;
    // The name is looked up only when the layer changes, so that a frame allocates nothing.
    if (renderer->sortingLayerID() != layerId || SortingLayer == "NotDetected") {
        // The test for "NotDetected" forces the first lookup even when the renderer's layer id is
        // 0, which layerId already holds at the start.
        layerId = renderer->sortingLayerID();
        SortingLayer = renderer->sortingLayerName();
    }
    SortingOrder = renderer->sortingOrder();
}

void PrintAnimState::Describe(kiln::TypeBuilder<PrintAnimState>& type) {
    type.Field<&PrintAnimState::output>("output").Field<&PrintAnimState::clipName>("clipName");
}

void PrintAnimState::Update() {
    if (!output) return;
    const kiln::Animation* animation = GetComponent<kiln::Animation>();
    // A missing animation is reported as not playing. The second line appears only when clipName
    // names a state the animation has.
    kiln::debug::Log(fmt::format("isPlaying:{}", Truth(animation && animation->isPlaying())), this);
    if (const kiln::AnimationState* state = animation ? animation->State(clipName) : nullptr)
        kiln::debug::Log(fmt::format("anim_state:{}, enabled:{}, time:{}, weight:{},speed:{}", state->name(),
                                     Truth(state->enabled()), state->time(), state->weight(), state->speed),
                         this);
    output = false;
}

}  // namespace hbr
