/*
 * Lets callers switch a material pass on the main camera: BeginImgEffect stores the material and
 * enables the ImgEffect, whose OnRenderImage blits through it until EndImgEffect clears both.
 */
#include "scene/effects/img_effect.h"

#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"
#include "kiln/render/texture.h"
#include "scene/effects/effect_assets.h"

namespace hbr {
namespace {

ImgEffect* MainImgEffect() {
    kiln::Camera* camera = EffectAssets::MainCamera();
    return camera ? camera->GetComponent<ImgEffect>() : nullptr;
}

}  // namespace

void ImgEffect::Describe(kiln::TypeBuilder<ImgEffect>& type) {
    type.Field<&ImgEffect::mt>("mt");
}

void ImgEffect::Awake() {
    SetEnabled(false);
}

void ImgEffect::OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) {
    kiln::Graphics::Blit(&source, destination, mt.Raw());
}

void KilnLib::BeginImgEffect(std::string_view mtlPath) {
    ImgEffect* effect = MainImgEffect();
    if (!effect) return;
    kiln::Material* material = EffectAssets::GetMaterial(mtlPath);
    // Nothing has changed yet, so a bad path leaves a running pass with its present material; a
    // good one replaces it without an EndImgEffect in between.
    if (!material) return;
    effect->mt = material;
    effect->SetEnabled(true);
}

void KilnLib::EndImgEffect() {
    ImgEffect* effect = MainImgEffect();
    if (!effect) return;
    effect->mt = nullptr;
    effect->SetEnabled(false);
}

}  // namespace hbr
