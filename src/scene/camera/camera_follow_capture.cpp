// The follow camera's photo feature: captures of the scene and the UI into screen-sized textures, shown
// on scene objects and UI elements, and the UI capture written as JPEG for the gallery or for sharing.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "kiln/core/application.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/io/file_writer.h"
#include "kiln/render/graphics.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/ui/image.h"
#include "platform/game_stat.h"
#include "res/res_mgr.h"
#include "scene/camera/camera_follow.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "ui/screen/texture_resize.h"

namespace hbr {
namespace {

constexpr int maxThumbnailSide = 16384;

/// The capture camera outlives scene loads, so the follow camera of a later scene takes the one that an
/// earlier one made instead of piling up another.
struct CaptureCamState {
    kiln::Ref<kiln::Sceno> camera;
};

/// A raw image gets the texture itself; an image loses its sprite and shows the texture through its
/// material's "_MainTex".
bool ShowOnUi(kiln::Sceno* go, kiln::RenderTexture* texture) {
    if (!texture) return false;
    kiln::Sceno& object = *kiln::Ref<kiln::Sceno>(go);
    if (auto* raw = object.GetComponent<kiln::ui::RawImage>()) {
        raw->SetMaterial(nullptr);
        raw->SetTexture(texture);
        return true;
    }
    // Neither element: the missing image is the error.
    kiln::ui::Image* image = kiln::Ref<kiln::ui::Image>(object.GetComponent<kiln::ui::Image>()).Get();
    image->SetSprite(nullptr);
    image->material()->SetTexture("_MainTex", texture);
    return true;
}

/// The pixels of `rect` of `texture` in a new picture.
kiln::Ref<kiln::Texture2D> ReadRect(kiln::RenderTexture& texture, const kiln::Rect& rect) {
    if (!kiln::Graphics::Available())
        throw kiln::GraphicsUnavailable("no graphics context to read the capture from (--no-draw)");
    kiln::RenderTexture* previous = kiln::RenderTexture::active();
    kiln::RenderTexture::SetActive(&texture);
    kiln::Ref<kiln::Texture2D> picture =
        kiln::New<kiln::Texture2D>(static_cast<int>(rect.width), static_cast<int>(rect.height));
    picture->ReadPixels(rect, 0, 0);
    kiln::RenderTexture::SetActive(previous);
    return picture;
}

}  // namespace

std::string CameraFollow::GetPath(const std::string& shortPath) {
    return (std::filesystem::path(kiln::Application::persistentDataPath()) / shortPath).string();
}

kiln::Camera& CameraFollow::FollowCamera() {
    if (!cameraCmp) cameraCmp = kiln::Ref<kiln::Camera>(GetComponent<kiln::Camera>());
    return *cameraCmp;
}

kiln::RenderTexture& CameraFollow::ScreenTexture(kiln::Ref<kiln::RenderTexture>& texture,
                                                 kiln::RenderTextureFormat format) {
    if (!texture) {
        // Made once at the screen's size; a later change of the screen's size keeps it as it is.
        texture =
            kiln::New<kiln::RenderTexture>(std::max(kiln::Graphics::ScreenWidth(), 1),
                                           std::max(kiln::Graphics::ScreenHeight(), 1), 24, false, format);
        texture->SetName("capture");
    }
    return *texture;
}

kiln::Camera& CameraFollow::PoseCaptureCamera() {
    kiln::Ref<kiln::Sceno>& shared = kiln::ProcessState<CaptureCamState>::Get().camera;
    if (!captureCam) captureCam = shared;
    if (!captureCam || !captureCam->GetComponent<kiln::Camera>()) {
        auto* object = new kiln::Sceno("capture_cam");
        object->AddComponent<kiln::Camera>();
        object->SetActive(false);
        res::ResMgr::DontDestroyOnLoad(*object);
        captureCam = shared = kiln::Ref<kiln::Sceno>(object);
    }
    kiln::Camera& camera = *kiln::Ref<kiln::Camera>(captureCam->GetComponent<kiln::Camera>());
    camera.CopyFrom(FollowCamera());
    camera.clearFlags = kiln::CameraClearFlags::SolidColor;
    captureCam->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    captureCam->SetActive(true);
    return camera;
}

void CameraFollow::CaptureFrame() {
    kiln::Camera& camera = PoseCaptureCamera();
    const bool pc = HbrGlobal::State().Platform == "pc";
    camera.targetTexture =
        &ScreenTexture(capRt, pc ? kiln::RenderTextureFormat::ARGB32 : kiln::RenderTextureFormat::RGB565);
    camera.Render();
    camera.targetTexture = nullptr;
    captureCam->SetActive(false);
    EventCenter::AddCameraEvent("CaptureDone");
}

void CameraFollow::CaptureFrameMain() {
    const bool pc = HbrGlobal::State().Platform == "pc";
    kiln::RenderTexture& target =
        ScreenTexture(capRt, pc ? kiln::RenderTextureFormat::ARGB32 : kiln::RenderTextureFormat::RGB565);
    kiln::Camera& camera = FollowCamera();
    kiln::Ref<kiln::RenderTexture> before = camera.targetTexture;
    camera.targetTexture = &target;
    camera.Render();
    camera.targetTexture = before;
    EventCenter::AddCameraEvent("CaptureDone");
}

void CameraFollow::CaptureFrameUI() {
    kiln::RenderTexture& target = ScreenTexture(uiRt, kiln::RenderTextureFormat::ARGB32);
    kiln::Camera& camera = *res::ResMgr::GetUICam();
    camera.targetTexture = &target;
    camera.Render();
    camera.targetTexture = nullptr;
    EventCenter::AddCameraEvent("CaptureDone");
}

void CameraFollow::ApplyCapturedFrame(kiln::Sceno* go) {
    kiln::Sceno& root = *kiln::Ref<kiln::Sceno>(go);
    for (kiln::Renderer* renderer : root.GetComponentsInChildren<kiln::Renderer>())
        if (renderer->enabled())
            if (kiln::Material* material = renderer->sharedMaterial())
                material->SetTexture("_CamCapture", capRt.Raw());
}

bool CameraFollow::ApplyCapturedFrameToUi(kiln::Sceno* go) {
    return ShowOnUi(go, capRt.Raw());
}

bool CameraFollow::ApplyCapturedFrameUIToUi(kiln::Sceno* go) {
    return ShowOnUi(go, uiRt.Raw());
}

bool CameraFollow::SaveCapturedFrame(const std::string& shortPath) {
    if (!uiRt) return false;
    const kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::ReadBack(uiRt.Raw());
    const std::string path = GetPath(shortPath);
    kiln::io::WriteFileAtomically(path, picture->EncodeToJPG());
    GameStat::SavePictureToGallery(path);
    return true;
}

std::string CameraFollow::ShareCapturedFrame(const std::string& shortPath, const std::string& thumb,
                                             float thumbScale, float x, float y, std::int32_t w,
                                             std::int32_t h) {
    if (!uiRt) return {};
    const int width = uiRt->width(), height = uiRt->height();
    if (w == 0 || h == 0) {
        x = y = 0;
        w = width;
        h = height;
    }
    // Everything is checked before the first file is written, so a bad call leaves no half of a share.
    if (!(x >= 0 && y >= 0 && w > 0 && h > 0 && x + static_cast<float>(w) <= static_cast<float>(width) &&
          y + static_cast<float>(h) <= static_cast<float>(height)))
        throw std::invalid_argument(fmt::format(
            "the rectangle ({}, {}, {}, {}) is not inside the {} x {} capture", x, y, w, h, width, height));
    int thumbWidth = 0, thumbHeight = 0;
    if (!thumb.empty()) {
        // Halves round to even, as the current rounding mode does by default.
        const float tw = std::nearbyint(static_cast<float>(w) * thumbScale);
        const float th = std::nearbyint(static_cast<float>(h) * thumbScale);
        if (!(tw >= 1 && th >= 1 && tw <= maxThumbnailSide && th <= maxThumbnailSide))
            throw std::invalid_argument(fmt::format(
                "a thumbnail at scale {} of a {} x {} picture has no usable size", thumbScale, w, h));
        thumbWidth = static_cast<int>(tw);
        thumbHeight = static_cast<int>(th);
    }
    const kiln::Ref<kiln::Texture2D> picture =
        ReadRect(*uiRt, kiln::Rect{x, y, static_cast<float>(w), static_cast<float>(h)});
    const std::string path = GetPath(shortPath);
    kiln::io::WriteFileAtomically(path, picture->EncodeToJPG());
    if (thumb.empty()) return path;
    const std::vector<kiln::Color32> pixels = Utils::ResizeTexture(*picture, thumbWidth, thumbHeight);
    picture->Resize(thumbWidth, thumbHeight);
    picture->SetPixels32(pixels);
    const std::string thumbPath = GetPath(thumb);
    kiln::io::WriteFileAtomically(thumbPath, picture->EncodeToJPG());
    return fmt::format("{0};{1}", path, thumbPath);
}

void CameraFollow::ReleaseCaptures() {
    if (capRt) capRt->Release();
    if (uiRt) uiRt->Release();
}

}  // namespace hbr
