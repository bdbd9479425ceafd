// KilnEngine.Canvas and KilnEngine.RectTransformUtility. Rectangles are given as scene-object handles,
// whose rect transforms the operations take.

#include <memory>
#include <optional>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/rect_transform_utility.h"

namespace hbr::bindings {
namespace {

using kiln::Camera;
using kiln::RectTransform;
using kiln::Transform;
using kiln::Vector2;
using kiln::Vector3;
using kiln::ui::Canvas;
using Utility = kiln::ui::RectTransformUtility;

// ---- canvases ----

/// Turns the pointer hit-testing of the canvas's object on or off, when it has a ray-caster.
void EnableRaycast(Canvas& canvas, bool enabled) {
    if (auto* raycaster = canvas.sceno().GetComponent<kiln::ui::GraphicRaycaster>())
        raycaster->SetEnabled(enabled);
}
Camera* WorldCamera(Canvas& canvas) {
    return canvas.worldCamera();
}
bool PixelPerfect(Canvas& canvas) {
    return canvas.pixelPerfect;
}
void SetPixelPerfect(Canvas& canvas, bool value) {
    canvas.pixelPerfect = value;
}

// ---- rectangles against the screen ----

bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 point, std::optional<Camera*> camera) {
    return Utility::RectangleContainsScreenPoint(rect, point, camera.value_or(nullptr));
}
Vector2 PixelAdjustPoint(Vector2 point, Transform& element, Canvas* canvas) {
    return Utility::PixelAdjustPoint(point, element, canvas);
}
kiln::Rect PixelAdjustRect(RectTransform& rect, Canvas* canvas) {
    return Utility::PixelAdjustRect(rect, canvas);
}
std::tuple<bool, Vector3> ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 point,
                                                             Camera* camera) {
    Vector3 world;
    const bool hit = Utility::ScreenPointToWorldPointInRectangle(rect, point, camera, world);
    return {hit, world};
}
std::tuple<bool, Vector2> ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 point,
                                                             Camera* camera) {
    Vector2 local;
    const bool hit = Utility::ScreenPointToLocalPointInRectangle(rect, point, camera, local);
    return {hit, local};
}
std::shared_ptr<kiln::Ray> ScreenPointToRay(Camera* camera, Vector2 point) {
    return std::make_shared<kiln::Ray>(Utility::ScreenPointToRay(camera, point));
}
Vector2 WorldToScreenPoint(Camera* camera, Vector3 point) {
    return Utility::WorldToScreenPoint(camera, point);
}
std::shared_ptr<kiln::Bounds> RelativeBounds(Transform& root) {
    return std::make_shared<kiln::Bounds>(Utility::CalculateRelativeRectTransformBounds(root));
}
std::shared_ptr<kiln::Bounds> RelativeBoundsOf(Transform& root, Transform& child) {
    return std::make_shared<kiln::Bounds>(Utility::CalculateRelativeRectTransformBounds(root, child));
}
void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning, bool recursive) {
    Utility::FlipLayoutOnAxis(rect, axis, keepPositioning, recursive);
}
void FlipLayoutAxes(RectTransform& rect, bool keepPositioning, bool recursive) {
    Utility::FlipLayoutAxes(rect, keepPositioning, recursive);
}
/// The four world corners: bottom left, top left, top right, bottom right.
std::tuple<Vector3, Vector3, Vector3, Vector3> GetWorldCornors(RectTransform& rect) {
    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    return {corners[0], corners[1], corners[2], corners[3]};
}

}  // namespace

void BindCanvas(lua_State* L) {
    using kiln::ui::RenderMode;
    Enum(L, "KilnEngine.RenderMode")
        .Value("ScreenSpaceOverlay", static_cast<lua_Integer>(RenderMode::ScreenSpaceOverlay))
        .Value("ScreenSpaceCamera", static_cast<lua_Integer>(RenderMode::ScreenSpaceCamera))
        .Value("WorldSpace", static_cast<lua_Integer>(RenderMode::WorldSpace));
    Type<Canvas>(L, "KilnEngine.Canvas")
        .Method<&EnableRaycast>("EnableRaycast")
        .Property<&Canvas::renderMode, &Canvas::SetRenderMode>("renderMode")
        .Property<&WorldCamera, &Canvas::SetWorldCamera>("worldCamera")
        .Property<&Canvas::planeDistance, &Canvas::SetPlaneDistance>("planeDistance")
        .Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
        .Property<&Canvas::scaleFactor, &Canvas::SetScaleFactor>("scaleFactor")
        .Property<&Canvas::referencePixelsPerUnit, &Canvas::SetReferencePixelsPerUnit>(
            "referencePixelsPerUnit")
        .Property<&Canvas::additionalShaderChannels, &Canvas::SetAdditionalShaderChannels>(
            "additionalShaderChannels")
        .Property<&PixelPerfect, &SetPixelPerfect>("pixelPerfect")
        .ReadOnly<&Canvas::isRootCanvas>("isRootCanvas")
        .Finish<kiln::Behaviour>();
    Type<Utility>(L, "KilnEngine.RectTransformUtility")
        .Static<&RectangleContainsScreenPoint>("RectangleContainsScreenPoint")
        .Static<&PixelAdjustPoint>("PixelAdjustPoint")
        .Static<&PixelAdjustRect>("PixelAdjustRect")
        .Static<&ScreenPointToWorldPointInRectangle>("ScreenPointToWorldPointInRectangle")
        .Static<&ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle")
        .Static<&ScreenPointToRay>("ScreenPointToRay")
        .Static<&WorldToScreenPoint>("WorldToScreenPoint")
        .Static<&RelativeBounds, &RelativeBoundsOf>("CalculateRelativeRectTransformBounds")
        .Static<&FlipLayoutOnAxis>("FlipLayoutOnAxis")
        .Static<&FlipLayoutAxes>("FlipLayoutAxes")
        .Static<&GetWorldCornors>("GetWorldCornors")
        .Finish();
}

}  // namespace hbr::bindings
