/*
 * Opens and closes the SDL window and its OpenGL ES context, and runs the drawing of a frame on
 * them. The device's state sits in one RenderState: Open fills it, CloseDevice empties it, and the
 * drawing functions test its open flag before they touch GL. Once installed, the frame loop polls
 * events, then draws the cameras by depth and swaps the window. Blit and DrawCameras end by
 * binding the active render target again, so a target chosen through SetRenderTarget outlasts
 * them.
 */
#include "kiln/render/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include "kiln/core/application.h"
#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/render/camera.h"
#include "kiln/render/mesh.h"
#include "kiln/render/render_state.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace kiln {

namespace {
// Declared ahead because the destructor below calls it, while its body follows Open.
void CloseDevice(RenderState& state);
}  // namespace

RenderState::RenderState() = default;
RenderState::~RenderState() {
    // Graphics::Close finds no state once this one is being dropped, so the device is ended here:
    // a context left open keeps the driver's threads running at exit.
    if (open) CloseDevice(*this);
}

namespace {

/// The GL driver stays loaded until the process ends: unloading it at exit would show its one-time
/// allocations as leaks, and a later context would load it again.
void PinDriver() {
    // RTLD_NODELETE keeps a library mapped after dlclose drops the handle. A library that is not
    // installed gives a null handle and is passed over.
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libGLESv2.so.2",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (void* handle = dlopen(library, RTLD_NOW | RTLD_NODELETE)) dlclose(handle);
}

// Builds the one-line message and throws, so callers need no return after it. Only a failed window
// also suggests --headless, since a headless run has already tried that.
[[noreturn]] void Fail(const std::string& what, DeviceMode mode) {
    std::string line = "no graphics context: " + what;
    line += mode == DeviceMode::Window ? "; start with --headless to draw off screen, or with --no-draw"
                                       : "; start with --no-draw";
    line += " to run without drawing";
    throw GraphicsUnavailable(line);
}

// Takes the size in pixels, which on a high-density display exceeds the window's own units: a 1280
// x 720 window at scale 2 gives 2560 x 1440. Viewports and Screen both use this size.
void UpdateSize(RenderState& state) {
    SDL_GL_GetDrawableSize(state.window, &state.width, &state.height);
    Screen::SetSize(state.width, state.height);
}

}  // namespace

// Runs in a fixed order: close an earlier device, check the size, start SDL video, set the context
// attributes, make the window, make the context, then ask the driver what it can do. Each failure
// on the way undoes the steps before it and ends in Fail.
void Graphics::Open(DeviceMode mode, int width, int height, const std::string& title) {
    RenderState& state = RenderState::Get();
    if (state.open) Close();
    state.mode = mode;
    if (width <= 0 || height <= 0) throw std::invalid_argument("the screen size must be positive");
    // Only the sizes are recorded here and open stays false, so Available() is false and drawing
    // calls return early, while code that lays things out by screen size still gets real numbers.
    if (mode == DeviceMode::None) {
        state.width = width;
        state.height = height;
        Screen::SetSize(width, height);
        SystemInfo::SetGraphicsDeviceName("");
        return;
    }
    // With no display named and no driver chosen, the window's drivers would each fail in turn, and
    // some print lines of their own first: the one line below says it instead.
    if (mode == DeviceMode::Window && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        Fail("there is no display to open a window on", mode);
    PinDriver();
    // SDL picks its video driver during initialisation, so the hint has to be set before it.
    if (mode == DeviceMode::Headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail(SDL_GetError(), mode);
    if (mode == DeviceMode::Window && std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen") {
        // SDL falls back to drawing off screen when there is no display; a window was asked for.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Fail("there is no display to open a window on", mode);
    }
    // The attributes shape the window's pixel format as well as the context, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // UI masks draw through the stencil buffer.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (mode == DeviceMode::Window) flags |= SDL_WINDOW_RESIZABLE;
    state.window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!state.window) {
        // The message is copied first because the clean-up calls below may replace SDL's error
        // text.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Fail(error, mode);
    }
    state.context = SDL_GL_CreateContext(state.window);
    if (!state.context) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Fail(error, mode);
    }
    // Set only once both window and context exist, so CloseDevice never meets a half-made device.
    state.open = true;
    ++state.deviceGeneration;
    // Interval 0 makes the swap in Present return without waiting for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    UpdateSize(state);
    // glGetString may return null, which a std::string cannot be built from; an empty string takes
    // its place.
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "");
    };
    SystemInfo::SetGraphicsDeviceName(text(GL_RENDERER) + " (" + text(GL_VERSION) + ")");
    // "OpenGL ES 3.2 Mesa ...": compute shaders came with 3.1.
    int major = 0, minor = 0;
    // Both numbers must be read for the test to pass: "OpenGL ES 3.2" gives 3 and 2 and is
    // accepted, 3.0 is refused, and text of another form counts as no support.
    state.computeShaders = std::sscanf(text(GL_VERSION).c_str(), "OpenGL ES %d.%d", &major, &minor) == 2 &&
                           (major > 3 || (major == 3 && minor >= 1));
    // OpenGL ES 3 samples half floats but draws into them only with one of these extensions.
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    state.halfFloatTargets = false;
    for (GLint i = 0; i < extensions; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        const std::string_view extension = name ? name : "";
        if (extension == "GL_EXT_color_buffer_half_float" || extension == "GL_EXT_color_buffer_float")
            state.halfFloatTargets = true;
    }
    // Rows of pixels are packed without padding in both directions. At GL's default alignment of
    // 4, a row of five 3-byte pixels would take 16 bytes instead of 15 and shift the rows after
    // it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

