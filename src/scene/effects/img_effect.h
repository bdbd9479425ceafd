#pragma once
// The full-screen material pass of the main camera. ImgEffect sits on the camera's object, switched off
// until KilnLib.BeginImgEffect gives it a material; while on, every picture the camera draws passes
// through one full-screen draw of that material on its way out.

#include <string_view>

#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"

namespace hbr {

class ImgEffect : public kiln::ImageEffect {
public:
    static void Describe(kiln::TypeBuilder<ImgEffect>& type);

    kiln::Ref<kiln::Material> mt;  ///< The pass's material; none copies the picture as it is.

    void Awake() override;
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override;
};

/// Switches the main camera's full-screen pass.
class KilnLib {
public:
    /// Gives the main camera's ImgEffect the material at `mtlPath` and switches it on; nothing without
    /// that camera, its effect or the material.
    static void BeginImgEffect(std::string_view mtlPath);
    /// Switches the main camera's ImgEffect off and drops its material.
    static void EndImgEffect();
};

}  // namespace hbr
