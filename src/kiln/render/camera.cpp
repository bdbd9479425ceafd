/*
 * Draws the scene as one camera sees it and converts points between world, viewport and screen.
 * `Render` collects the image effects and post-render listeners on the camera's object, then calls
 * `DrawScene` directly or by way of `DrawThroughEffects`. `DrawScene` clears the camera's
 * rectangle, gathers the visible renderers into a sorted list and issues the draws. The working
 * lists live in `RenderState` and are reused from camera to camera, so their contents hold only
 * for the drawing in progress. The conversions share `pixelRect` and the projection's limits with
 * the drawing, so a point maps to the pixel where it is drawn.
 */
#include "kiln/render/camera.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"
#include "kiln/render/light.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/render_state.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace kiln {

// `CopyFrom` goes through the same fields by hand, so a field added here usually belongs there
// too.
void Camera::Describe(TypeBuilder<Camera>& type) {
    type.Field<&Camera::depth>("depth")
        .Field<&Camera::clearFlags>("clearFlags")
        .Field<&Camera::backgroundColor>("backgroundColor")
        .Field<&Camera::cullingMask>("cullingMask")
        .Field<&Camera::rect>("rect")
        .Field<&Camera::orthographic>("orthographic")
        .Field<&Camera::orthographicSize>("orthographicSize")
        .Field<&Camera::fieldOfView>("fieldOfView")
        .Field<&Camera::nearClipPlane>("nearClipPlane")
        .Field<&Camera::farClipPlane>("farClipPlane")
        .Field<&Camera::targetTexture>("targetTexture")
        .Field<&Camera::depthTextureMode>("depthTextureMode");
}

// `RenderState` keeps plain pointers, so the camera has to be off the list before its memory goes,
// whether or not `OnDisable` has run.
Camera::~Camera() {
    LeaveList(&RenderState::cameras, this, listed);
}

void Camera::OnEnable() {
    JoinList(&RenderState::cameras, this, listed);
}

void Camera::OnDisable() {
    LeaveList(&RenderState::cameras, this, listed);
}

// As with cameras, the list holds plain pointers and must not outlive the listener's entry.
RenderObjectListener::~RenderObjectListener() {
    LeaveList(&RenderState::renderListeners, this, listed);
}

void RenderObjectListener::OnEnable() {
    JoinList(&RenderState::renderListeners, this, listed);
}

void RenderObjectListener::OnDisable() {
    LeaveList(&RenderState::renderListeners, this, listed);
}

// Takes the first tagged camera in list order, and null when none is tagged. A camera joins the
// list in `OnEnable`, so a disabled one is not found.
Camera* Camera::main() {
    for (Camera* camera : RenderState::Get().cameras)
        if (camera->CompareTag("MainCamera")) return camera;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return RenderState::Get().cameras;
}

// A camera without a target texture is measured against the size in `RenderState`.
Vector2 Camera::TargetSize() const {
    if (RenderTexture* target = targetTexture.Raw())
        return {static_cast<float>(target->width()), static_cast<float>(target->height())};
    const RenderState& state = RenderState::Get();
    return {static_cast<float>(state.width), static_cast<float>(state.height)};
}

Rect Camera::pixelRect() const {
    const Vector2 size = TargetSize();
    // The normalised rect, clipped to the target.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    // The far edges are clamped, not the width, so a rect that starts outside loses the part
    // outside. With x = -0.25 and width = 1 the edges are 0 and 0.75, which on a target 800 wide
    // gives 600 pixels. A negative width ends as 0.
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f),
                y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return Rect{x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y};
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

// An empty rectangle gives 1, which keeps a division by zero out of the projection.
float Camera::aspect() const {
    const Rect pixels = pixelRect();
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

// The transform's scale is left out on purpose of the formula: with a scale of 1 the matrix is a
// pure rotation and move, which is what `ViewportToWorldPoint` undoes.
Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& at = transform();
    // View space is left-handed too: the camera looks along its +z.
    return glm::inverse(math::TRS(at.position(), at.rotation(), Vector3(1)));
}

