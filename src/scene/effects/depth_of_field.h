#pragma once
// Depth of field as a post effect that a scene may place on a camera: the picture blurred by how far
// each pixel lies from a focal distance (or a focal object), through the pipeline of the bokeh add-on
// and the scene's `dofHdrShader` ("Hidden/DepthOfField" or one with its passes). The bokeh-sprite path
// (`blurType` DX11) draws sprites where compute shaders run and falls back to the disc blur elsewhere.
//
// The blur amount of a pixel at depth d (over the far plane) from the focal distance f is
//     clamp((1 / (1 - aperture) - 1) * |d - f| / d - focalSize, 0, 1),
// and amount 1 is a blur of radius `maxBlurSize` hundredths of the picture's height. Where its checks
// fail (no device, an image-effect or depth preference off, a missing or unusable shader) the effect
// copies the picture through once and switches itself off.

#include <cstdint>

#include "addons/bokeh/depth_of_field.h"
#include "kiln/core/transform.h"
#include "scene/effects/image_effect_base.h"

namespace hbr::QuinodeTA {

class DepthOfField : public ImageEffectBase {
public:
    static void Describe(kiln::TypeBuilder<DepthOfField>& type);

    enum class BlurType : std::int32_t { DiscBlur = 0, DX11 = 1 };
    enum class BlurSampleCount : std::int32_t { Low = 0, Medium = 1, High = 2 };

    bool visualizeFocus = false;
    float focalLength = 10;   ///< World units ahead, without a focal transform.
    float focalSize = 0.05f;  ///< Blur amount taken off everywhere, 0 to 2: a band stays sharp.
    float aperture = 0.5f;    ///< 0 (nothing blurs) to below 1.
    kiln::Ref<kiln::Transform> focalTransform;
    float maxBlurSize = 2;  ///< Hundredths of the picture's height; at least 0.1.
    bool highResolution = false;
    BlurType blurType = BlurType::DiscBlur;
    BlurSampleCount blurSampleCount = BlurSampleCount::High;
    bool nearBlur = false;
    float foregroundOverlap = 1;
    kiln::Ref<kiln::Shader> dofHdrShader;
    float dx11BokehThreshold = 0.5f;
    float dx11SpawnHeuristic = 0.0875f;
    kiln::Ref<kiln::Texture> dx11BokehTexture;
    float dx11BokehScale = 1.2f;
    float dx11BokehIntensity = 2.5f;

    bool CheckResources() override;
    /// The depth over the clip range of the point `worldDist` ahead of the camera.
    float FocalDistance01(float worldDist) const;
    /// Whether the last frame drew bokeh sprites.
    bool spritesDrawn() const { return pipeline.spritesDrawn(); }

    void OnEnable() override;
    void Start() override {}
    void OnDisable() override;
    void OnDestroy() override;
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override;

private:
    kiln::Ref<kiln::Material> dofHdrMaterial;
    float focalDistance01 = 10;
    float internalBlurWidth = 1;
    kiln::Ref<kiln::Camera> cachedCamera;
    addons::DepthOfFieldRenderer pipeline;  ///< Also holds the sprite path's GPU buffers.
};

void RegisterImageEffectTypes();

}  // namespace hbr::QuinodeTA
