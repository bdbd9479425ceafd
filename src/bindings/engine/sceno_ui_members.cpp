#include "bindings/engine/sceno_ui_members.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kiln/assets/resources.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/render/particles.h"
#include "kiln/render/renderer.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/mask.h"
#include "kiln/ui/rect_transform_utility.h"
#include "kiln/ui/text.h"
#include "res/res_mgr.h"

namespace hbr::bindings {
namespace {

using kiln::Sceno;
using kiln::ui::CanvasGroup;

/// The component of type T on the object; a missing one fails the call as a null reference.
template <class T>
T& Required(const Sceno& object, const char* what) {
    T* found = object.GetComponent<T>();
    if (!found) throw kiln::NullReference(object.Name() + " has no " + what);
    return *found;
}

CanvasGroup& GroupOf(Sceno& object) {
    if (auto* group = object.GetComponent<CanvasGroup>()) return *group;
    return *object.AddComponent<CanvasGroup>();
}

/// Every live text of the object and its children, inactive ones included, gets the common font; the
/// font it had, when it differs, is unloaded.
void SetFont(Sceno* object) {
    if (!object || object->IsDestroying()) return;
    const kiln::Ref<kiln::Font> common = res::ResMgr::GetFont();
    for (kiln::ui::Text* text : object->GetComponentsInChildren<kiln::ui::Text>(true)) {
        if (text->IsDestroying()) continue;
        kiln::Font* old = text->font();
        if (old && old != common.Raw()) kiln::Resources::UnloadAsset(old);
        text->SetFont(common);
    }
}

kiln::ui::Text* GetTextComponent(Sceno& self) {
    return self.GetComponent<kiln::ui::Text>();
}
kiln::ui::Image* GetImageComponent(Sceno& self) {
    return self.GetComponent<kiln::ui::Image>();
}
std::vector<kiln::ui::Image*> GetImagesInChildren(Sceno& self) {
    return self.GetComponentsInChildren<kiln::ui::Image>(true);
}
void EnableRaycastInChildren(Sceno& self) {
    for (kiln::ui::Graphic* graphic : self.GetComponentsInChildren<kiln::ui::Graphic>(true))
        graphic->raycastTarget = true;
}

/// With a colour, 0xRRGGBBAA, each byte counts 1/256.
void SetChildText(kiln::Transform& self, std::string_view path, std::string_view text,
                  std::optional<std::uint32_t> colour) {
    kiln::Transform* child = self.Find(path);
    if (!child) throw kiln::NullReference("no child at " + std::string(path));
    auto& label = Required<kiln::ui::Text>(*child->Owner(), "text");
    label.SetText(text);
    if (!colour) return;
    const auto byte = [&](int shift) { return static_cast<float>((*colour >> shift) & 0xFFu) / 256.0f; };
    label.SetColor({byte(24), byte(16), byte(8), byte(0)});
}

void ApplyUICamera(Sceno& self) {
    Required<kiln::ui::Canvas>(self, "canvas").SetWorldCamera(res::ResMgr::GetUICam().Raw());
}
void SetCanvasPlaneDistance(Sceno& self, int distance) {
    if (auto* canvas = self.GetComponent<kiln::ui::Canvas>())
        canvas->SetPlaneDistance(static_cast<float>(distance));
}
void SetCanvasRaycastEnabled(Sceno& self, bool enabled) {
    if (auto* raycaster = self.GetComponent<kiln::ui::GraphicRaycaster>()) raycaster->SetEnabled(enabled);
}
void SetMaskEnableRecursive(Sceno& self, bool enabled) {
    for (kiln::ui::Mask* mask : self.GetComponentsInChildren<kiln::ui::Mask>(true)) mask->SetEnabled(enabled);
}

/// The sorting of the nearest canvas at or above the object. Canvases draw on the default sorting
/// layer. With no canvas: "1" and 0.
std::tuple<std::string, int> GetCanvasSortingInfo(Sceno& self) {
    const auto* canvas = self.GetComponentInParent<kiln::ui::Canvas>();
    if (!canvas) return {"1", 0};
    return {kiln::SortingLayers::IDToName(0), canvas->sortingOrder()};
}

float GetAlpha(Sceno& self) {
    return GroupOf(self).alpha();
}
void SetAlpha(Sceno& self, float alpha) {
    GroupOf(self).SetAlpha(alpha);
}
void SetActiveByCanvasGroup(Sceno& self, bool active) {
    CanvasGroup& group = GroupOf(self);
    group.interactable = active;
    group.SetAlpha(active ? 1.0f : 0.0f);
    group.blocksRaycasts = active;
}

void SetColor(Sceno& self, float r, float g, float b, float a) {
    Required<kiln::ui::Graphic>(self, "graphic").SetColor({r, g, b, a});
}

void PlayParticle(Sceno& self) {
    Required<kiln::ParticleSystem>(self, "particle system").Play(true);
}
void StopParticle(Sceno& self) {
    Required<kiln::ParticleSystem>(self, "particle system").Stop(true);
}

bool IsScreenPointInSelfRect(kiln::RectTransform& self, kiln::Camera* camera, float x, float y) {
    return kiln::ui::RectTransformUtility::RectangleContainsScreenPoint(self, {x, y}, camera);
}

/// The local point, or nothing when the screen point does not map onto the rectangle's plane.
Maybe<std::tuple<float, float>> ScreenPointToLocalPointInRectangle(kiln::RectTransform& self,
                                                                   kiln::Camera* camera, float x, float y) {
    kiln::Vector2 local{};
    if (!kiln::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(self, {x, y}, camera, local))
        return std::nullopt;
    return std::tuple<float, float>{local.x, local.y};
}

}  // namespace

void AddScenoUiMembers(Type<ScenoWrapper>& type) {
    type.Static<&SetFont>("SetFont")
        .Method<&GetTextComponent>("GetTextComponent")
        .Method<&GetImageComponent>("GetImageComponent")
        .Method<&GetImagesInChildren>("GetImagesInChildren")
        .Method<&EnableRaycastInChildren>("EnableRaycastInChildren")
        .Method<&SetChildText>("SetChildText")
        .Method<&ApplyUICamera>("ApplyUICamera")
        .Method<&SetCanvasPlaneDistance>("SetCanvasPlaneDistance")
        .Method<&SetCanvasRaycastEnabled>("SetCanvasRaycastEnabled")
        .Method<&SetMaskEnableRecursive>("SetMaskEnableRecursive")
        .Method<&GetCanvasSortingInfo>("GetCanvasSortingInfo")
        .Method<&GetAlpha>("GetAlpha")
        .Method<&SetAlpha>("SetAlpha")
        .Method<&SetActiveByCanvasGroup>("SetActiveByCanvasGroup")
        .Method<&SetColor>("SetColor")
        .Method<&PlayParticle>("PlayParticle")
        .Method<&StopParticle>("StopParticle")
        .Method<&IsScreenPointInSelfRect>("IsScreenPointInSelfRect")
        .Method<&ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle");
}

}  // namespace hbr::bindings
