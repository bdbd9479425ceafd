/*
 * Clips UI graphics through copies of their materials with stencil settings, shared between users
 * and counted by use. A change to a mask marks the materials at and below it dirty;
 * GetModifiedMaterial then counts the enabled masks above with StencilDepth and takes a matching
 * copy from StencilMaterial::Add. Masks and maskable graphics keep the raw pointer they got and
 * owe one Remove for it, paid when they swap it, are disabled or are destroyed. The list of copies
 * lives in UiState.
 */
#include "kiln/ui/mask.h"

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/rect_transform_utility.h"
#include "kiln/ui/ui_state.h"

namespace kiln::ui {

namespace {

/// The stencil counts masks in 8 bits, and a mask raises it by one above its own depth.
constexpr int maxMaskDepth = 254;

}  // namespace

// ---- stencil materials ----

Material* StencilMaterial::Add(Material* base, int stencilRef, StencilOp operation, CompareFunction compare,
                               int colorWriteMask, int readMask, int writeMask) {
    if (!base) return nullptr;
    UiState& state = UiState::Get();
    const Shader* shader = base->shader();
    // The base itself is returned here without an entry in the list, so a caller may still pass it
    // to Remove, which finds nothing to count down. The flag limits the warning to one for the
    // whole UI state, not one for each material.
    if (!shader || !shader->FindProperty(ShaderProperty::ToID("_Stencil"))) {
        if (!state.warnedNoStencil)
            debug::Warning(
                "material " + base->Name() + " cannot be masked: its shader has no _Stencil property", base);
        state.warnedNoStencil = true;
        return base;
    }
    const int op = static_cast<int>(operation), comp = static_cast<int>(compare);
    // A copy is shared only when the base and all six settings match: two graphics at depth 2 on
    // one base get the same material with uses at 2. An entry whose material is gone is skipped
    // and a new one is made.
    for (UiState::StencilEntry& entry : state.stencilMaterials)
        if (entry.base.Raw() == base && entry.stencilRef == stencilRef && entry.operation == op &&
            entry.compare == comp && entry.colorMask == colorWriteMask && entry.readMask == readMask &&
            entry.writeMask == writeMask && entry.made) {
            ++entry.uses;
            return entry.made.Raw();
        }
    // The settings go on a copy because graphics outside the mask may draw with the same base.
    Ref<Material> made = New<Material>(*base);
    made->SetName("Stencil " + std::to_string(stencilRef) + " " + base->Name());
    made->SetInt("_Stencil", stencilRef);
    made->SetInt("_StencilOp", op);
    made->SetInt("_StencilComp", comp);
    made->SetInt("_StencilReadMask", readMask);
    made->SetInt("_StencilWriteMask", writeMask);
    made->SetInt("_ColorMask", colorWriteMask);
    state.stencilMaterials.push_back(
        {base, stencilRef, op, comp, colorWriteMask, readMask, writeMask, made, 1});
    return made.Raw();
}

void StencilMaterial::Remove(Material* material) {
    if (!material) return;
    UiState* state = UiState::Peek();
    if (!state) return;
    auto& entries = state->stencilMaterials;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].made.Raw() != material) continue;
        // Other users still hold the material while the count is above zero: 2 drops to 1 and the
        // entry stays, 1 drops to 0 and it goes.
        if (--entries[i].uses > 0) return;
        // This reference keeps the material reachable after the erase drops the entry's own
        // reference.
        Ref<Material> made = entries[i].made;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        Destroy(made.Raw(), 0);
        return;
    }
}

int StencilMaterial::Count() {
    const UiState* state = UiState::Peek();
    return state ? static_cast<int>(state->stencilMaterials.size()) : 0;
}

// ---- masks ----

void Mask::Describe(TypeBuilder<Mask>& type) {
    type.Field<&Mask::showGraphic>("showMaskGraphic");
}

Mask::~Mask() {
    StencilMaterial::Remove(maskMaterial);
    StencilMaterial::Remove(unmask);
}

// MaskableGraphic::Awake sets the same link from its side, so it is made whichever of the two
// components arrives first.
void Mask::Awake() {
    // The cached link: the maskable graphic on this object uses it instead of looking for a mask.
    if (auto* own = sceno().GetComponent<MaskableGraphic>()) own->m_Mask = this;
}

void Mask::OnDestroy() {
    // The link is cleared only if it points to this mask; a link to another mask is left alone.
    if (auto* own = sceno().GetComponent<MaskableGraphic>(); own && own->m_Mask.Raw() == this)
        own->m_Mask = nullptr;
}

void Mask::OnEnable() {
    Changed();
}

void Mask::OnDisable() {
    Changed();
    StencilMaterial::Remove(maskMaterial);
    StencilMaterial::Remove(unmask);
    // The destructor calls Remove on both pointers again. Without the reset it would count down a
    // use that may by now belong to another mask sharing the material.
    maskMaterial = unmask = nullptr;
}

void Mask::SetShowMaskGraphic(bool value) {
    if (value == showGraphic) return;
    showGraphic = value;
    // Only the mask's own color writes change. The stencil is written either way, so the graphics
    // below need no new material.
    if (Graphic* shape = graphic()) shape->SetMaterialDirty();
}

void Mask::Changed() {
    if (!Owner()) return;
    if (Graphic* shape = graphic()) shape->SetMaterialDirty();
    NotifyStencilStateChanged(transform());
}

