/*
 * Draws the UI: each root canvas packs the graphics below it into one mesh, with a submesh per run
 * of triangles sharing a material and a texture. UiState::DrawFor runs as a draw hook, picks the
 * canvases that belong to the given camera, and for each calls UpdateCanvas and then Draw.
 * UpdateCanvas places the canvas, gathers its graphics if membershipDirty, and either patches
 * changed vertices in place or, once batchesDirty is set, rebuilds everything through Rebatch and
 * Upload. CanvasScaler supplies the scale used in placing, and CanvasGroup the opacity that
 * Rebatch stores per graphic.
 */
#include "kiln/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "kiln/core/engine.h"
#include "kiln/core/sceno.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/mask.h"
#include "kiln/ui/ui_state.h"

namespace kiln::ui {

// ---- the layer's state and its drawing ----

UiState::UiState() {
    // The hook and step handles are kept because the destructor needs them to unregister both
    // callbacks.
    drawHook = Graphics::AddDrawHook(&UiState::DrawFor);
    // The current event system is looked up at every step, so one may come or go between frames
    // without registering again.
    pointerStep = Engine::AddStep(FrameStep::Pointer, [] {
        if (EventSystem* system = EventSystem::current()) system->Process();
    });
}

UiState::~UiState() {
    Graphics::RemoveDrawHook(drawHook);
    Engine::RemoveStep(pointerStep);
}

// A null camera stands for the pass over the finished screen: it takes overlay canvases and
// camera-space canvases that have no camera. With a camera, a camera-space canvas must name that
// very camera, while a world-space canvas needs only its layer's bit in the culling mask; layer 5
// is tested as 1 << 5 = 32. Overlay canvases never match a camera.
void UiState::DrawFor(Camera* camera) {
    UiState& state = Get();
    // The list is a member of the state so that its storage is reused from one call to the next.
    std::vector<Canvas*>& list = state.drawOrder;
    list.clear();
    for (Canvas* canvas : state.canvases) {
        if (!canvas->isRootCanvas()) continue;
        Camera* own =
            canvas->renderMode() == RenderMode::ScreenSpaceOverlay ? nullptr : canvas->worldCamera();
        bool mine = false;
        if (!camera)
            mine = canvas->renderMode() == RenderMode::ScreenSpaceOverlay ||
                   (canvas->renderMode() == RenderMode::ScreenSpaceCamera && !own);
        else if (canvas->renderMode() == RenderMode::ScreenSpaceCamera)
            mine = own == camera;
        else if (canvas->renderMode() == RenderMode::WorldSpace)
            mine = (camera->cullingMask & (1u << canvas->sceno().layer())) != 0;
        if (mine) list.push_back(canvas);
    }
    // Insertion keeps equal orders in scene order and, unlike std::stable_sort, allocates no buffer:
    // a frame draws a handful of canvases.
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = i; j > 0 && list[j]->sortingOrder() < list[j - 1]->sortingOrder(); --j)
            std::swap(list[j], list[j - 1]);
    Matrix4x4 view(1), projection;
    if (camera) {
        view = camera->worldToCameraMatrix();
        projection = camera->projectionMatrix();
    } else {
        const auto w = static_cast<float>(Graphics::ScreenWidth()),
                   h = static_cast<float>(Graphics::ScreenHeight());
        // One unit is one pixel, with the origin at the bottom left and y up, which is the space
        // PlaceOnScreen uses for a canvas without a camera. The wide depth range leaves room for
        // elements moved along z.
        projection = glm::ortho(0.0f, w, 0.0f, h, -10000.0f, 10000.0f);
    }
    for (Canvas* canvas : list)
        Lifecycle::Guarded(*canvas, "Draw", [&] {
            // Updating has to come first: it places the canvas and refreshes the mesh and batches
            // that Draw only reads.
            canvas->UpdateCanvas();
            canvas->Draw(view, projection);
        });
}

// ---- canvases ----

void Canvas::Describe(TypeBuilder<Canvas>& type) {
    type.Field<&Canvas::mode>("renderMode")
        .Field<&Canvas::camera>("worldCamera")
        .Field<&Canvas::distance>("planeDistance")
        .Field<&Canvas::order>("sortingOrder")
        .Field<&Canvas::scale>("scaleFactor")
        .Field<&Canvas::pixelsPerUnit>("referencePixelsPerUnit")
        .Field<&Canvas::channels>("additionalShaderChannels")
        .Field<&Canvas::pixelPerfect>("pixelPerfect");
}

