#include "addons/bokeh/bokeh_effect.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"

namespace hbr::addons {
namespace {

constexpr float frameHeight = 0.024f;  ///< Metres: the height of the frame the lens images onto.

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

void BokehEffect::Describe(kiln::TypeBuilder<BokehEffect>& type) {
    type.Field<&BokehEffect::focalTransform>("focalTransform")
        .Field<&BokehEffect::focalDistance>("focalDistance")
        .Field<&BokehEffect::fNumber>("fNumber")
        .Field<&BokehEffect::focalLength>("focalLength")
        .Field<&BokehEffect::maxBlurSize>("maxBlurSize")
        .Field<&BokehEffect::highResolution>("highResolution")
        .Field<&BokehEffect::blurType>("blurType")
        .Field<&BokehEffect::blurSampleCount>("blurSampleCount")
        .Field<&BokehEffect::nearBlur>("nearBlur")
        .Field<&BokehEffect::foregroundOverlap>("foregroundOverlap")
        .Field<&BokehEffect::bokehThreshold>("bokehThreshold")
        .Field<&BokehEffect::bokehSpawnHeuristic>("bokehSpawnHeuristic")
        .Field<&BokehEffect::bokehTexture>("bokehTexture")
        .Field<&BokehEffect::bokehScale>("bokehScale")
        .Field<&BokehEffect::bokehIntensity>("bokehIntensity")
        .Field<&BokehEffect::visualizeFocus>("visualizeFocus");
}

void BokehEffect::OnEnable() {
    if (auto* camera = GetComponent<kiln::Camera>()) {
        addedDepth = (camera->depthTextureMode & kiln::DepthTextureMode::Depth) == 0;
        camera->depthTextureMode |= kiln::DepthTextureMode::Depth;
    }
}

void BokehEffect::OnDisable() {
    if (auto* camera = Owner() ? GetComponent<kiln::Camera>() : nullptr; camera && addedDepth)
        camera->depthTextureMode &= ~kiln::DepthTextureMode::Depth;
    addedDepth = false;
    pipeline.Release();
}

DepthOfFieldSettings BokehEffect::SettingsFor(const kiln::Camera& camera) const {
    DepthOfFieldSettings settings;
    const float far = std::max(camera.farClipPlane, 1e-3f);
    const float near = std::max(camera.nearClipPlane, 0.0f);
    // The focus as a distance along the view.
    float focus = Finite(focalDistance, 10);
    if (kiln::Transform* point = focalTransform.Raw())
        focus = glm::dot(point->position() - camera.transform().position(), camera.transform().forward());
    focus = std::clamp(focus, std::max(near, 1e-3f), far);
    settings.focalDistance01 = focus / far;
    // A thin lens: the circle of confusion of a point at distance D, as a part of the frame's height, is
    // f^2 |D - S| / (N D (S - f)) across, half that as a radius; the pipeline takes it per |D - S| / D
    // and per largest blur.
    const float f = std::clamp(Finite(focalLength, 50), 1.0f, 2000.0f) / 1000;
    const float n = std::max(Finite(fNumber, 1.4f), 0.01f);
    const float largest = std::clamp(Finite(maxBlurSize, 3), 0.01f, 25.0f);
    const float radiusPerDepth = f * f / (n * std::max(focus - f, 1e-3f)) / (2 * frameHeight);
    settings.aperture = std::min(radiusPerDepth / (largest / 100), 1e6f);
    settings.focalBand = 0;
    settings.maxBlurSize = largest;
    settings.highResolution = highResolution;
    settings.nearBlur = nearBlur;
    settings.foregroundOverlap = foregroundOverlap;
    settings.sampleCount = DiscBlurTaps(static_cast<int>(blurSampleCount));
    settings.visualizeFocus = visualizeFocus;
    settings.bokehSprites = blurType == BlurType::BokehSprites;
    settings.bokehThreshold = bokehThreshold;
    settings.bokehSpawnHeuristic = bokehSpawnHeuristic;
    settings.bokehScale = bokehScale;
    settings.bokehIntensity = bokehIntensity;
    settings.bokehTexture = bokehTexture.Raw();
    return settings;
}

void BokehEffect::OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) {
    const auto* camera = GetComponent<kiln::Camera>();
    if (!camera) {
        kiln::Graphics::Blit(&source, destination);
        return;
    }
    pipeline.Render(source, destination, SettingsFor(*camera));
}

void RegisterBokehTypes() {
    kiln::Types::Register<BokehEffect, kiln::ImageEffect>("BokehEffect");
}

}  // namespace hbr::addons
