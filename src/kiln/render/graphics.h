#pragma once
// The graphics device and the drawing of a frame.
//
// The device is an SDL window with an OpenGL ES 3 context, the same context off screen (SDL's offscreen
// driver, for --headless and the tests), or nothing at all (--no-draw). Without a device everything
// still works: textures keep their pixels, meshes their vertices, cameras their settings; drawing does
// nothing and reading pixels back throws GraphicsUnavailable.
//
// Install() hooks the device into the frame loop: window events in the Platform step (closing the
// window quits in order, focus and minimising reach the app), and in the Render step every enabled
// camera draws in depth order, then the frame is shown.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "kiln/core/object.h"
#include "kiln/math/math.h"

union SDL_Event;

namespace kiln {

class Camera;
class Material;
class Mesh;
class MaterialPropertyBlock;
class RenderTexture;
class Texture;
class Texture2D;
enum class RenderTextureFormat : std::int32_t;

enum class DeviceMode {
    Window,    ///< A window on the display.
    Headless,  ///< The same drawing, off screen.
    None,      ///< No graphics context at all.
};

/// No graphics device could be made, or an operation needs one and the run has none.
class GraphicsUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Graphics {
public:
    /// Opens the device: a window or an off-screen surface of `width` x `height` pixels, or none.
    /// Sets SystemInfo's graphics device name and the Screen size. Throws GraphicsUnavailable with one
    /// line that names the cause and points to --no-draw.
    static void Open(DeviceMode mode, int width = 1280, int height = 720, const std::string& title = "hbr");
    /// Closes the device; GPU objects of live textures, meshes and shaders are dropped with it.
    static void Close();
    /// Whether a graphics context exists (false before Open, with DeviceMode::None and after Close).
    static bool Available();
    static DeviceMode Mode();
    /// Whether the device runs compute shaders (an OpenGL ES 3.1 context or later); false without one.
    static bool SupportsComputeShaders();
    /// Whether render textures of `format` can be drawn into; false without a device.
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    /// Grows each time a device is opened: GPU objects made under an older value are gone.
    static std::uint32_t DeviceGeneration();

    /// Adds the device's work to the frame loop (events, camera drawing, presenting). Once per run.
    static void Install();

    /// Called with every window event the device takes from SDL (input reads keys and touches here).
    static int AddEventHandler(std::function<void(const SDL_Event&)> handler);
    static void RemoveEventHandler(int key);
    /// Takes the pending window events (the Platform step does this every frame).
    static void PollEvents();

    /// Draws every enabled camera in depth order into its target (the Render step's work).
    static void DrawCameras();
    /// Adds drawing from a layer above (the UI): the hook is called for each camera after that camera's
    /// scene, with the camera's target and viewport bound, and once more with null after every camera,
    /// with the screen bound, for what lies over everything. Returns a key for RemoveDrawHook.
    static int AddDrawHook(std::function<void(Camera*)> hook);
    static void RemoveDrawHook(int key);

    /// Draws one sub-mesh now with every pass of `material` into the bound target.
    static void DrawMeshNow(Mesh& mesh, int subMesh, Material& material, const Matrix4x4& model,
                            const Matrix4x4& view, const Matrix4x4& projection,
                            const MaterialPropertyBlock* block = nullptr);
    /// Makes `target` (the screen when null) RenderTexture::active() and binds it, over all of it, for the
    /// draws that follow (DrawMeshNow).
    static void SetRenderTarget(RenderTexture* target);
    /// Limits drawing into the bound target to `pixels` (from its bottom-left corner) until ClearScissor,
    /// which turns the limit off. Nothing happens without a device.
    static void SetScissor(const Rect& pixels);
    static void ClearScissor();
    /// Sets the bound target's stencil values to 0 (within the scissor rectangle, when one is set).
    static void ClearStencil();
    /// Draw calls issued since DrawCameras last began (each pass of each draw counts one).
    static int drawCalls();

    /// Shows the drawn frame in the window.
    static void Present();

    /// Draws `source` through `material`'s pass (a plain copy when null) over all of `destination`
    /// (the screen when null). The source is bound as the material's "_MainTex".
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr,
                     int pass = -1);

    /// The pixels of a render target (the screen when null) in a new texture. Throws GraphicsUnavailable
    /// without a device.
    static Ref<Texture2D> ReadBack(RenderTexture* target = nullptr);

    /// Draws the cameras once more and reads the screen back: the last frame as a picture.
    static Ref<Texture2D> CaptureScreen();

    /// Size of the screen (the window's or the off-screen surface's drawable size).
    static int ScreenWidth();
    static int ScreenHeight();
};

}  // namespace kiln
