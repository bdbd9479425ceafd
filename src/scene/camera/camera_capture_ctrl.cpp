/*
 * Renders the main view through a blur material into a texture that UI images can show. A request
 * wakes the object, sets up its camera and leaves a mark in `trigger` or `doBlur`; the engine's
 * later call of OnRenderImage reads that mark to choose between warm-up, blur and plain copy. The
 * object goes inactive again either there or in the end-of-frame routine, while `captureTarget`
 * keeps the picture until it is released or replaced.
 */
#include "scene/camera/camera_capture_ctrl.h"

#include <algorithm>

#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"
#include "kiln/ui/image.h"
#include "res/res_mgr.h"
#include "services/events/event_center.h"
#include "services/global/main_camera.h"
#include "services/log.h"

namespace hbr {

CameraCaptureCtrl* CameraCaptureCtrl::Instance = nullptr;

void CameraCaptureCtrl::Describe(kiln::TypeBuilder<CameraCaptureCtrl>& type) {
    type.Field<&CameraCaptureCtrl::blurNotSupport>("blurNotSupport")
        .Field<&CameraCaptureCtrl::DownSampleNum>("DownSampleNum")
        .Field<&CameraCaptureCtrl::BlurSpreadSize>("BlurSpreadSize")
        .Field<&CameraCaptureCtrl::BlurIterations>("BlurIterations");
}

CameraCaptureCtrl* CameraCaptureCtrl::Create() {
    auto* object = new kiln::Sceno("blur_cam");
    // The capture methods dereference GetComponent<Camera>() unchecked, so this object must keep
    // its camera.
    object->AddComponent<kiln::Camera>();
    auto* capture = object->AddComponent<CameraCaptureCtrl>();
    res::ResMgr::DontDestroyOnLoad(*object);
    return capture;
}

void CameraCaptureCtrl::Awake() {
    Instance = this;
    sceno().SetActive(false);
}

void CameraCaptureCtrl::OnDestroy() {
    // The comparison keeps a newer component's registration when an older one is destroyed after
    // it.
    if (Instance == this) Instance = nullptr;
}

bool CameraCaptureCtrl::LoadMaterial() {
    if (_material) return true;
    _material = res::ResMgr::GetMaterial("Materials/ImgEffectBlur");
    if (!_material) {
        Log::KilnWarning("------->>> can not find material:");
        return false;
    }
    if (!_material->shader() || !_material->shader()->IsSupported()) {
        blurNotSupport = true;
        Log::KilnWarning("<<<<<<<<<<<<<<<<<----- blur shader not support");
        return false;
    }
    return true;
}

// Both switches are needed: the pass-through branch of OnRenderImage disables the component as
// well as the object.
void CameraCaptureCtrl::Wake() {
    sceno().SetActive(true);
    SetEnabled(true);
}

bool CameraCaptureCtrl::TriggerLoadMtl() {
    if (!LoadMaterial()) return false;
    Wake();
    // The earlier target, if any, is left to its other holders (a raw image may still show it).
    captureTarget = kiln::New<kiln::RenderTexture>(1, 1, 0, false, kiln::RenderTextureFormat::RGB565);
    auto& camera = *GetComponent<kiln::Camera>();
    camera.targetTexture = captureTarget;
    camera.clearFlags = kiln::CameraClearFlags::SolidColor;
    trigger = true;
    return true;
}

bool CameraCaptureCtrl::DoCaptureAndBlur() {
    if (!LoadMaterial()) return false;
    Wake();
    auto& camera = *GetComponent<kiln::Camera>();
    if (!captureTarget) {
        // A 1920 x 1080 screen gives 960 x 540; the lower bound of 1 keeps the size valid for a
        // tiny window.
        const int width = std::max(kiln::Graphics::ScreenWidth() / 2, 1);
        const int height = std::max(kiln::Graphics::ScreenHeight() / 2, 1);
        captureTarget =
            kiln::New<kiln::RenderTexture>(width, height, 0, false, kiln::RenderTextureFormat::RGB565);
        camera.targetTexture = captureTarget;
    }
    // Discarding the contents needs no work: the blur writes every pixel of the target.
    if (kiln::Camera* main = HbrGlobal::GetMainCamera()) {
        camera.CopyFrom(*main);
        transform().SetPositionAndRotation(main->transform().position(), main->transform().rotation());
    }
    // Set after CopyFrom, so that a clear mode taken over from the main camera cannot replace it.
    camera.clearFlags = kiln::CameraClearFlags::SolidColor;
    // Allows up to two blurred renders, each with its own event; the routine started below
    // normally puts the object away after the first.
    doBlur = 2;
    StartRoutine(PutAwayAtEndOfFrame(kiln::Ref<CameraCaptureCtrl>(this)));
    return true;
}

void CameraCaptureCtrl::BeginCapture(kiln::RenderTexture* rt, kiln::Camera* cam) {
    if (cam) cam->targetTexture = kiln::Ref<kiln::RenderTexture>(rt);
    // Routines run only on an active object; this call does not wake the blur object.
    if (sceno().activeInHierarchy()) StartRoutine(PutAwayAtEndOfFrame(kiln::Ref<CameraCaptureCtrl>(this)));
}

// Static and given a Ref, because the component can be destroyed before the frame ends; the Ref
// then tests false and the routine stops without touching it.
kiln::Routine CameraCaptureCtrl::PutAwayAtEndOfFrame(kiln::Ref<CameraCaptureCtrl> self) {
    const kiln::WaitForEndOfFrame endOfFrame;
    co_yield endOfFrame;
    if (!self) co_return;
    self->sceno().SetActive(false);
    // Detaches the camera alone; captureTarget still holds the finished picture for
    // ApplyCaptureTex.
    if (auto* camera = self->GetComponent<kiln::Camera>()) camera->targetTexture = nullptr;
}

void CameraCaptureCtrl::ReleaseCapturedTex() {
    if (!captureTarget) return;
    // The texture's memory is released first, then the object destroyed, and the reference dropped
    // last because Destroy still needs the pointer from it.
    captureTarget->Release();
    kiln::Destroy(captureTarget.Raw(), 0);
    captureTarget = nullptr;
}

void CameraCaptureCtrl::ApplyCaptureTex(kiln::ui::RawImage* img) {
    if (!captureTarget) {
        Log::KilnWarning("<color=red>CameraCaptureCtrl.ApplyCaptureTex: capture texture is null</color>");
        return;
    }
    if (img) img->SetTexture(captureTarget.Raw());
}

// A pending warm-up takes precedence over a pending blur, and a render with neither is copied
// through unchanged. The warm-up result goes to a temporary texture that is returned at once,
// since the draw itself is the purpose.
void CameraCaptureCtrl::OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) {
    if (trigger) {
        // The warm-up: one draw of the down-sampling pass compiles and binds everything once.
        trigger = false;
        if (blurNotSupport) return;
        kiln::RenderTexture* warm = kiln::RenderTexture::GetTemporary(1, 1, 0, false, source.format());
        kiln::Graphics::Blit(&source, warm, _material.Raw(), 0);
        kiln::RenderTexture::ReleaseTemporary(warm);
        sceno().SetActive(false);
        EventCenter::AddCameraEvent("CaptureBlurDone");
    } else if (doBlur >= 1 && !blurNotSupport) {
        Blur(source);
        EventCenter::AddCameraEvent("CaptureBlurDone");
        Log::KilnLine("-------------<<<< CaptureBlurDone");
        if (--doBlur <= 0) sceno().SetActive(false);
    } else {
        kiln::Graphics::Blit(&source, destination);
        SetEnabled(false);
        sceno().SetActive(false);
        EventCenter::AddCameraEvent("CaptureDone");
    }
}

