/*
 * Prepares the depth-of-field settings for a camera's picture and hands them to the add-on's
 * pipeline. OnEnable finds the camera and asks it for a depth texture, which OnDisable takes back
 * along with the pipeline's resources and the material. In between, OnRenderImage repeats the
 * resource check for each picture, brings the public fields into range, works out the focal depth
 * and renders. The material is made through CheckResources and destroyed by this component.
 */
#include "scene/effects/depth_of_field.h"

#include <algorithm>

#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"

namespace hbr::QuinodeTA {

void DepthOfField::Describe(kiln::TypeBuilder<DepthOfField>& type) {
    type.Field<&DepthOfField::visualizeFocus>("visualizeFocus")
        .Field<&DepthOfField::focalLength>("focalLength")
        .Field<&DepthOfField::focalSize>("focalSize")
        .Field<&DepthOfField::aperture>("aperture")
        .Field<&DepthOfField::focalTransform>("focalTransform")
        .Field<&DepthOfField::maxBlurSize>("maxBlurSize")
        .Field<&DepthOfField::highResolution>("highResolution")
        .Field<&DepthOfField::blurType>("blurType")
        .Field<&DepthOfField::blurSampleCount>("blurSampleCount")
        .Field<&DepthOfField::nearBlur>("nearBlur")
        .Field<&DepthOfField::foregroundOverlap>("foregroundOverlap")
        .Field<&DepthOfField::dofHdrShader>("dofHdrShader")
        .Field<&DepthOfField::dx11BokehThreshold>("dx11BokehThreshold")
        .Field<&DepthOfField::dx11SpawnHeuristic>("dx11SpawnHeuristic")
        .Field<&DepthOfField::dx11BokehTexture>("dx11BokehTexture")
        .Field<&DepthOfField::dx11BokehScale>("dx11BokehScale")
        .Field<&DepthOfField::dx11BokehIntensity>("dx11BokehIntensity");
}

void DepthOfField::OnEnable() {
    cachedCamera = kiln::Ref<kiln::Camera>(GetComponent<kiln::Camera>());
    if (cachedCamera) cachedCamera->depthTextureMode |= kiln::DepthTextureMode::Depth;
}

void DepthOfField::OnDisable() {
    pipeline.Release();
    if (dofHdrMaterial) kiln::DestroyImmediate(dofHdrMaterial.Raw());
    // Emptied so that OnDestroy does not destroy the material a second time, and so that the check
    // after a new OnEnable starts without one.
    dofHdrMaterial = nullptr;
    if (cachedCamera) cachedCamera->depthTextureMode &= ~kiln::DepthTextureMode::Depth;
}

void DepthOfField::OnDestroy() {
    // A failed check leaves the effect off with the material it had made.
    if (dofHdrMaterial) kiln::DestroyImmediate(dofHdrMaterial.Raw());
    dofHdrMaterial = nullptr;
}

bool DepthOfField::CheckResources() {
    CheckSupport(true, false);
    dofHdrMaterial = CheckShaderAndCreateMaterial(dofHdrShader.Raw(), dofHdrMaterial.Raw());
    // Read last, so that it reflects what both checks above found.
    return isSupported;
}

float DepthOfField::FocalDistance01(float worldDist) const {
    // Needs the camera that OnEnable found, as the reference is not tested here; OnRenderImage
    // tests it before calling.
    const kiln::Camera& camera = *cachedCamera;
    const kiln::Transform& view = camera.transform();
    // The near plane is taken off the distance and the result is divided by the clip range. With
    // near 0.3, far 100.3 and a worldDist of 10, the point lies 9.7 ahead and the range is 100,
    // which gives 0.097.
    const kiln::Vector3 point = view.position() + view.forward() * (worldDist - camera.nearClipPlane);
    // The lower bound keeps the division finite when the two planes coincide.
    const float range = std::max(camera.farClipPlane - camera.nearClipPlane, 1e-4f);
    return camera.WorldToViewportPoint(point).z / range;
}

void DepthOfField::OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) {
    if (!CheckResources() || !dofHdrMaterial || !cachedCamera) {
        // The picture still has to reach the destination when the effect cannot run.
        kiln::Graphics::Blit(&source, destination);
        return;
    }
    const kiln::Camera& camera = *cachedCamera;
    // The limits are written back to the public fields, so a value out of range stays corrected
    // after this frame. This has to come before the settings are filled from them.
    aperture = std::max(aperture, 0.0f);
    maxBlurSize = std::max(maxBlurSize, 0.1f);
    focalSize = std::clamp(focalSize, 0.0f, 2.0f);
    internalBlurWidth = maxBlurSize;
    // A focal object takes precedence over focalLength, and its depth is divided by the far plane
    // alone: 25 units ahead with a far plane of 100 gives 0.25.
    focalDistance01 = focalTransform ? camera.WorldToViewportPoint(focalTransform->position()).z /
                                           std::max(camera.farClipPlane, 1e-4f)
                                     : FocalDistance01(focalLength);

    addons::DepthOfFieldSettings settings;
    settings.focalDistance01 = focalDistance01;
    settings.focalBand = focalSize;
    // An aperture of 1 or more would make the curve infinite or negative; the pipeline then blurs
    // nothing, as with an aperture of 0.
    settings.aperture = 1 / (1 - aperture) - 1;
    settings.maxBlurSize = internalBlurWidth;
    settings.highResolution = highResolution;
    settings.nearBlur = nearBlur;
    settings.foregroundOverlap = foregroundOverlap;
    // Passes the enumerator's number, so the values 0, 1 and 2 in BlurSampleCount must keep
    // matching what DiscBlurTaps takes.
    settings.sampleCount = addons::DiscBlurTaps(static_cast<int>(blurSampleCount));
    settings.visualizeFocus = visualizeFocus;
    settings.bokehSprites = blurType == BlurType::DX11;
    settings.bokehThreshold = dx11BokehThreshold;
    settings.bokehSpawnHeuristic = dx11SpawnHeuristic;
    settings.bokehScale = dx11BokehScale;
    settings.bokehIntensity = dx11BokehIntensity;
    settings.bokehTexture = dx11BokehTexture.Raw();
    settings.material = dofHdrMaterial.Raw();
    pipeline.Render(source, destination, settings);
}

void RegisterImageEffectTypes() {
    kiln::Types::Register<ImageEffectBase, kiln::ImageEffect>("QuinodeTA.ImageEffectBase");
    kiln::Types::Register<DepthOfField, ImageEffectBase>("QuinodeTA.DepthOfField");
}

}  // namespace hbr::QuinodeTA