Matrix4x4 Camera::projectionMatrix() const {
    // The limits keep the matrix finite: the planes must not coincide, and a perspective near
    // plane must not be 0. A near and far of 0 become 0.00001 and 0.00011.
    const float near = std::max(nearClipPlane, 1e-5f);
    const float far = std::max(farClipPlane, near + 1e-4f);
    if (orthographic) {
        // `orthographicSize` is half the height of the view: size 5 with aspect 2 shows an area 20
        // wide and 10 high.
        const float h = orthographicSize, w = orthographicSize * aspect();
        return glm::ortho(-w, w, -h, h, near, far);
    }
    return glm::perspective(math::Deg2Rad * std::clamp(fieldOfView, 1e-3f, 179.0f), aspect(), near, far);
}

// Gives x and y from 0 to 1 across the camera's rectangle, but z as the distance along the
// camera's forward axis, not the depth buffer's value. That z is what `ViewportToWorldPoint`
// expects back; it is negative for a point behind the camera.
Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
    const Matrix4x4 view = worldToCameraMatrix();
    const Vector4 eye = view * Vector4(position, 1);
    const Vector4 clip = projectionMatrix() * eye;
    // A point in the camera's own plane has w = 0 in perspective; the tiny stand-by divisor gives
    // a huge coordinate and no division by zero.
    const float w = clip.w != 0 ? clip.w : 1e-7f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, eye.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ViewportToScreenPoint(Vector3 position) const {
    const Rect pixels = pixelRect();
    return {pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height, position.z};
}