Canvas::Canvas() = default;

// The state is peeked at and tested for null, since it may already be gone when a canvas dies;
// then there is no list left to leave.
Canvas::~Canvas() {
    if (listed)
        if (UiState* state = UiState::Peek()) Unlist(state->canvases, this);
    // Graphics keep no pointer to a canvas once it is gone.
    for (Graphic* graphic : graphics)
        if (graphic->canvasCache == this) graphic->canvasCache = nullptr;
}

void Canvas::OnEnable() {
    Enlist(UiState::Get().canvases, this, listed);
    // Only listed canvases are updated, so whatever changed below this one while it was disabled
    // is picked up by gathering again.
    membershipDirty = true;
}

void Canvas::OnDisable() {
    Delist(UiState::Get().canvases, this, listed);
}

void Canvas::OnDestroy() {
    if (mesh) Destroy(mesh);
}

void Canvas::SetRenderMode(RenderMode value) {
    mode = value;
}

Camera* Canvas::worldCamera() const {
    return camera.Raw();
}

void Canvas::SetWorldCamera(Camera* value) {
    camera = value;
}

void Canvas::SetScaleFactor(float value) {
    // Zero and negative values are ignored and the old scale stays, because PlaceOnScreen divides
    // the screen size by it.
    if (value > 0) scale = value;
}

void Canvas::SetAdditionalShaderChannels(std::uint32_t value) {
    if (value == channels) return;
    channels = value;
    batchesDirty = true;
}