// Shrinks the source with pass 0, then swaps between two temporaries for passes 1 and 2 in each
// round. With DownSampleNum 1 and BlurSpreadSize 1.5, a 1920 x 1080 source is blurred at 960 x 540
// with a spread of 0.75, growing by 1 per round.
void CameraCaptureCtrl::Blur(kiln::RenderTexture& source) {
    // Shifts past the width of an int would be undefined; no picture is that large anyway.
    const int shift = std::clamp(DownSampleNum, 0, 30);
    const float scale = 1.0f / static_cast<float>(1 << shift);
    _material->SetFloat("_DownSampleValue", BlurSpreadSize * scale);
    source.SetFilterMode(kiln::FilterMode::Bilinear);
    const int width = std::max(source.width() >> shift, 1);
    const int height = std::max(source.height() >> shift, 1);
    const kiln::RenderTextureFormat format = source.format();
    const auto temporary = [&] {
        kiln::RenderTexture* made = kiln::RenderTexture::GetTemporary(width, height, 0, false, format);
        made->SetFilterMode(kiln::FilterMode::Bilinear);
        return made;
    };
    kiln::RenderTexture* a = temporary();
    kiln::Graphics::Blit(&source, a, _material.Raw(), 0);
    for (int i = 0; i < BlurIterations; ++i) {
        _material->SetFloat("_DownSampleValue", BlurSpreadSize * scale + static_cast<float>(i));
        kiln::RenderTexture* b = temporary();
        kiln::Graphics::Blit(a, b, _material.Raw(), 1);
        // Returned before the next one is requested, so that no more than two temporaries are held
        // at a time, however many rounds run.
        kiln::RenderTexture::ReleaseTemporary(a);
        a = temporary();
        kiln::Graphics::Blit(b, a, _material.Raw(), 2);
        kiln::RenderTexture::ReleaseTemporary(b);
    }
    // The target may have been released between the request and this render; the blurred picture
    // is then dropped, but the temporary still has to go back.
    if (captureTarget) kiln::Graphics::Blit(a, captureTarget.Raw());
    kiln::RenderTexture::ReleaseTemporary(a);
}

}  // namespace hbr
