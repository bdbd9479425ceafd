/*
 * Routes camera pictures into a texture for UI images, or from a texture to the screen. SceneImage
 * settles its target in Start, ApplyImg hands that target to an image's material, and OnDestroy
 * detaches the camera and gives back a pooled texture. ExploreOutput holds no texture of its own
 * making and copies whatever colorRT refers to after each render.
 */
#include "scene/behaviours/camera_outputs.h"

#include <string>

#include "kiln/core/log_stream.h"
#include "kiln/render/graphics.h"
#include "kiln/render/shader.h"
#include "kiln/ui/image.h"

namespace hbr::Misc {

void SceneImage::Describe(kiln::TypeBuilder<SceneImage>& type) {
    type.Field<&SceneImage::width>("width").Field<&SceneImage::height>("height").Field<&SceneImage::target>(
        "target");
}

void SceneImage::Start() {
    if (!target) {
        // A size of zero or less leaves the target empty and the camera as it was; OnDestroy then
        // has nothing to undo.
        if (width <= 0 || height <= 0) {
            kiln::debug::Error("SceneImage needs a size above 0, not " + std::to_string(width) + " x " +
                                   std::to_string(height),
                               this);
            return;
        }
        target = kiln::Ref<kiln::RenderTexture>(kiln::RenderTexture::GetTemporary(width, height, 24));
        temporary = true;
    }
    // Whatever the texture held before is drawn over: its camera clears it.
    if (auto* camera = GetComponent<kiln::Camera>()) camera->targetTexture = target;
}

void SceneImage::OnDestroy() {
    // The camera is detached only if it still draws into this texture; a different target given to
    // it since then stays.
    kiln::RenderTexture* held = target.Raw();
    if (!held) return;
    // The pool hands the texture out again, so the camera must not draw into it any more.
    if (kiln::Sceno* own = Owner())
        if (auto* camera = own->GetComponent<kiln::Camera>(); camera && camera->targetTexture == held)
            camera->targetTexture = nullptr;
    // A texture set in the scene was not taken from the pool, so it must not be released there.
    if (temporary) kiln::RenderTexture::ReleaseTemporary(held);
    target = nullptr;
}

void SceneImage::ApplyImg(kiln::Sceno& obj) {
    auto* image = obj.GetComponent<kiln::ui::Image>();
    if (!image) throw kiln::NullReference(obj.Name() + " has no UI image to show the scene in");
    image->SetSprite(nullptr);
    kiln::Material* material = image->material();
    // Without the UI shader (no graphics package) there is no shared material either.
    if (!material || material == kiln::ui::Graphic::defaultGraphicMaterial()) {
        kiln::Ref<kiln::Material> own =
            material ? kiln::New<kiln::Material>(*material) : kiln::New<kiln::Material>();
        own->SetName("scene image");
        image->SetMaterial(own.Get());
        material = own.Get();
    }
    // The target is read once, at this call: one that Start has yet to create does not reach the
    // image later.
    material->SetTexture("_MainTex", target.Raw());
    image->SetMaterialDirty();
}

}  // namespace hbr::Misc

namespace hbr {

void ExploreOutput::Describe(kiln::TypeBuilder<ExploreOutput>& type) {
    type.Field<&ExploreOutput::colorRT>("colorRT").Field<&ExploreOutput::depthRT>("depthRT");
}

void ExploreOutput::OnPostRender() {
    if (kiln::RenderTexture* picture = colorRT.Raw()) kiln::Graphics::Blit(picture, nullptr);
}

}  // namespace hbr