// Mirrors the choice in DrawFor: a camera-space canvas without a camera is drawn in the screen
// pass and so gets null here, as an overlay does. Only a world-space canvas falls back to the main
// camera.
Camera* Canvas::EventCamera() const {
    if (mode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* own = camera.Raw()) return own;
    return mode == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

// A canvas above counts only while it is active and enabled, so a nested canvas becomes a root
// when the one above it is disabled.
bool Canvas::isRootCanvas() const {
    for (const Transform* at = transform().parent(); at; at = at->parent())
        if (Canvas* above = at->Owner()->GetComponent<Canvas>(); above && above->IsActiveAndEnabled())
            return false;
    return true;
}

// The watches are left as they are and no longer line up with the graphics by index; the mark set
// here makes UpdateCanvas gather again before it pairs them.
void Canvas::RemoveGraphic(Graphic* graphic) {
    Unlist(graphics, graphic);
    membershipDirty = true;
}

// Sizes and places a root canvas so that it exactly covers the screen, or its camera's pixel
// rectangle at the plane distance. World-space and nested canvases keep the transform they were
// given.
void Canvas::PlaceOnScreen() {
    if (mode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform* rect = sceno().rectTransform();
    if (!rect) return;
    Camera* eye = mode == RenderMode::ScreenSpaceCamera ? camera.Raw() : nullptr;
    Vector2 screen{static_cast<float>(Graphics::ScreenWidth()), static_cast<float>(Graphics::ScreenHeight())};
    if (eye) screen = {eye->pixelRect().width, eye->pixelRect().height};
    // An empty screen keeps the last placement; going on would divide by a zero height below.
    if (screen.x <= 0 || screen.y <= 0) return;
    if (CanvasScaler* scaler = sceno().GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled()) {
        // An enabled scaler overrides the canvas's own scale at every update, so a value set by
        // hand lasts only until then. This must precede the division by scale below.
        SetScaleFactor(scaler->ScaleFor(screen));
        pixelsPerUnit = scaler->referencePixelsPerUnit;
    }
    Vector3 position{screen.x / 2, screen.y / 2, 0};
    Quaternion rotation{1, 0, 0, 0};
    float worldPerPixel = 1;
    if (eye) {
        const Transform& at = eye->transform();
        // The height the camera sees at the canvas's plane. Orthographic size 5 gives 10 world
        // units; a 90 degree field of view at distance 100 gives 2 * 100 * tan(45 degrees) = 200.
        const float worldHeight = eye->orthographic
                                      ? 2 * eye->orthographicSize
                                      : 2 * distance * std::tan(math::Deg2Rad * eye->fieldOfView / 2);
        worldPerPixel = worldHeight / screen.y;
        // The canvas's centre lies on the view's centre line.
        position = at.position() + at.forward() * distance;
        rotation = at.rotation();
    }
    // The size is in canvas units and the scale turns them into world units, so the two cancel out
    // to the visible area. With 1000 pixels, scale 2 and 10 world units of height, the canvas is
    // 500 units high at 0.02 each, which is 10 again.
    const Vector2 size = screen / scale;
    const Vector3 scale3(scale * worldPerPixel);
    // Set only what differs: a canvas that stays put leaves its transforms clean.
    if (rect->anchorMin() != Vector2(0.5f)) rect->SetAnchorMin(Vector2(0.5f));
    if (rect->anchorMax() != Vector2(0.5f)) rect->SetAnchorMax(Vector2(0.5f));
    if (rect->pivot() != Vector2(0.5f)) rect->SetPivot(Vector2(0.5f));
    if (rect->sizeDelta() != size) rect->SetSizeDelta(size);
    if (rect->localScale() != scale3) rect->SetLocalScale(scale3);
    if (rect->localRotation() != rotation) rect->SetLocalRotation(rotation);
    if (rect->localPosition() != position) rect->SetLocalPosition(position);
}

// Rebuilds the list of graphics and their watches, which must stay parallel: entry i of both
// describes the same graphic. The order found is the drawing order, and a graphic's depth is its
// index in it.
void Canvas::Gather() {
    for (Graphic* graphic : graphics) {
        // Graphics that are not found again below keep depth -1. The cache is cleared only if it
        // points here, so one set by another canvas survives.
        graphic->depthValue = -1;
        if (graphic->canvasCache == this) graphic->canvasCache = nullptr;
    }
    graphics.clear();
    watches.clear();
    for (Graphic* graphic : sceno().GetComponentsInChildren<Graphic>())
        // A graphic without a rectangle has nowhere to draw.
        if (const RectTransform* rect = graphic->sceno().rectTransform();
            rect && graphic->IsActiveAndEnabled() && graphic->canvas() == this) {
            graphic->depthValue = static_cast<int>(graphics.size());
            graphic->canvasCache = this;
            graphics.push_back(graphic);
            // Both marks start out set, so the next update visits every gathered graphic even if
            // its transform has not changed.
            watches.push_back({rect, rect->changeCount(), true, true});
        }
    membershipDirty = false;
    batchesDirty = true;
}

void Canvas::UpdateCanvas() {
    PlaceOnScreen();
    if (membershipDirty) Gather();
    // What a frame in which nothing changed costs: per graphic, a look at its transform's change count
    // and at its dirty and tint marks, kept side by side here.
    const Matrix4x4& canvasWorld = transform().localToWorldMatrix();
    // A moved canvas makes every graphic go through the loop, because each batched matrix was
    // computed with the old inverse.
    const bool canvasMoved = canvasWorld != placedWorld;
    if (canvasMoved) {
        placedWorld = canvasWorld;
        toCanvas = glm::inverse(canvasWorld);
    }
    const Transform* lastParent = nullptr;
    Rect parentRect;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Watch& watch = watches[i];
        if (!canvasMoved && !watch.dirty && !watch.tint && watch.rect->changeCount() == watch.changes)
            continue;
        // Cleared before the work, so that a mark set while the graphic is being rebuilt is still
        // there for the next update.
        watch.dirty = false;
        watch.changes = watch.rect->changeCount();
        Graphic* graphic = graphics[i];
        // A fade moves on once a frame while it runs.
        if (watch.tint) {
            graphic->StepFade();
            watch.tint = graphic->fade.running;
        }
        const bool tinted = graphic->tintChanged;
        graphic->tintChanged = false;
        const RectTransform& own = *watch.rect;
        // Siblings share their parent's rectangle: found once for a run of them.
        if (const Transform* parent = own.parent(); parent != lastParent) {
            lastParent = parent;
            const auto* rectParent = dynamic_cast<const RectTransform*>(parent);
            // Under a parent that has no rectangle, or no parent at all, anchors are resolved
            // against an empty one.
            parentRect = rectParent ? rectParent->rect() : Rect{};
        }
        const Rect rect = own.RectIn(parentRect);
        const Matrix4x4& world = own.localToWorldMatrix();
        // A new rectangle changes the geometry itself, so the graphic is rebuilt. A new matrix or
        // tint alone only needs its vertices written again, and with neither there is nothing to
        // do.
        if (graphic->dirty || rect != graphic->batchedRect) {
            graphic->batchedRect = rect;
            graphic->Rebuild();
            ++stats.meshRebuilds;
        } else if (!canvasMoved && world == graphic->batchedWorld && !tinted) {
            continue;
        }
        graphic->batchedWorld = world;
        graphic->batchedMatrix = toCanvas * world;
        // Once a full rebuild is due, patching would be wasted, since Rebatch writes all vertices.
        // The loop still goes on, because Rebatch relies on each graphic's mesh and matrix being
        // up to date.
        if (batchesDirty) continue;
        if (!SameBatchShape(*graphic)) {
            batchesDirty = true;
            continue;
        }
        // Written over its old vertices; only those go to the GPU.
        WriteGraphic(*graphic, graphic->batchedVertex, graphic->batchedAlpha);
        ++stats.patches;
        if (!mesh) continue;
        const auto first = static_cast<std::ptrdiff_t>(graphic->batchedVertex);
        const auto count = static_cast<std::size_t>(graphic->batchedVertexCount);
        Mesh::VertexRange range;
        range.first = static_cast<int>(first);
        range.positions = {positions.data() + first, count};
        range.colors = {colors.data() + first, count};
        range.uv = {uv0.data() + first, count};
        // The test uses the channels as they were at the last Rebatch, which are the ones the mesh
        // was uploaded with.
        if (meshChannels & AdditionalCanvasShaderChannels::TexCoord1) range.uv2 = {uv1.data() + first, count};
        if (meshChannels & AdditionalCanvasShaderChannels::Normal)
            range.normals = {normals.data() + first, count};
        mesh->UpdateVertices(range);
    }
    if (batchesDirty) {
        Rebatch();
        Upload();
    }
}

// Tells whether a graphic can be written over its old place in the batches. Its counts, material,
// texture and triangles must be as Rebatch recorded them, and it may not need a vertex channel the
// canvas lacks. Equal vertex counts are what keep WriteGraphic from running into the next
// graphic's vertices.
bool Canvas::SameBatchShape(const Graphic& graphic) const {
    const VertexHelper& built = graphic.Mesh();
    if (built.currentVertCount() != graphic.batchedVertexCount ||
        built.currentIndexCount() != graphic.batchedIndexCount)
        return false;
    if ((graphic.RequiredShaderChannels() & ~channels) != 0) return false;
    if (graphic.material() != graphic.batchedMaterial || graphic.mainTexture() != graphic.batchedTexture)
        return false;
    // The same triangles, where the batch has them.
    const std::vector<std::uint32_t>& own = built.Indices();
    const std::size_t at = graphic.batchedIndex;
    if (own.empty()) return true;
    if (at + own.size() > indices.size()) return false;
    // The batch holds indices offset by the graphic's first vertex: own index 2 of a graphic
    // starting at vertex 8 must be found as 10.
    for (std::size_t i = 0; i < own.size(); ++i)
        if (indices[at + i] != static_cast<int>(graphic.batchedVertex + own[i])) return false;
    return true;
}

// Fills the graphic's slots from `first` on, in canvas space. The arrays must already have room,
// which Rebatch sees to; the group's opacity scales alpha alone, while the tint multiplies all
// four components.
void Canvas::WriteGraphic(const Graphic& graphic, std::size_t first, float alpha) {
    const Matrix4x4& matrix = graphic.batchedMatrix;
    const std::vector<UIVertex>& vertices = graphic.Mesh().Vertices();
    const Color tint = graphic.tint();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const UIVertex& vertex = vertices[i];
        positions[first + i] = Vector3(matrix * Vector4(vertex.position, 1));
        colors[first + i] = Color{vertex.color.r * tint.r, vertex.color.g * tint.g, vertex.color.b * tint.b,
                                  vertex.color.a * tint.a * alpha};
        uv0[first + i] = vertex.uv0;
        uv1[first + i] = vertex.uv1;
        normals[first + i] = vertex.normal;
    }
}

