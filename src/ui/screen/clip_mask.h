#pragma once
// A clip mask for what the UI's own masks cannot clip: particles, meshes and other non-UI materials
// shown inside a scrolling area. It hands its rectangle, in world space, to every listed material as
// the shader vector "_Clip" (min x, min y, max x, max y), whose shaders drop the fragments outside it.
// The rectangle is handed on again when the mask is switched on and in every late update after its
// transform changed (its place, its size or its parent). A material taken off the mask gets
// (-10, -10, 10, 10); switching the mask off or destroying it leaves the materials as they are.

#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"
#include "kiln/render/shader.h"
#include "kiln/ui/ui_behaviour.h"

namespace hbr {

class ClipMask : public kiln::ui::UIBehaviour {
public:
    /// What a material gets when it leaves the mask.
    static constexpr kiln::Vector4 Released{-10, -10, 10, 10};

    /// None is ignored; a material listed already stays listed once. It gets the rectangle at once.
    void AddMaterial(kiln::Material* material);
    /// Takes the material off the list; it gets Released, listed or not.
    void RemoveMaterial(kiln::Material* material);
    /// Every listed material, last first, gets Released; then the list is empty.
    void Clear();

    kiln::Vector4 clipRange() const { return range; }
    void SetClipRange(kiln::Vector4 value) { range = value; }
    bool inited() const { return initedValue; }
    const std::vector<kiln::Ref<kiln::Material>>& ClipMaterials() const { return materials; }

private:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// The rectangle's bottom-left and top-right world corners.
    void RefreshRect();
    /// Every listed material, in order, gets the rectangle.
    void RefreshMaterials();

    bool initedValue = false;
    kiln::Vector4 range{0};
    std::vector<kiln::Ref<kiln::Material>> materials;
};

}  // namespace hbr
