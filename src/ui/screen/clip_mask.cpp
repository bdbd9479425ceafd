/*
 * Keeps one world-space rectangle in `range` and writes it into each material of a list that holds
 * a material at most once. RefreshRect measures and RefreshMaterials hands out, so every path that
 * may have changed the rectangle calls them in that order. The list owns its materials through
 * refs, and an entry whose ref has become empty is skipped when the vector is written.
 */
#include "ui/screen/clip_mask.h"

#include <algorithm>
#include <string_view>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"

namespace hbr {
namespace {

/// The shader vector the materials clip by.
constexpr std::string_view clipProperty = "_Clip";

}  // namespace

void ClipMask::Awake() {
    // Without a rect transform RefreshRect returns early, and this zero is the range that stays.
    range = kiln::Vector4(0);
    materials.clear();
    RefreshRect();
    initedValue = true;
}

void ClipMask::OnEnable() {
    RefreshRect();
    RefreshMaterials();
}

void ClipMask::LateUpdate() {
    // The rect transform marks itself changed on every change of place, size or parent, so this one
    // check answers all three before the frame is drawn.
    kiln::Transform& own = transform();
    if (!own.hasChanged) return;
    if (initedValue && IsActive()) {
        RefreshRect();
        RefreshMaterials();
    }
    // Cleared for an inactive mask as well: OnEnable measures afresh, so no change is lost.
    own.hasChanged = false;
}

void ClipMask::OnDestroy() {
    materials.clear();
    initedValue = false;
}

void ClipMask::RefreshRect() {
    const kiln::RectTransform* rect = sceno().rectTransform();
    if (!rect) return;
    kiln::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right.
    range = {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
}

void ClipMask::RefreshMaterials() {
    for (const kiln::Ref<kiln::Material>& material : materials)
        if (material) material->SetVector(clipProperty, range);
}

void ClipMask::AddMaterial(kiln::Material* material) {
    if (!material) return;
    if (std::find(materials.begin(), materials.end(), material) == materials.end())
        materials.emplace_back(material);
    material->SetVector(clipProperty, range);
}

void ClipMask::RemoveMaterial(kiln::Material* material) {
    if (!material) return;
    std::erase(materials, kiln::Ref<kiln::Material>(material));
    material->SetVector(clipProperty, Released);
}

void ClipMask::Clear() {
    for (auto material = materials.rbegin(); material != materials.rend(); ++material)
        if (*material) (*material)->SetVector(clipProperty, Released);
    materials.clear();
}

}  // namespace hbr
