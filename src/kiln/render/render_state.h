#pragma once
// The drawing code's process-wide state (internal to kiln/render).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/process_state.h"
#include "kiln/render/graphics.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"

struct SDL_Window;

namespace kiln {

class Camera;
class Component;
class Light;
class Renderer;
class RenderObjectListener;
class RenderTexture;
class Texture2D;
class Mesh;

struct RenderState {
    RenderState();
    ~RenderState();

    // The device.
    DeviceMode mode = DeviceMode::None;
    bool open = false;
    std::uint32_t deviceGeneration =
        0;  ///< Counts the contexts opened; GPU objects of an older one are gone.
    SDL_Window* window = nullptr;
    void* context = nullptr;
    int width = 0;
    int height = 0;
    bool computeShaders = false;    ///< The context is OpenGL ES 3.1 or later.
    bool halfFloatTargets = false;  ///< Half-float colour buffers can be drawn into.
    bool installed = false;
    std::map<int, std::function<void(const SDL_Event&)>> eventHandlers;
    int nextHandler = 1;

    // What is drawn.
    std::vector<Camera*> cameras;  ///< Enabled, sorted by depth before drawing.
    bool camerasSorted = true;
    std::vector<Renderer*> renderers;
    std::vector<RenderObjectListener*> renderListeners;  ///< Enabled, in the order they were enabled.
    std::vector<Light*> lights;
    Color ambient{0.2f, 0.2f, 0.2f, 1};
    std::vector<LightmapData> lightmaps;

    // Per draw, kept between frames so that drawing allocates nothing.
    struct DrawItem {
        Renderer* renderer;
        Material* material;
        int subMesh;
        int queue;
        int layerValue;
        int order;
        float distance;
        /// For a statically batched renderer: the combined mesh and this draw's indices in it.
        Mesh* batch;
        Mesh::Range range;
        int slot;  ///< The material's place on the renderer: one renderer's draws keep this order.
    };
    std::vector<DrawItem> drawList;
    std::vector<Component*> effects;
    std::vector<Component*> postRenders;  ///< The drawing camera's CameraPostRender components.
    std::map<int, std::function<void(Camera*)>> drawHooks;
    int drawCalls = 0;

    // Textures.
    RenderTexture* activeTarget = nullptr;
    struct Temporary {
        Ref<RenderTexture> texture;
        bool inUse;
        std::int64_t lastUsed;
    };
    std::vector<Temporary> pool;
    Ref<Texture2D> white;
    Ref<Texture2D> black;

    // Shaders.
    std::vector<std::string> propertyNames;
    /// Looked up by string_view without making a string: a frame's lookups allocate nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> propertyIds;
    PropertySheet globals;
    int maximumLOD = -1;
    int masterTextureLimit = 0;    ///< Levels of detail that decoded pictures drop on the GPU.           ///<
                                   ///< The shaders' global maximum level of detail; negative for none.
    std::vector<Shader*> shaders;  ///< Every live shader, for Find().
    std::unordered_set<std::string> failedShaders;  ///< Package shaders that did not parse.
    Ref<Shader> blitShader;
    Ref<Material> blitMaterial;
    std::vector<Mesh*> meshes;  ///< Live meshes, to drop GPU objects with the device.
    std::vector<Texture*> textures;
    std::vector<Ref<Mesh>> builtinMeshes;
    std::uint32_t quadArray = 0;
    std::uint32_t quadBuffer = 0;

    // Sorting layers: names by id, and each id's place.
    std::vector<std::string> sortingLayerNames{"Default"};

    // Default materials of the sprite and particle renderers, made on first use.
    Ref<Material> spriteMaterial;
    Ref<Material> particleMaterial;

    // Assets by path.
    std::unordered_map<std::string, Ref<Object>> assets;

    static RenderState& Get() { return ProcessState<RenderState>::Get(); }
    static RenderState* Peek() { return ProcessState<RenderState>::Peek(); }
};

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

/// Cameras, renderers, lights and render listeners are on their list of the state while enabled: Join
/// from OnEnable, Leave from OnDisable and the destructor. `listed` is the component's own record of it;
/// at shutdown the state may be gone before the component.
template <class T>
void JoinList(std::vector<T*> RenderState::*list, T* self, bool& listed) {
    if (listed) return;
    (RenderState::Get().*list).push_back(self);
    listed = true;
}
template <class T>
void LeaveList(std::vector<T*> RenderState::*list, T* self, bool& listed) {
    if (!listed) return;
    if (RenderState* state = RenderState::Peek()) EraseValue(state->*list, self);
    listed = false;
}

/// A renderer's default material of a built-in shader, made once into `slot`; null without the shader.
inline Material* DefaultMaterial(Ref<Material>& slot, std::string_view shaderName) {
    if (!slot)
        if (Shader* shader = Shader::Find(shaderName)) {
            slot = New<Material>(shader);
            slot->SetName(std::string(shaderName));
        }
    return slot.Raw();
}

/// Binds the target for drawing and sets the viewport to all of it.
void BindTarget(RenderTexture* target);
/// Draws one sub-mesh of a renderer, or a full-screen quad, with every pass of a material.
struct DrawContext {
    Matrix4x4 view{1};
    Matrix4x4 projection{1};
    Matrix4x4 model{1};
    Vector4 lightDirection{0, 0, -1, 0};  ///< Towards the light.
    Color lightColor{0, 0, 0, 1};
    /// The draw's light map, or null; with it the shader's LIGHTMAP_ON keyword is on.
    Texture* lightmap = nullptr;
    Vector4 lightmapScaleOffset{1, 1, 0, 0};
};
/// Draws a sub-mesh of `renderer` (of `mesh` when given; a full-screen quad when both are null) with one
/// pass of `material`, or every pass when `pass` is -1. With `mesh`, `range` draws those indices instead
/// of the sub-mesh's.
void DrawWithMaterial(Material& material, int pass, const DrawContext& context,
                      const MaterialPropertyBlock* block, Renderer* renderer, int subMesh,
                      Mesh* mesh = nullptr, const Mesh::Range* range = nullptr);
/// Calls the draw hooks for `camera` (null: after every camera).
void RunDrawHooks(Camera* camera);
/// A full-screen quad in clip space.
void DrawFullScreenQuad();

}  // namespace kiln
