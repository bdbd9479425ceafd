#pragma once
// The bokeh effect: depth of field as a lens would give it, an image effect on a camera. It focuses on a
// point (a transform, or a distance), and blurs what lies behind it, and in front of it with `nearBlur`,
// the more the wider the aperture (the smaller the f-number) and the longer the lens. World units are
// metres; the lens images onto a 24 mm high frame.
//
// While enabled it has its camera draw a depth texture. Bokeh sprites are drawn where compute shaders
// run; elsewhere the disc blur alone stands in for them.

#include <cstdint>

#include "addons/bokeh/depth_of_field.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/texture.h"

namespace hbr::addons {

class BokehEffect : public kiln::ImageEffect {
public:
    static void Describe(kiln::TypeBuilder<BokehEffect>& type);

    enum class BlurType : std::int32_t { DiscBlur = 0, BokehSprites = 1 };
    enum class BlurSampleCount : std::int32_t { Low = 0, Medium = 1, High = 2 };

    kiln::Ref<kiln::Transform> focalTransform;  ///< The point of focus; none: `focalDistance` ahead.
    float focalDistance = 10;  ///< World units in front of the camera, without a focal transform.
    float fNumber = 1.4f;      ///< The lens's focal length over its aperture's width.
    float focalLength = 50;    ///< Millimetres.
    float maxBlurSize = 3;     ///< The largest blur's radius, hundredths of the picture's height.
    bool highResolution = false;
    BlurType blurType = BlurType::DiscBlur;
    BlurSampleCount blurSampleCount = BlurSampleCount::High;
    bool nearBlur = false;
    float foregroundOverlap = 1;
    float bokehThreshold = 0.5f;
    float bokehSpawnHeuristic = 0.0875f;
    kiln::Ref<kiln::Texture> bokehTexture;  ///< The sprites' shape in its red channel; none: a disc.
    float bokehScale = 1.2f;
    float bokehIntensity = 2.5f;
    bool visualizeFocus = false;

    /// The settings of the frame about to be drawn by `camera`.
    DepthOfFieldSettings SettingsFor(const kiln::Camera& camera) const;
    /// Whether the last frame drew bokeh sprites.
    bool spritesDrawn() const { return pipeline.spritesDrawn(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override;

private:
    DepthOfFieldRenderer pipeline;
    bool addedDepth = false;  ///< The camera drew no depth texture before.
};

void RegisterBokehTypes();

}  // namespace hbr::addons
