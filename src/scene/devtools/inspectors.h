#pragma once
// Read-outs for developers looking at a running scene: RendererLayerInspector mirrors its renderer's
// sorting into fields, and PrintAnimState writes an animation's state to the log when asked.

#include <cstdint>
#include <string>

#include "kiln/anim/animation.h"
#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "kiln/render/renderer.h"

namespace hbr {

class RendererLayerInspector : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<RendererLayerInspector>& type);

    std::string SortingLayer = "NotDetected";
    std::int32_t SortingOrder = 0;

private:
    void Start() override;
    void Update() override;
    kiln::Ref<kiln::Renderer> target;
    int layerId = 0;
};

class PrintAnimState : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<PrintAnimState>& type);

    bool output = false;  ///< Set to write one report; cleared once written.
    std::string clipName;

private:
    void Update() override;
};

}  // namespace hbr