// Joins the last batch only, never an earlier one, because merging across others would change what
// is drawn on top. Textures A, A, B, A under one material therefore make three batches. The
// material is passed in since a mask's graphic is added a second time with another one.
void Canvas::AddTriangles(const Graphic& graphic, Material* material) {
    const std::vector<std::uint32_t>& own = graphic.Mesh().Indices();
    if (own.empty()) return;
    Texture* texture = graphic.mainTexture();
    if (batches.empty() || batches.back().material.Raw() != material ||
        batches.back().texture.Raw() != texture)
        batches.push_back({material, texture, static_cast<int>(indices.size()), 0});
    for (const std::uint32_t index : own) indices.push_back(static_cast<int>(graphic.batchedVertex + index));
    batches.back().indexCount += static_cast<int>(own.size());
}

void Canvas::Rebatch() {
    ++stats.batchRebuilds;
    batches.clear();
    indices.clear();
    openMasks.clear();
    usesStencil = false;
    // Needed channels are added and never taken away here, so they stay on after the graphic that
    // asked for them has gone.
    for (const Graphic* graphic : graphics) channels |= graphic->RequiredShaderChannels();
    meshChannels = channels;
    std::size_t total = 0;
    for (const Graphic* graphic : graphics) total += graphic->Mesh().Vertices().size();
    positions.resize(total);
    colors.resize(total);
    uv0.resize(total);
    uv1.resize(total);
    normals.resize(total);
    // A mask is closed by drawing its graphic once more after the last graphic below it.
    const auto closeMasks = [&](const Transform* next) {
        // Masks close from the innermost out until one contains the next graphic. If B lies inside
        // A and the next graphic is outside both, B is closed and then A; null closes all that are
        // left.
        while (!openMasks.empty() && !(next && next->IsChildOf(openMasks.back().first->transform()))) {
            const auto [shape, mask] = openMasks.back();
            openMasks.pop_back();
            AddTriangles(*shape, mask->unmaskMaterial());
        }
    };
    std::size_t at = 0;
    for (Graphic* graphic : graphics) {
        // Closing may append triangles, so it has to happen before this graphic's first index is
        // recorded below. The closing triangles reuse the mask graphic's own vertices, so a later
        // patch moves both drawings together.
        closeMasks(&graphic->transform());
        const VertexHelper& built = graphic->Mesh();
        graphic->batchedVertex = at;
        graphic->batchedVertexCount = built.currentVertCount();
        graphic->batchedIndexCount = built.currentIndexCount();
        graphic->batchedIndex = indices.size();
        graphic->batchedAlpha = CanvasGroup::AlphaAt(graphic->sceno());
        graphic->batchedMaterial = graphic->material();
        graphic->batchedTexture = graphic->mainTexture();
        Material* material = graphic->materialForRendering();
        // A rendering material that differs from the graphic's own is taken as a sign of masking,
        // and makes Draw clear the stencil.
        if (material != graphic->batchedMaterial) usesStencil = true;
        WriteGraphic(*graphic, at, graphic->batchedAlpha);
        AddTriangles(*graphic, material);
        // Opened only after its own graphic has been added, so that what follows is drawn inside
        // it. A mask without an unmask material has nothing to close with and is not tracked.
        if (Mask* mask = graphic->sceno().GetComponent<Mask>();
            mask && mask->MaskEnabled() && mask->graphic() == graphic && mask->unmaskMaterial())
            openMasks.emplace_back(graphic, mask);
        at += built.Vertices().size();
    }
    closeMasks(nullptr);
    batchesDirty = false;
}

