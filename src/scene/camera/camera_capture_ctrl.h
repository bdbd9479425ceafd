#pragma once
// The blurred capture: the "blur_cam" object, which the follow camera makes when it starts, renders the
// main view once through the down-sampling blur of material "Materials/ImgEffectBlur" into
// `captureTarget`, for UI raw images behind a dialog. It is put away (inactive) between captures, and
// tells the scripts through the camera queue: "CaptureBlurDone" after a blur, "CaptureDone" after a
// render that passed the picture through.
//
// A capture normally takes one frame: the camera renders in the frame of the call, and a routine puts
// the object away at the end of that frame. Main thread only.

#include <cstdint>

#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace kiln::ui {
class RawImage;
}

namespace hbr {

class CameraCaptureCtrl : public kiln::ImageEffect {
public:
    static void Describe(kiln::TypeBuilder<CameraCaptureCtrl>& type);

    /// Set when the component wakes, cleared when it is destroyed.
    static CameraCaptureCtrl* Instance;

    /// Makes "blur_cam" with a camera and this component, held across scene loads; it puts itself away.
    static CameraCaptureCtrl* Create();

    bool blurNotSupport = false;                   ///< The blur shader cannot run on this device.
    std::int32_t doBlur = 0;                       ///< Blurred renders still to do.
    kiln::Ref<kiln::RenderTexture> captureTarget;  ///< The blurred result, or the warm-up texture.
    std::int32_t DownSampleNum = 1;                ///< Down-sampling as a power of two.
    float BlurSpreadSize = 1.5f;                   ///< In texels of the full-size picture.
    std::int32_t BlurIterations = 1;               ///< Rounds of the vertical and horizontal passes.

    /// Loads the blur material and runs one warm-up render into a 1 x 1 target; false without the
    /// material or where its shader cannot run.
    bool TriggerLoadMtl();
    /// Renders the main view once, blurred, into `captureTarget` (made at half the screen's size);
    /// false without the material or where its shader cannot run.
    bool DoCaptureAndBlur();
    /// `cam` renders into `rt`; at the end of the frame the blur object is put away (while it is active).
    void BeginCapture(kiln::RenderTexture* rt, kiln::Camera* cam);
    /// Frees `captureTarget`.
    void ReleaseCapturedTex();
    /// Shows `captureTarget` on `img`; a warning and nothing without one.
    void ApplyCaptureTex(kiln::ui::RawImage* img);

    void Awake() override;
    void OnDestroy() override;
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override;

private:
    /// Loads the material once; false (and a warning) when it is missing or its shader cannot run.
    bool LoadMaterial();
    void Wake();
    void Blur(kiln::RenderTexture& source);
    /// Puts the blur object away at the end of the frame.
    static kiln::Routine PutAwayAtEndOfFrame(kiln::Ref<CameraCaptureCtrl> self);

    kiln::Ref<kiln::Material> _material;
    bool trigger = false;  ///< A warm-up render is pending.
};

}  // namespace hbr