namespace {

/// Ends the context, the window and the video subsystem; the driver's threads end with them.
void CloseDevice(RenderState& state) {
    // The context owns every GPU object; they go with it.
    for (Texture* texture : state.textures) texture->LoseDevice();
    for (Mesh* mesh : state.meshes) mesh->LoseDevice();
    for (Shader* shader : state.shaders) shader->LoseDevice();
    // Zero makes DrawFullScreenQuad build its quad again in the next context; the old names mean
    // nothing there.
    state.quadArray = state.quadBuffer = 0;
    // The context goes before the window it was made for, and the video subsystem last, since both
    // belong to it.
    SDL_GL_DeleteContext(state.context);
    SDL_DestroyWindow(state.window);
    state.context = nullptr;
    state.window = nullptr;
    state.open = false;
    state.computeShaders = false;
    state.halfFloatTargets = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SystemInfo::SetGraphicsDeviceName("");
}

}  // namespace

// Does nothing when there is no state or no open device, so it may be called repeatedly.
void Graphics::Close() {
    if (RenderState* state = RenderState::Peek(); state && state->open) CloseDevice(*state);
}

bool Graphics::Available() {
    const RenderState* state = RenderState::Peek();
    return state && state->open;
}

bool Graphics::SupportsComputeShaders() {
    const RenderState* state = RenderState::Peek();
    return state && state->open && state->computeShaders;
}

bool Graphics::SupportsRenderTextureFormat(RenderTextureFormat format) {
    const RenderState* state = RenderState::Peek();
    if (!state || !state->open) return false;
    // Only ARGBHalf depends on an extension found by Open; other formats are reported as supported
    // on any open device.
    return format != RenderTextureFormat::ARGBHalf || state->halfFloatTargets;
}

std::uint32_t Graphics::DeviceGeneration() {
    const RenderState* state = RenderState::Peek();
    return state ? state->deviceGeneration : 0;
}

DeviceMode Graphics::Mode() {
    const RenderState* state = RenderState::Peek();
    return state ? state->mode : DeviceMode::None;
}

int Graphics::ScreenWidth() {
    return RenderState::Get().width;
}
int Graphics::ScreenHeight() {
    return RenderState::Get().height;
}

// The installed flag keeps a second call from adding the steps twice, which would draw and present
// each frame two times.
void Graphics::Install() {
    RenderState& state = RenderState::Get();
    if (state.installed) return;
    state.installed = true;
    Engine::AddStep(FrameStep::Platform, &Graphics::PollEvents, -100);
    Engine::AddStep(FrameStep::Render, [] {
        // Drawing and presenting are skipped together, so a frame that is not drawn leaves the
        // last picture shown.
        if (!Engine::ShouldDraw()) return;
        DrawCameras();
        Present();
    });
    Engine::AddStep(FrameStep::EndOfFrame, &RenderTexture::TrimPool);
}

