#pragma once
// Live camera pictures as a texture.
//
// The device's cameras are listed by WebCamTexture::devices(). The desktop has no camera service of its
// own: the list is empty until a camera is added with its feed (a capture layer, or a test). While a
// texture plays, the frame loop takes the newest picture from its camera's feed once a frame, at the
// start of the frame; the texture has the picture's size from then on (16 x 16 before the first).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kiln/math/math.h"
#include "kiln/render/texture.h"

namespace kiln {

/// A camera as the system lists it.
struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
};

/// One picture: RGBA, bottom row first, width * height pixels.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

/// Where a camera's pictures come from. Called on the main thread only.
class CameraFeed {
public:
    virtual ~CameraFeed() = default;
    /// Starts the camera at about the size and rate asked for (0: its own choice); false when it
    /// cannot start.
    virtual bool Start(int width, int height, int fps) = 0;
    virtual void Stop() = 0;
    /// Puts the newest picture in `frame` when one came since the last call; false otherwise.
    virtual bool Read(CameraFrame& frame) = 0;
    /// The picture arrives upside down.
    virtual bool VerticallyMirrored() const { return false; }
    /// Degrees, clockwise, by which the picture must be turned to stand upright.
    virtual int RotationAngle() const { return 0; }
};

class WebCamTexture : public Texture {
public:
    /// The cameras, in the order they were added.
    static std::vector<WebCamDevice> devices();
    /// Adds a camera whose pictures come from `feed`; a camera of the same name is replaced.
    static void AddDevice(WebCamDevice device, std::shared_ptr<CameraFeed> feed);

    /// The first camera, or none.
    WebCamTexture();
    /// The camera named `deviceName` (the first for an empty name), with the size and rate asked for.
    explicit WebCamTexture(std::string deviceName, int requestedWidth = 0, int requestedHeight = 0,
                           int requestedFPS = 0);
    ~WebCamTexture() override;

    const std::string& deviceName() const { return device; }
    int requestedWidth() const { return askedWidth; }
    void SetRequestedWidth(int value) { askedWidth = value; }
    int requestedHeight() const { return askedHeight; }
    void SetRequestedHeight(int value) { askedHeight = value; }
    float requestedFPS() const { return askedFPS; }
    void SetRequestedFPS(float value) { askedFPS = value; }

    /// Starts the camera, or resumes a paused one. A texture without a camera, or whose camera cannot
    /// start, stays stopped (with a warning).
    void Play();
    /// Keeps the last picture and takes no new ones.
    void Pause();
    void Stop();
    bool isPlaying() const { return state == State::Playing; }
    /// A new picture came at the start of this frame.
    bool didUpdateThisFrame() const { return updated; }
    bool videoVerticallyMirrored() const;
    int videoRotationAngle() const;

    /// The last picture, bottom row first.
    const std::vector<Color32>& GetPixels32() const { return pixels; }
    std::uint32_t NativeHandle() override;

    /// Takes the feed's newest picture (the frame loop calls it for playing textures).
    void Update();

private:
    enum class State { Stopped, Playing, Paused };

    std::string device;
    std::shared_ptr<CameraFeed> feed;
    int askedWidth = 0;
    int askedHeight = 0;
    float askedFPS = 0;
    State state = State::Stopped;
    bool updated = false;
    bool dirty = true;
    CameraFrame frame;  ///< Reused for every picture.
    std::vector<Color32> pixels;
};

}  // namespace kiln
