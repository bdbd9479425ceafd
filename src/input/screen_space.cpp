#include "input/screen_space.h"

#include <cmath>

#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"

namespace hbr::screen_space {
namespace {

bool Finite(kiln::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

kiln::Camera* CameraOf(const kiln::ui::Canvas* canvas) {
    return canvas ? canvas->EventCamera() : nullptr;
}

bool ToLocalPoint(const kiln::RectTransform& rect, kiln::Vector2 screenPoint, const kiln::Camera* camera,
                  kiln::Vector2& local) {
    if (!Finite(screenPoint)) return false;
    kiln::Vector3 world;
    if (!camera) {
        world = {screenPoint.x, screenPoint.y, rect.position().z};
    } else {
        const kiln::Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
        const kiln::Vector3 normal = rect.forward();
        const float facing = glm::dot(ray.direction, normal);
        if (std::abs(facing) < 1e-6f) return false;
        const float distance = glm::dot(rect.position() - ray.origin, normal) / facing;
        if (distance < 0) return false;
        world = ray.origin + ray.direction * distance;
    }
    const kiln::Vector2 found(rect.InverseTransformPoint(world));
    if (!Finite(found)) return false;
    local = found;
    return true;
}

kiln::Vector2 FromWorld(const kiln::Camera* camera, kiln::Vector3 world) {
    if (!camera) return {world.x, world.y};
    return kiln::Vector2(camera->WorldToScreenPoint(world));
}

bool Contains(const kiln::RectTransform& rect, kiln::Vector2 screenPoint, const kiln::Camera* camera) {
    kiln::Vector2 local;
    return ToLocalPoint(rect, screenPoint, camera, local) && rect.rect().Contains(local);
}

kiln::Vector2 Normalised(kiln::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f && std::isfinite(length) ? v / length : kiln::Vector2(0);
}

kiln::Vector3 Normalised(kiln::Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f && std::isfinite(length) ? v / length : kiln::Vector3(0);
}

}  // namespace hbr::screen_space