Graphic* Mask::graphic() const {
    return Owner() ? sceno().GetComponent<Graphic>() : nullptr;
}

RectTransform& Mask::rectTransform() const {
    RectTransform* rect = sceno().rectTransform();
    if (!rect) throw NullReference(sceno().Name() + " has a mask but no rect transform");
    return *rect;
}

bool Mask::MaskEnabled() const {
    return IsActiveAndEnabled() && graphic();
}

// Makes a pair of materials from one base: the returned one raises the stencil count over the
// mask's shape, and `unmask` lowers it again. At depth 0 the first tests for 0 and leaves 1, the
// children test for 1, and the second tests for 1 and leaves 0.
Material* Mask::GetModifiedMaterial(Material* baseMaterial) {
    if (!MaskEnabled()) return baseMaterial;
    const int depth = StencilDepth(transform());
    if (depth >= maxMaskDepth) {
        UiState& state = UiState::Get();
        if (!state.warnedTooDeep)
            debug::Warning("masks nest deeper than " + std::to_string(maxMaskDepth) + ": " + sceno().Name() +
                               " clips nothing",
                           this);
        state.warnedTooDeep = true;
        return baseMaterial;
    }
    // Where the masks above let it, raise the count; the children draw at the raised count.
    Material* made = StencilMaterial::Add(baseMaterial, depth, StencilOp::IncrementSaturate,
                                          CompareFunction::Equal, showGraphic ? ColorWriteMask::All : 0);
    // The old material is given back only after the new one is taken. With unchanged settings the
    // count goes 1, 2, 1 and the copy survives; the other order would destroy and rebuild it.
    StencilMaterial::Remove(maskMaterial);
    maskMaterial = made;
    Material* lower = StencilMaterial::Add(baseMaterial, depth + 1, StencilOp::DecrementSaturate,
                                           CompareFunction::Equal, 0);
    StencilMaterial::Remove(unmask);
    // A material that cannot be masked comes back as it is: then nothing is closed either.
    unmask = lower != baseMaterial ? lower : nullptr;
    return maskMaterial;
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const {
    // A mask that is off, or has no rectangle, blocks no rays. Testing for the rectangle here also
    // keeps rectTransform() from throwing.
    if (!IsActiveAndEnabled() || !sceno().rectTransform()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

// Climbs to the root and remembers the count at each active canvas, so the topmost one decides.
// Going up through a mask, a canvas, a mask, a canvas and a mask, the saved count goes 1, then 2,
// and the result is 2. Without an active canvas above, the result is 0.
int Mask::StencilDepth(const Transform& transform) {
    int depth = 0, withinCanvas = 0;
    for (const Transform* at = transform.parent(); at; at = at->parent()) {
        const Sceno& object = *at->Owner();
        // The mask is counted before the canvas is checked, so a mask on the canvas's own object
        // counts.
        if (const Mask* mask = object.GetComponent<Mask>(); mask && mask->MaskEnabled()) ++depth;
        // Masks above the topmost canvas clip nothing drawn in it.
        if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled())
            withinCanvas = depth;
    }
    return withinCanvas;
}

void Mask::NotifyStencilStateChanged(const Transform& transform) {
    for (MaskableGraphic* graphic : transform.Owner()->GetComponentsInChildren<MaskableGraphic>())
        graphic->RecalculateMasking();
}

// ---- maskable graphics ----

void MaskableGraphic::Describe(TypeBuilder<MaskableGraphic>& type) {
    type.Field<&MaskableGraphic::maskableValue>("maskable");
}

MaskableGraphic::~MaskableGraphic() {
    StencilMaterial::Remove(maskMaterial);
}

void MaskableGraphic::Awake() {
    if (Mask* own = sceno().GetComponent<Mask>()) m_Mask = own;
}

void MaskableGraphic::OnEnable() {
    Graphic::OnEnable();
    if (m_Mask) Mask::NotifyStencilStateChanged(transform());
}

void MaskableGraphic::OnDisable() {
    Graphic::OnDisable();
    StencilMaterial::Remove(maskMaterial);
    maskMaterial = nullptr;
    // A graphic gives its mask the shape, and MaskEnabled depends on it, so the graphics below
    // must work out their depth again when it goes; OnEnable does the same when it comes back.
    if (m_Mask) Mask::NotifyStencilStateChanged(transform());
}

Mask* MaskableGraphic::mask() const {
    return m_Mask.Raw();
}

void MaskableGraphic::SetMaskable(bool value) {
    if (value == maskableValue) return;
    maskableValue = value;
    RecalculateMasking();
}

void MaskableGraphic::RecalculateMasking() {
    SetMaterialDirty();
}

Material* MaskableGraphic::GetModifiedMaterial(Material* baseMaterial) {
    const int depth = maskableValue ? Mask::StencilDepth(transform()) : 0;
    const Mask* own = m_Mask.Raw();
    Material* made = nullptr;
    // A graphic with an enabled mask on its own object is left to Mask::GetModifiedMaterial, which
    // sets the stencil for it. Others test for their depth but keep the count as it is (Keep,
    // write mask 0), so siblings drawn later find the same value.
    if (depth > 0 && !(own && own->MaskEnabled()))
        made = StencilMaterial::Add(baseMaterial, depth, StencilOp::Keep, CompareFunction::Equal,
                                    ColorWriteMask::All, 255, 0);
    StencilMaterial::Remove(maskMaterial);
    maskMaterial = made;
    return made ? made : baseMaterial;
}

}  // namespace kiln::ui