int Graphics::AddEventHandler(std::function<void(const SDL_Event&)> handler) {
    RenderState& state = RenderState::Get();
    // The key counter is shared with AddDrawHook, so a key is never used for both an event handler
    // and a draw hook.
    state.eventHandlers.emplace(state.nextHandler, std::move(handler));
    return state.nextHandler++;
}

void Graphics::RemoveEventHandler(int key) {
    RenderState::Get().eventHandlers.erase(key);
}

void Graphics::PollEvents() {
    RenderState& state = RenderState::Get();
    // SDL's queue exists only with an open device, so there is nothing to poll without one.
    if (!state.open) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            Engine::Quit(0);
        } else if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Engine::Quit(0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: Engine::SetFocused(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Engine::SetFocused(false); break;
                case SDL_WINDOWEVENT_MINIMIZED: Engine::SetPaused(true); break;
                case SDL_WINDOWEVENT_RESTORED: Engine::SetPaused(false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSize(state); break;
                default: break;
            }
        }
        // Handlers get every event, window and quit events included, after the engine has reacted;
        // on a size change they already see the new screen size.
        for (const auto& [key, handler] : state.eventHandlers) handler(event);
    }
}

void Graphics::DrawCameras() {
    RenderState& state = RenderState::Get();
    if (!state.open) return;
    // Depth order; cameras of equal depth keep the order they were enabled in.
    std::vector<Camera*>& cameras = state.cameras;
    // An insertion sort done in place. The strict comparison stops at equal depths, so 2, 0, 0
    // becomes 0, 0, 2 with the two zeros in their former order. The list stays sorted between
    // frames, so an unchanged one costs a single comparison for each camera after the first.
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras[j - 1]->depth > cameras[j]->depth; --j)
            std::swap(cameras[j - 1], cameras[j]);
    state.drawCalls = 0;
    // Cleared once before the first camera, not between cameras, so a renderer seen by an early
    // camera is not reset by this loop when a later one draws.
    for (Renderer* renderer : state.renderers) renderer->visible = false;
    // Walks by index and reads the size anew each time, because a script run by Render may enable
    // a camera and make the vector reallocate.
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        Camera* camera = cameras[i];
        Lifecycle::Guarded(*camera, "Render", [camera] { camera->Render(); });
    }
    if (!state.drawHooks.empty()) {
        BindTarget(nullptr);
        RunDrawHooks(nullptr);
    }
    BindTarget(state.activeTarget);
}

int Graphics::AddDrawHook(std::function<void(Camera*)> hook) {
    RenderState& state = RenderState::Get();
    state.drawHooks.emplace(state.nextHandler, std::move(hook));
    return state.nextHandler++;
}

void Graphics::RemoveDrawHook(int key) {
    // Peek lets a layer that is torn down late remove its hook even when the state is already
    // gone.
    if (RenderState* state = RenderState::Peek()) state->drawHooks.erase(key);
}

void RunDrawHooks(Camera* camera) {
    for (const auto& [key, hook] : RenderState::Get().drawHooks) hook(camera);
}

void Graphics::DrawMeshNow(Mesh& mesh, int subMesh, Material& material, const Matrix4x4& model,
                           const Matrix4x4& view, const Matrix4x4& projection,
                           const MaterialPropertyBlock* block) {
    if (!Available()) return;
    DrawContext context;
    context.model = model;
    context.view = view;
    context.projection = projection;
    DrawWithMaterial(material, -1, context, block, nullptr, subMesh, &mesh);
}

void Graphics::SetRenderTarget(RenderTexture* target) {
    // The active target is recorded even without a device; with one, it is also what Blit and
    // DrawCameras bind again when they finish.
    RenderTexture::SetActive(target);
    if (Available()) BindTarget(target);
}

int Graphics::drawCalls() {
    const RenderState* state = RenderState::Peek();
    return state ? state->drawCalls : 0;
}

