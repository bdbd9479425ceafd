/*
 * Shows live camera pictures as textures. One process-wide record holds the known cameras and the
 * list of playing textures, and a step in the frame loop updates each texture on that list. An
 * update takes a picture from the camera feed into CPU pixels and marks them dirty; the upload
 * waits until the GL handle is asked for. Playing and pausing only join and leave the list, while
 * the feed runs from the first Play until Stop or destruction.
 */
#include "kiln/render/webcam_texture.h"

#include <algorithm>
#include <utility>

#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/render/render_state.h"

namespace kiln {
namespace {

constexpr int noPictureSide = 16;
constexpr int maxSide = 16384;

/// The cameras and the textures that play. Made on first use, after the frame loop's state.
struct WebCams {
    WebCams() {
        step = Engine::AddStep(FrameStep::Platform, [this] {
            // A texture's update cannot add or remove textures, so the list stands while it is walked.
            for (WebCamTexture* texture : playing) texture->Update();
        });
    }
    // The step captures this object, so it must not outlive it.
    ~WebCams() { Engine::RemoveStep(step); }

    std::vector<std::pair<WebCamDevice, std::shared_ptr<CameraFeed>>> cameras;
    std::vector<WebCamTexture*> playing;
    int step = 0;
};

WebCams& Cams() {
    return ProcessState<WebCams>::Get();
}

// Uses Peek rather than Cams(), and does nothing when there is no record to leave.
void Forget(WebCamTexture* texture) {
    if (WebCams* cams = ProcessState<WebCams>::Peek()) std::erase(cams->playing, texture);
}

}  // namespace

std::vector<WebCamDevice> WebCamTexture::devices() {
    std::vector<WebCamDevice> list;
    for (const auto& camera : Cams().cameras) list.push_back(camera.first);
    return list;
}

void WebCamTexture::AddDevice(WebCamDevice device, std::shared_ptr<CameraFeed> feed) {
    auto& cameras = Cams().cameras;
    for (auto& camera : cameras)
        if (camera.first.name == device.name) {
            // The replaced camera keeps its place in the list, so the default camera stays the
            // same. Textures already built hold their own pointer to the old feed.
            camera = {std::move(device), std::move(feed)};
            return;
        }
    cameras.emplace_back(std::move(device), std::move(feed));
}

WebCamTexture::WebCamTexture() : WebCamTexture(std::string()) {}

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight,
                             int requestedFPS)
    : device(std::move(deviceName)),
      askedWidth(requestedWidth),
      askedHeight(requestedHeight),
      askedFPS(static_cast<float>(requestedFPS)) {
    // An empty name takes the first camera and adopts its name. With no match the feed stays null,
    // which Play reports.
    for (const auto& camera : Cams().cameras)
        if (device.empty() || camera.first.name == device) {
            device = camera.first.name;
            feed = camera.second;
            break;
        }
    // Until a picture arrives the texture is 16 x 16 opaque black, whatever size was requested.
    widthValue = heightValue = noPictureSide;
    pixels.assign(noPictureSide * noPictureSide, Color32{0, 0, 0, 255});
    wrap = TextureWrapMode::Clamp;
    RenderState::Get().textures.push_back(this);
}

WebCamTexture::~WebCamTexture() {
    Forget(this);
    // A paused texture's feed is still running, so it needs stopping too.
    if (feed && state != State::Stopped) feed->Stop();
}

void WebCamTexture::Play() {
    if (state == State::Playing) return;
    if (state == State::Stopped) {
        if (!feed) {
            debug::Warning(
                "No camera " + (device.empty() ? std::string("on this device") : "named " + device), this);
            return;
        }
        const int fps = static_cast<int>(std::max(askedFPS, 0.0f));
        if (!feed->Start(std::max(askedWidth, 0), std::max(askedHeight, 0), fps)) {
            debug::Warning("The camera " + device + " cannot start", this);
            return;
        }
    }
    // Resuming from Paused comes straight here without starting the feed again. The early return
    // while Playing keeps a texture from being listed twice.
    state = State::Playing;
    Cams().playing.push_back(this);
}

void WebCamTexture::Pause() {
    if (state != State::Playing) return;
    state = State::Paused;
    // Update no longer runs for a paused texture, so a true flag would stay set.
    updated = false;
    Forget(this);
}

void WebCamTexture::Stop() {
    if (state == State::Stopped) return;
    if (state == State::Playing) Forget(this);
    state = State::Stopped;
    updated = false;
    // The feed is not null here, since Play leaves Stopped only with one.
    feed->Stop();
}

bool WebCamTexture::videoVerticallyMirrored() const {
    return feed && feed->VerticallyMirrored();
}

int WebCamTexture::videoRotationAngle() const {
    return feed ? feed->RotationAngle() : 0;
}

void WebCamTexture::Update() {
    updated = false;
    if (state != State::Playing || !feed->Read(frame)) return;
    // Sides are checked before the product: 640 x 480 must come with exactly 307200 pixels.
    const bool fits = frame.width > 0 && frame.height > 0 && frame.width <= maxSide &&
                      frame.height <= maxSide &&
                      frame.pixels.size() == static_cast<std::size_t>(frame.width) * frame.height;
    if (!fits) {
        debug::Warning("The camera " + device + " gave a picture of " + std::to_string(frame.width) + " x " +
                           std::to_string(frame.height) + " with " + std::to_string(frame.pixels.size()) +
                           " pixels; it is skipped",
                       this);
        return;
    }
    widthValue = frame.width;
    heightValue = frame.height;
    // Swapping avoids a copy and leaves the previous picture's buffer in the frame for the next
    // read.
    pixels.swap(frame.pixels);
    dirty = true;
    updated = true;
}

std::uint32_t WebCamTexture::NativeHandle() {
    return UploadPixels(pixels, dirty);
}

}  // namespace kiln
