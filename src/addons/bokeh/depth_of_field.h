#pragma once
// The depth-of-field pipeline behind the bokeh effect: a circle of confusion from the camera's depth
// texture, a disc blur on half-size temporaries (full size with `highResolution`), optionally bokeh
// sprites where compute shaders run, and the sharp and blurred pictures mixed by how far each pixel is
// out of focus. Shader "Hidden/DepthOfField" (content/shaders/DepthOfField.shader) holds the passes.
//
// The blur amount of a pixel at distance d (over the far plane) from a focus at f is
//     clamp(aperture * |d - f| / d - focal band, 0, 1),
// taken behind the focus always and in front of it only with `nearBlur`; amount 1 is a blur of radius
// `maxBlurSize` hundredths of the picture's height.

#include <cstdint>

#include "kiln/core/object.h"
#include "kiln/math/math.h"

namespace kiln {
class Material;
class RenderTexture;
class Texture;
}  // namespace kiln

namespace hbr::addons {

struct DepthOfFieldSettings {
    float focalDistance01 = 0.1f;  ///< The focus over the far plane.
    float focalBand = 0.05f;       ///< Blur amount taken off everywhere: a band around the focus stays sharp.
    float aperture = 1;            ///< Blur amount a unit of |d - f| / d.
    float maxBlurSize = 2;         ///< Radius of the largest blur, hundredths of the picture's height.
    bool highResolution = false;   ///< Blur at full size instead of half.
    bool nearBlur = false;         ///< Blur what lies in front of the focus too.
    float foregroundOverlap = 1;   ///< How far near blur spreads over what lies behind it (0 to 1).
    int sampleCount = 48;          ///< Taps of the disc blur.
    bool visualizeFocus = false;   ///< Show the blur amounts instead of the picture.
    /// Bokeh sprites: bright points far out of focus drawn as discs (shaped by `bokehTexture`'s red
    /// channel, when set) where compute shaders run; elsewhere the disc blur alone.
    bool bokehSprites = false;
    float bokehThreshold = 0.5f;          ///< Least brightness of a point that spawns a sprite.
    float bokehSpawnHeuristic = 0.0875f;  ///< Least excess of its brightness over its neighbours'.
    float bokehScale = 1.2f;              ///< Sprite radius over the point's blur radius.
    float bokehIntensity = 2.5f;          ///< Sprite brightness: a tenth of the point's, times this.
    kiln::Texture* bokehTexture = nullptr;
    /// The passes' material, of a shader with the passes of "Hidden/DepthOfField"; none: the pipeline's
    /// own.
    kiln::Material* material = nullptr;
};

/// Taps of the disc blur at a sample-count level: 0 low, 1 medium, 2 high.
inline int DiscBlurTaps(int level) {
    return level <= 0 ? 12 : level == 1 ? 24 : 48;
}

class DepthOfFieldRenderer {
public:
    DepthOfFieldRenderer() = default;
    DepthOfFieldRenderer(const DepthOfFieldRenderer&) = delete;
    DepthOfFieldRenderer& operator=(const DepthOfFieldRenderer&) = delete;
    ~DepthOfFieldRenderer();

    /// Draws `source` (a camera's picture; its depth from "_CameraDepthTexture") into `destination` (the
    /// screen when null) with depth of field. Without the shader it copies the picture through and
    /// returns false.
    bool Render(kiln::RenderTexture& source, kiln::RenderTexture* destination,
                const DepthOfFieldSettings& settings);
    /// Whether the last Render drew bokeh sprites (it did not where compute shaders do not run).
    bool spritesDrawn() const { return drewSprites; }
    /// Frees the materials and GPU buffers; they are made again when next needed.
    void Release();

private:
    /// Finds the points in `points` (the half-size picture) and adds their sprites to `target`.
    bool DrawSprites(kiln::RenderTexture& points, kiln::RenderTexture& target, float radius,
                     const DepthOfFieldSettings& settings);
    bool MakeSpriteObjects();
    void FreeSpriteObjects();

    kiln::Ref<kiln::Material> material;
    bool drewSprites = false;
    // The sprite path's GPU objects, of the device of `generation`.
    std::uint32_t generation = 0;
    bool spriteObjectsFailed = false;
    std::uint32_t computeProgram = 0, spriteProgram = 0, vertexArray = 0, pointBuffer = 0, argsBuffer = 0;
};

}  // namespace hbr::addons
