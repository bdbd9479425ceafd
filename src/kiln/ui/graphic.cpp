/*
 * Holds the state of one drawable UI element and builds its mesh on request. Setters compare,
 * store and mark: a vertex change sets the dirty flag and tells the cached canvas, while a
 * material change only asks that canvas for new batches. Rebuild later turns the state into
 * vertices and passes them through the mesh modifiers. Tint fades run apart from this: they leave
 * the mesh alone and raise a flag of their own. Much of the code depends on the cached canvas,
 * which is null while the graphic is not gathered.
 */
#include "kiln/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/rect_transform_utility.h"
#include "kiln/ui/ui_state.h"

namespace kiln::ui {

void Graphic::Describe(TypeBuilder<Graphic>& type) {
    type.Field<&Graphic::colorValue>("color")
        .Field<&Graphic::materialRef>("material")
        .Field<&Graphic::raycastTarget>("raycastTarget")
        .Field<&Graphic::greyValue>("grey");
}

Graphic::~Graphic() {
    // After OnDisable the cache is already null, so the canvas is told only if it still lists this
    // graphic.
    if (canvasCache) canvasCache->RemoveGraphic(this);
}

void Graphic::OnEnable() {
    if (Canvas* found = canvas()) found->GraphicsChanged();
    dirty = true;
}

void Graphic::OnDisable() {
    // The removal needs the cached pointer, so it comes before the reset. From then on canvas()
    // searches the parents again.
    if (canvasCache) canvasCache->RemoveGraphic(this);
    canvasCache = nullptr;
    depthValue = -1;
}

Material* Graphic::defaultGraphicMaterial() {
    UiState& state = UiState::Get();
    // If the shader is not found the result is null and nothing is stored, so the next call tries
    // again.
    if (!state.defaultMaterial)
        if (Shader* shader = Shader::Find("UI/Default")) {
            state.defaultMaterial = New<Material>(shader);
            state.defaultMaterial->SetName("Default UI Material");
        }
    return state.defaultMaterial.Raw();
}

void Graphic::SetColor(Color value) {
    if (value == colorValue) return;
    colorValue = value;
    SetVerticesDirty();
}

void Graphic::SetAlpha(float value) {
    if (value == colorValue.a) return;
    // Clamping comes after the first comparison, so SetAlpha(1.5) on an opaque graphic becomes 1
    // and SetColor then returns without a re-mesh.
    SetColor({colorValue.r, colorValue.g, colorValue.b, std::clamp(value, 0.0f, 1.0f)});
}

void Graphic::SetGrey(bool value) {
    if (value == greyValue) return;
    greyValue = value;
    SetVerticesDirty();
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    const Color from = tintValue;
    Color to = target;
    // Channels left out keep their present tint. With a tint of (0.5, 0.5, 0.5, 1) and a target
    // alpha of 0, an alpha-only fade ends at (0.5, 0.5, 0.5, 0).
    if (!useRGB) to = {from.r, from.g, from.b, target.a};
    if (!useAlpha) to.a = from.a;
    if (canvasCache) canvasCache->TintChanged(depthValue);
    // An infinite or NaN duration also sets the tint at once, so StepFade divides only by a
    // finite, positive number.
    if (duration <= 0 || !std::isfinite(duration)) {
        fade.running = false;
        if (to != tintValue) {
            tintValue = to;
            tintChanged = true;
        }
        return;
    }
    // A new fade replaces a running one and starts from the tint reached so far, so the tint does
    // not jump. Frame -1 lets it step even if the old fade already moved this frame.
    fade = {from, to, 0, duration, -1, ignoreTimeScale, true};
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::StepFade() {
    if (!fade.running || fade.frame == Time::frameCount()) return;
    // A fade's first step is the frame it started in.
    fade.frame = Time::frameCount();
    fade.elapsed += fade.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    const float t = std::clamp(fade.elapsed / fade.duration, 0.0f, 1.0f);
    // For an alpha fade from 1 to 0 over 0.5 seconds, 0.125 seconds elapsed give t = 0.25 and an
    // alpha of 0.75.
    tintValue = math::Lerp(fade.from, fade.to, t);
    tintChanged = true;
    if (t >= 1) fade.running = false;
}

Material* Graphic::material() const {
    if (Material* own = materialRef.Raw()) return own;
    return defaultGraphicMaterial();
}

Material* Graphic::materialForRendering() {
    Material* current = material();
    if (!Owner()) return current;
    // Each modifier receives the previous one's result. Disabled modifiers are asked too, unlike
    // the mesh modifiers in Rebuild.
    for (Component* component : sceno().Components())
        if (auto* modifier = dynamic_cast<IMaterialModifier*>(component))
            current = modifier->GetModifiedMaterial(current);
    return current;
}

void Graphic::SetMaterial(Material* value) {
    if (materialRef == value) return;
    materialRef = value;
    SetMaterialDirty();
}

Texture* Graphic::mainTexture() const {
    return nullptr;
}

RectTransform& Graphic::rectTransform() const {
    RectTransform* rect = sceno().rectTransform();
    if (!rect) throw NullReference(sceno().Name() + " has a graphic but no rect transform");
    return *rect;
}

Canvas* Graphic::canvas() const {
    if (canvasCache) return canvasCache;
    if (!Owner()) return nullptr;
    // The topmost enabled canvas gathers and draws everything below it.
    Canvas* found = nullptr;
    // The walk goes on to the root, and each enabled canvas found replaces the one below it. The
    // result is not cached here.
    for (const Transform* at = &transform(); at; at = at->parent())
        if (Canvas* canvas = at->Owner()->GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled())
            found = canvas;
    return found;
}

void Graphic::SetVerticesDirty() {
    dirty = true;
    if (canvasCache) canvasCache->VerticesChanged(depthValue);
}

void Graphic::SetMaterialDirty() {
    if (canvasCache) canvasCache->BatchesChanged();
}

std::uint32_t Graphic::RequiredShaderChannels() const {
    return 0;
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
    if (!RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera))
        return false;
    // Filters at and above this graphic, up to its canvas's object: a mask turns away rays outside it.
    const Canvas* own = canvas();
    for (const Transform* at = &transform(); at; at = at->parent()) {
        for (Component* component : at->Owner()->Components())
            if (const auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(component);
                filter && component->IsActiveAndEnabled() &&
                !filter->IsRaycastLocationValid(screenPoint, eventCamera))
                return false;
        // The break follows the filter loop, so filters on the canvas's own object still count.
        // Without a canvas the walk runs to the root.
        if (own && at->Owner() == own->Owner()) break;
    }
    return true;
}

Rect Graphic::GetPixelAdjustedRect() const {
    return RectTransformUtility::PixelAdjustRect(rectTransform(), canvas());
}

void Graphic::SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::Rebuild() {
    built.Clear();
    // Cleared before the mesh is filled, so a SetVerticesDirty call made during the build stays in
    // force for another rebuild.
    dirty = false;
    if (!Owner()) return;
    OnPopulateMesh(built);
    for (Component* component : sceno().Components())
        if (auto* modifier = dynamic_cast<IMeshModifier*>(component);
            modifier && component->IsActiveAndEnabled())
            Lifecycle::Guarded(*component, "ModifyMesh", [&] { modifier->ModifyMesh(built); });
}

void Graphic::OnPopulateMesh(VertexHelper& helper) {
    const Rect r = rectTransform().rect();
    UIVertex quad[4];
    // Corners run from bottom left up and around, and uvs uses the same order. A 100 by 40
    // rectangle centred on its origin gives (-50, -20), (-50, 20), (50, 20), (50, -20).
    const Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = Vector3(corners[i], 0);
        quad[i].color = colorValue;
        quad[i].uv0 = uvs[i];
    }
    helper.AddUIVertexQuad(quad);
}

void BaseMeshEffect::OnEnable() {
    if (Graphic* target = graphic()) target->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    // The next Rebuild skips this effect because it is no longer enabled, which takes its change
    // out of the mesh.
    if (Graphic* target = graphic()) target->SetVerticesDirty();
}

Graphic* BaseMeshEffect::graphic() const {
    return Owner() ? Owner()->GetComponent<Graphic>() : nullptr;
}

}  // namespace kiln::ui