void Canvas::Upload() {
    if (!mesh) mesh = New<Mesh>();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUV(uv0);
    // An empty list drops a channel that is not in use, so the mesh does not keep data from an
    // earlier upload with another vertex count.
    mesh->SetUV2(meshChannels & AdditionalCanvasShaderChannels::TexCoord1 ? uv1 : std::vector<Vector2>());
    mesh->SetNormals(meshChannels & AdditionalCanvasShaderChannels::Normal ? normals
                                                                           : std::vector<Vector3>());
    // At least one submesh is kept, and with no batches it is emptied so that old triangles do not
    // linger.
    mesh->SetSubMeshCount(std::max<int>(1, static_cast<int>(batches.size())));
    if (batches.empty()) mesh->SetTriangles({}, 0);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const Batch& batch = batches[i];
        mesh->SetTriangles(std::vector<int>(indices.begin() + batch.firstIndex,
                                            indices.begin() + batch.firstIndex + batch.indexCount),
                           static_cast<int>(i));
    }
}

// Draws one submesh per batch, in order. The call count is reset first, so it reads 0 when nothing
// can be drawn.
void Canvas::Draw(const Matrix4x4& view, const Matrix4x4& projection) {
    lastDrawCalls = 0;
    if (!mesh || batches.empty() || !Graphics::Available()) return;
    const Matrix4x4& model = transform().localToWorldMatrix();
    const int before = Graphics::drawCalls();
    // Masks count up from a clear stencil.
    if (usesStencil) Graphics::ClearStencil();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const Batch& batch = batches[i];
        Material* material = batch.material.Raw();
        // Skipping a batch whose material is gone leaves the index running, so later batches still
        // match their submeshes.
        if (!material) continue;
        Texture* texture = batch.texture.Raw();
        // The property block is shared by all batches, so the texture is set every time; without
        // one, white is used rather than the previous batch's texture.
        block.SetTexture("_MainTex", texture ? texture : &Texture2D::White());
        Graphics::DrawMeshNow(*mesh, static_cast<int>(i), *material, model, view, projection, &block);
    }
    lastDrawCalls = Graphics::drawCalls() - before;
}