// Undoes `ViewportToScreenPoint`. An empty rectangle has no inverse, so the coordinate becomes 0.
Vector3 Camera::ScreenToViewportPoint(Vector3 position) const {
    const Rect pixels = pixelRect();
    return {pixels.width > 0 ? (position.x - pixels.x) / pixels.width : 0,
            pixels.height > 0 ? (position.y - pixels.y) / pixels.height : 0, position.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position) const {
    // In view space the point lies at depth z on the line through the viewport point.
    const float x = position.x * 2 - 1, y = position.y * 2 - 1;
    Vector3 eye;
    if (orthographic) {
        eye = {x * orthographicSize * aspect(), y * orthographicSize, position.z};
    } else {
        // The slope is half the view's height at distance 1, with the field of view limited as in
        // `projectionMatrix` so that the two stay inverse. With 90 degrees and aspect 1 the slope
        // is 1, and the viewport point (1, 0.5) at depth 10 is (10, 0, 10) in view space.
        const float slope = std::tan(math::Deg2Rad * std::clamp(fieldOfView, 1e-3f, 179.0f) / 2);
        eye = {x * slope * aspect() * position.z, y * slope * position.z, position.z};
    }
    const Transform& at = transform();
    return at.position() + at.rotation() * eye;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

// The ray starts on the near plane, not at the camera. Orthographic rays are all parallel to
// forward; perspective ones continue the line from the camera's position through the starting
// point.
Ray Camera::ViewportPointToRay(Vector3 position) const {
    const Vector3 near = ViewportToWorldPoint({position.x, position.y, nearClipPlane});
    if (orthographic) return Ray(near, transform().forward());
    return Ray(near, near - transform().position());
}

Ray Camera::ScreenPointToRay(Vector3 position) const {
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

namespace {

/// The six planes of a view-projection matrix, each (normal, distance) with the inside positive.
struct Frustum {
    Vector4 planes[6];
    // glm stores columns, so the transpose makes t[i] the matrix's row i. A point is inside when
    // -w <= x <= w, and likewise for y and z; each half of that is one plane, such as row 3 plus
    // row 0 for x >= -w.
    explicit Frustum(const Matrix4x4& m) {
        const Matrix4x4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
    }
    // `reach` is how far the box extends along the plane's normal, and the box is refused only
    // when it lies wholly behind one plane. With normal (1, 0, 0), distance 5 and extent 2, a
    // centre at x = -6 gives 1 and stays, while x = -8 gives -1 and goes. The planes need no
    // normalising, as only the sign counts. A box outside near a corner may still pass, which
    // costs a draw but loses nothing.
    bool Sees(const Bounds& box) const {
        for (const Vector4& plane : planes) {
            const Vector3 normal(plane);
            const float reach = glm::dot(glm::abs(normal), box.extents);
            if (glm::dot(normal, box.center) + plane.w + reach < 0) return false;
        }
        return true;
    }
};

constexpr int opaqueLimit = 2500;  ///< Queues above draw back to front.

/// Tells the listeners whose object's renderer `camera` is about to draw. A listener may disable or
/// destroy others, so the list is walked by index and read afresh at each step.
void TellRenderListeners(Camera& camera, const Frustum& frustum) {
    std::vector<RenderObjectListener*>& listeners = RenderState::Get().renderListeners;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        RenderObjectListener* listener = listeners[i];
        Sceno* owner = listener->Owner();
        if (!owner || !listener->IsActiveAndEnabled() || !(camera.cullingMask & (1u << owner->layer())))
            continue;
        const Renderer* renderer = owner->GetComponent<Renderer>();
        if (!renderer || !renderer->IsActiveAndEnabled() || !frustum.Sees(renderer->bounds())) continue;
        Lifecycle::Guarded(*listener, "OnWillRenderObject", [&] { listener->OnWillRenderObject(camera); });
    }
}

}  // namespace

// Does nothing unless `RenderState` is open. Effects run in the order of the object's components,
// and only the enabled ones; the casts that sort components here are what make the later
// `static_cast`s valid.
void Camera::Render() {
    RenderState& state = RenderState::Get();
    if (!state.open) return;
    RenderTexture* target = targetTexture.Raw();
    state.effects.clear();
    state.postRenders.clear();
    if (Owner())
        for (Component* component : sceno().Components()) {
            if (auto* effect = dynamic_cast<ImageEffect*>(component); effect && effect->IsActiveAndEnabled())
                state.effects.push_back(effect);
            if (auto* told = dynamic_cast<CameraPostRender*>(component); told && told->IsActiveAndEnabled())
                state.postRenders.push_back(told);
        }
    if (state.effects.empty())
        DrawScene(target);
    else
        DrawThroughEffects(target);
    if (state.postRenders.empty()) return;
    // The effects may have left another target bound, so the camera's own is bound again for the
    // listeners.
    BindTarget(target);
    // A listener may draw, and so start another camera's drawing, which refills the list: take it first.
    std::vector<Component*> told;
    told.swap(state.postRenders);
    for (Component* component : told) {
        auto* listener = static_cast<CameraPostRender*>(component);
        Lifecycle::Guarded(*listener, "OnPostRender", [listener] { listener->OnPostRender(); });
    }
    // Hands the emptied vector back so that its memory serves the next camera.
    told.clear();
    state.postRenders.swap(told);
}

// Passes the picture along a chain of temporaries, the last effect writing to the real target.
// With three effects it goes from the scene to T1, T2 and then `target`: T1 is released after the
// second effect, T2 after the third, and the scene after the loop.
void Camera::DrawThroughEffects(RenderTexture* target) {
    RenderState& state = RenderState::Get();
    // With image effects the camera draws into a temporary, and each effect passes the picture on.
    const Vector2 size = TargetSize();
    // The temporary has the whole target's size, not the rectangle's, so `pixelRect` places the
    // picture in it just as in the target.
    const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
    const bool depth = (depthTextureMode & DepthTextureMode::Depth) != 0;
    RenderTexture* source = RenderTexture::GetTemporary(width, height, 24, depth);
    DrawScene(source);
    if (depth) {
        Shader::SetGlobalTexture("_CameraDepthTexture", source->depthTexture());
        Shader::SetGlobalVector("_CameraDepthParams",
                                {nearClipPlane, farClipPlane, orthographic ? 1.0f : 0.0f, 0.0f});
    }
    // The scene's picture, and its depth, stay until the last effect has read them.
    RenderTexture* scene = source;
    const std::size_t count = state.effects.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto* effect = static_cast<ImageEffect*>(state.effects[i]);
        RenderTexture* destination = i + 1 == count ? target : RenderTexture::GetTemporary(width, height, 0);
        Lifecycle::Guarded(*effect, "OnRenderImage", [&] { effect->OnRenderImage(*source, destination); });
        // Skips the scene's picture, which is released once after the loop; releasing it here as
        // well would give it back twice.
        if (source != scene) RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    RenderTexture::ReleaseTemporary(scene);
    // The depth picture belongs to the temporary just given back, so the global must not go on
    // naming it.
    if (depth) Shader::SetGlobalTexture("_CameraDepthTexture", nullptr);
}

// Copies the settings only; position, rotation and enabled state stay this camera's own.
void Camera::CopyFrom(const Camera& other) {
    depth = other.depth;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    cullingMask = other.cullingMask;
    rect = other.rect;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    fieldOfView = other.fieldOfView;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    targetTexture = other.targetTexture;
    depthTextureMode = other.depthTextureMode;
}

// Draws into `target`, which `DrawThroughEffects` makes a temporary, so it must not read
// `targetTexture` for the binding. Renderers are filtered by layer and frustum, expanded into one
// item for each material slot, sorted, and drawn with neighbouring batch parts joined.
void Camera::DrawScene(RenderTexture* target) {
    RenderState& state = RenderState::Get();
    BindTarget(target);
    const Rect pixels = pixelRect();
    const auto x = static_cast<GLint>(pixels.x), y = static_cast<GLint>(pixels.y);
    const auto w = static_cast<GLsizei>(pixels.width), h = static_cast<GLsizei>(pixels.height);
    // A rectangle under one pixel leaves before any scissor or viewport state is changed.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // `glClear` ignores the viewport but obeys the scissor, so this is what keeps one camera's
    // clear out of another's part of the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    GLbitfield clear = 0;
    if (clearFlags == CameraClearFlags::Skybox || clearFlags == CameraClearFlags::SolidColor) {
        // `glClear` obeys the write masks too, and an earlier material may have turned some off;
        // the depth and stencil masks are opened below for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
        clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    } else if (clearFlags == CameraClearFlags::Depth) {
        clear |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (clear) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(clear);
    }

    DrawContext context;
    context.view = worldToCameraMatrix();
    context.projection = projectionMatrix();
    if (const Light* sun = Light::Sun()) {
        // The shader gets the direction towards the light, hence the minus; w = 0 marks it as a
        // direction.
        const Vector3 towards = -sun->transform().forward();
        context.lightDirection = Vector4(towards, 0);
        context.lightColor = Color{sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                                   sun->color.b * sun->intensity, 1};
    }
    const Frustum frustum(context.projection * context.view);
    // Comes before the list is gathered, so what a listener changes on a renderer counts in this
    // same drawing.
    if (!state.renderListeners.empty()) TellRenderListeners(*this, frustum);
    const Vector3 eye = transform().position();
    const Vector3 forward = transform().forward();

    std::vector<RenderState::DrawItem>& items = state.drawList;
    items.clear();
    for (Renderer* renderer : state.renderers) {
        Sceno* owner = renderer->Owner();
        if (!owner || !(cullingMask & (1u << owner->layer()))) continue;
        const Bounds box = renderer->bounds();
        if (!frustum.Sees(box)) continue;
        renderer->visible = true;
        const auto& materials = renderer->sharedMaterials();
        if (materials.empty()) continue;
        const int draws = renderer->DrawCount();
        if (draws <= 0) continue;
        // Sub-meshes past the materials take the last material; materials past the sub-meshes draw the
        // last sub-mesh once more, where the renderer layers them.
        const int extra = static_cast<int>(materials.size()) - draws;
        const int slots = extra > 0 && renderer->LayersExtraMaterials() ? draws + extra : draws;
        const int layerValue = SortingLayers::GetLayerValueFromID(renderer->sortingLayerID());
        // Depth along the view direction, not the straight distance, so objects side by side at
        // the same depth compare equal.
        const float distance = glm::dot(box.center - eye, forward);
        const auto* batched = dynamic_cast<MeshRenderer*>(renderer);
        const MeshRenderer::BatchPart* part = batched ? batched->Batch() : nullptr;
        for (int i = 0; i < slots; ++i) {
            Material* material = materials[std::min(static_cast<std::size_t>(i), materials.size() - 1)].Raw();
            if (!material || !material->shader()) continue;
            const int subMesh = std::min(i, draws - 1);
            RenderState::DrawItem item{renderer,   material,
                                       subMesh,    material->renderQueue(),
                                       layerValue, renderer->sortingOrder(),
                                       distance,   nullptr,
                                       {0, 0},     i};
            // A renderer with its own property block is drawn singly, because a joined draw passes
            // no block.
            if (part && static_cast<std::size_t>(subMesh) < part->ranges.size() &&
                renderer->PropertyBlock().isEmpty()) {
                item.batch = part->combined.Raw();
                item.range = part->ranges[static_cast<std::size_t>(subMesh)];
            }
            items.push_back(item);
        }
    }
    // Items of equal queue fall on the same side of `opaqueLimit`, so both are compared by the
    // same rule and the order stays consistent. Opaque items outside batches go front to back,
    // blended ones back to front. The final ties on instance ID and slot matter because
    // `std::sort` does not keep equal items in place.
    std::sort(items.begin(), items.end(), [](const RenderState::DrawItem& a, const RenderState::DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
        if (a.order != b.order) return a.order < b.order;
        // Opaque parts of one static batch go together in the combined mesh's order, so that runs of
        // them draw as one; blended ones keep to their distance.
        if (a.queue <= opaqueLimit && a.batch != b.batch) return std::less<const Mesh*>()(a.batch, b.batch);
        if (a.queue <= opaqueLimit && a.batch) {
            if (a.range.start != b.range.start) return a.range.start < b.range.start;
        } else if (a.distance != b.distance) {
            return a.queue > opaqueLimit ? a.distance > b.distance : a.distance < b.distance;
        }
        if (a.renderer != b.renderer) return a.renderer->GetInstanceID() < b.renderer->GetInstanceID();
        return a.slot < b.slot;
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RenderState::DrawItem& item = items[i];
        context.model = item.renderer->DrawMatrix();
        const std::int32_t lightmapIndex = item.renderer->lightmapIndex;
        context.lightmap = LightmapSettings::Color(lightmapIndex);
        context.lightmapScaleOffset = item.renderer->lightmapScaleOffset;
        if (item.batch) {
            // A batch has each part's light map scale and offset in its second texture coordinates.
            context.lightmapScaleOffset = Vector4(1, 1, 0, 0);
            // Batched parts that follow on in the combined mesh with the same material are one draw.
            Mesh::Range range = item.range;
            // Parts join only when one range ends where the next starts: start 0, count 36
            // followed by start 36, count 24 becomes start 0, count 60. The light map index must
            // match too, since a draw has one light map.
            while (i + 1 < items.size() && items[i + 1].batch == item.batch &&
                   items[i + 1].material == item.material &&
                   items[i + 1].renderer->lightmapIndex == lightmapIndex &&
                   items[i + 1].range.start == range.start + range.count) {
                range.count += items[i + 1].range.count;
                ++i;
            }
            DrawWithMaterial(*item.material, -1, context, nullptr, item.renderer, 0, item.batch, &range);
            continue;
        }
        const MaterialPropertyBlock& block = item.renderer->PropertyBlock();
        DrawWithMaterial(*item.material, -1, context, block.isEmpty() ? nullptr : &block, item.renderer,
                         item.subMesh);
    }
    // The hooks run with the camera's scissor still on, so it is switched off only after them.
    RunDrawHooks(this);
    glDisable(GL_SCISSOR_TEST);
    // Leaves no mesh's vertex array bound, since a later index buffer binding would otherwise be
    // recorded in it.
    glBindVertexArray(0);
}

}  // namespace kiln