void Graphics::ClearStencil() {
    if (!Available()) return;
    // glClear obeys the stencil write mask, so a mask narrowed by an earlier draw would leave some
    // bits uncleared.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void Graphics::SetScissor(const Rect& pixels) {
    if (!Available()) return;
    glEnable(GL_SCISSOR_TEST);
    // Fractions are cut off toward zero, so x = 10.7 starts at pixel 10. Negative sizes become 0,
    // which lets nothing through, because GL rejects a negative width or height and would keep the
    // old rectangle.
    glScissor(static_cast<GLint>(pixels.x), static_cast<GLint>(pixels.y),
              static_cast<GLsizei>(std::max(0.0f, pixels.width)),
              static_cast<GLsizei>(std::max(0.0f, pixels.height)));
}

void Graphics::ClearScissor() {
    if (Available()) glDisable(GL_SCISSOR_TEST);
}

void Graphics::Present() {
    RenderState& state = RenderState::Get();
    if (state.open) SDL_GL_SwapWindow(state.window);
}

// Sets the viewport along with the framebuffer because GL does not store one per framebuffer:
// without it, a small texture would be drawn with the screen's viewport. It needs an open context,
// which callers check first.
void BindTarget(RenderTexture* target) {
    if (target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target->Framebuffer());
        glViewport(0, 0, target->width(), target->height());
    } else {
        const RenderState& state = RenderState::Get();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, state.width, state.height);
    }
}

void DrawFullScreenQuad() {
    RenderState& state = RenderState::Get();
    // Built on first use in each context. Each vertex is 5 floats, 20 bytes: position at byte 0,
    // texture coordinates at byte 12.
    if (!state.quadArray) {
        // Position (clip space) and texture coordinates of two triangles as a strip.
        const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
        glGenVertexArrays(1, &state.quadArray);
        glGenBuffers(1, &state.quadBuffer);
        glBindVertexArray(state.quadArray);
        glBindBuffer(GL_ARRAY_BUFFER, state.quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        // Attributes 1 and 4 have no array here, so the four vertices share these constant values.
        glVertexAttrib3f(1, 0, 0, -1);
        glVertexAttrib4f(4, 1, 1, 1, 1);
    }
    glBindVertexArray(state.quadArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

namespace {

// The depth test always passes and depth writes are off, so the copy covers what is there and
// leaves the target's depth values alone.
const char* const blitSource = R"(shader "Hidden/Blit"
pass
cull off
zwrite off
ztest always
#pragma vertex
out vec2 uv;
void main() {
    uv = kiln_UV;
    gl_Position = vec4(kiln_Position.xy, 0.0, 1.0);
}
#pragma fragment
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() { color = texture(_MainTex, uv); }
)";

}  // namespace

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    RenderState& state = RenderState::Get();
    if (!state.open) return;
    if (!material) {
        // The copy material is made on the first Blit without a material and kept in the state for
        // later ones.
        if (!state.blitMaterial) {
            state.blitShader = Shader::Parse(blitSource, "the built-in blit shader");
            state.blitMaterial = New<Material>(state.blitShader.Get());
        }
        material = state.blitMaterial.Get();
    }
    // The source goes into a property block for this draw instead of into the material, which
    // other Blit calls may share.
    MaterialPropertyBlock block;
    block.SetTexture("_MainTex", source);
    BindTarget(destination);
    // A scissor rectangle left on would cut the copy. It stays off afterwards, so a caller that
    // needs one sets it again.
    glDisable(GL_SCISSOR_TEST);
    DrawWithMaterial(*material, pass, DrawContext{}, &block, nullptr, 0);
    BindTarget(state.activeTarget);
}

Ref<Texture2D> Graphics::ReadBack(RenderTexture* target) {
    if (!Available()) throw GraphicsUnavailable("no graphics context to read pixels from (--no-draw)");
    const int width = target ? target->width() : RenderState::Get().width;
    const int height = target ? target->height() : RenderState::Get().height;
    RenderTexture* previous = RenderTexture::active();
    // ReadPixels takes no target and reads the active one, so the target is made active for the
    // call and the previous one put back.
    RenderTexture::SetActive(target);
    Ref<Texture2D> picture = New<Texture2D>(width, height);
    picture->ReadPixels(Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
    RenderTexture::SetActive(previous);
    return picture;
}

Ref<Texture2D> Graphics::CaptureScreen() {
    // Drawn anew because the back buffer's contents are undefined after a swap. Without a device
    // this does nothing, and ReadBack then throws.
    DrawCameras();
    return ReadBack(nullptr);
}

}  // namespace kiln