// ---- scalers ----

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& type) {
    type.Field<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .Field<&CanvasScaler::scaleFactor>("scaleFactor")
        .Field<&CanvasScaler::referencePixelsPerUnit>("referencePixelsPerUnit")
        .Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::screenMatchMode>("screenMatchMode")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight");
}

// With a reference of 800 x 600 and a screen of 1600 x 600 the logs are 1 and 0: match 0 follows
// the width and gives 2, match 1 follows the height and gives 1, and 0.5 gives about 1.41.
float CanvasScaler::ScaleFor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // Sizes of zero or less have no usable logarithm or ratio, so they yield the neutral scale.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending on a log scale: a screen twice as wide and half as high, matched half way, keeps scale 1.
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

// ---- groups ----

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& type) {
    type.Field<&CanvasGroup::alphaValue>("alpha")
        .Field<&CanvasGroup::interactable>("interactable")
        .Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
        .Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
}

// Disabled groups are skipped when opacity is worked out, so switching one on or off changes
// colours just as a new alpha does.
void CanvasGroup::OnEnable() {
    Changed();
}
void CanvasGroup::OnDisable() {
    Changed();
}

void CanvasGroup::SetAlpha(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == alphaValue) return;
    alphaValue = value;
    Changed();
}

// Tells the nearest canvas at or above the group, and those at or below it. The latter matter
// because AlphaAt walks up past a canvas, so a group above one fades its graphics too.
void CanvasGroup::Changed() {
    if (!Owner()) return;
    if (Canvas* canvas = sceno().GetComponentInParent<Canvas>()) canvas->ColorsChanged();
    for (Canvas* canvas : sceno().GetComponentsInChildren<Canvas>()) canvas->ColorsChanged();
}

namespace {

/// Walks the enabled groups from `sceno` up, stopping after one that ignores its parents.
template <class Visit>
void ForGroups(const Sceno& sceno, Visit&& visit) {
    for (const Transform* at = &sceno.transform(); at; at = at->parent()) {
        bool stop = false;
        for (Component* component : at->Owner()->Components())
            if (auto* group = dynamic_cast<CanvasGroup*>(component); group && group->IsActiveAndEnabled()) {
                if (!visit(*group)) return;
                // Only noted here: the remaining groups on the same object are still visited, and
                // the walk stops before going to the parent.
                stop = stop || group->ignoreParentGroups;
            }
        if (stop) return;
    }
}

}  // namespace

// Opacities multiply on the way up: a group at 0.5 inside another at 0.5 gives 0.25, or 0.5 if the
// inner one ignores its parents. Without groups the result is 1.
float CanvasGroup::AlphaAt(const Sceno& sceno) {
    float alpha = 1;
    ForGroups(sceno, [&](const CanvasGroup& group) {
        alpha *= group.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::BlocksRaycastsAt(const Sceno& sceno) {
    return AllAt(sceno, &CanvasGroup::blocksRaycasts);
}

bool CanvasGroup::InteractableAt(const Sceno& sceno) {
    return AllAt(sceno, &CanvasGroup::interactable);
}

// The walk ends at the first group whose flag is off, so one such group decides for everything
// below it, unless a group in between ignores its parents. With no groups the answer is true.
bool CanvasGroup::AllAt(const Sceno& sceno, bool CanvasGroup::*flag) {
    bool all = true;
    ForGroups(sceno, [&](const CanvasGroup& group) {
        all = group.*flag;
        return all;
    });
    return all;
}

}  // namespace kiln::ui
