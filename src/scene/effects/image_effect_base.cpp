/*
 * Decides whether a full-screen effect may run and then keeps its switch in step with named tags.
 * Start lets the derived class check its resources, for which CheckSupport and
 * CheckShaderAndCreateMaterial are the tools, and then starts the routine that applies the tags
 * frame by frame. The checks record their result in isSupported and the two capability flags.
 * DrawBorder uses none of this state and needs just a target and a material.
 */
#include "scene/effects/image_effect_base.h"

#include <vector>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"

namespace hbr::QuinodeTA {
namespace {

constexpr const char* allowImageEffect = "QuinodeTA.AllowImageEffect";
constexpr const char* allowDepth = "QuinodeTA.AllowDepth";

}  // namespace

void ImageEffectBase::Describe(kiln::TypeBuilder<ImageEffectBase>& /*type*/) {}

void ImageEffectBase::OnEnable() {
    isSupported = true;
}

void ImageEffectBase::Start() {
    CheckResources();
    InitEffect();
}

void ImageEffectBase::InitEffect() {
    StartRoutine(WatchTags(kiln::Ref<ImageEffectBase>(this)));
}

// The routine holds its own Ref instead of a plain this, and tests it after each wait, so that it
// ends by itself once the effect has been destroyed.
kiln::Routine ImageEffectBase::WatchTags(kiln::Ref<ImageEffectBase> self) {
    for (;;) {
        if (!self) co_return;
        self->SetEnabled(self->TagsAllow());
        const std::nullptr_t nextFrame = nullptr;
        co_yield nextFrame;
    }
}

bool ImageEffectBase::TagsAllow() const {
    // One false tag is enough to switch off, and an empty map allows the effect. A tag keeps its
    // value until the same tag is stored again, so whoever switched the effect off must store true
    // under that very name.
    for (const auto& [tag, enabled] : _ieEnabled)
        if (!enabled) return false;
    return true;
}

void ImageEffectBase::SetImageEffectEnabled(bool enabled, const std::string& tag) {
    _ieEnabled[tag] = enabled;
}

void ImageEffectBase::NotSupported() {
    SetEnabled(false);
    isSupported = false;
}

bool ImageEffectBase::CheckSupport(bool needDepth, bool needHdr) {
    isSupported = true;
    supportHDRTextures = kiln::Graphics::SupportsRenderTextureFormat(kiln::RenderTextureFormat::ARGBHalf);
    supportDX11 = kiln::Graphics::SupportsComputeShaders();
    // Every OpenGL ES 3 device runs full-screen passes into render textures and has depth textures, so
    // what remains to ask is whether there is a device at all.
    const bool device = kiln::Graphics::Available();
    bool allowed = device && kiln::PlayerPrefs::GetInt(allowImageEffect, 1) != 0;
    // The preference is asked before the camera is touched, so a player who switched depth off
    // pays for no depth texture. The flag is added with |= to keep modes that others have set on
    // the same camera.
    if (allowed && needDepth) {
        allowed = kiln::PlayerPrefs::GetInt(allowDepth, 1) != 0;
        if (allowed)
            if (auto* camera = GetComponent<kiln::Camera>())
                camera->depthTextureMode |= kiln::DepthTextureMode::Depth;
    }
    if (allowed && needHdr) allowed = supportHDRTextures;
    if (!allowed) NotSupported();
    return allowed;
}

kiln::Ref<kiln::Material> ImageEffectBase::CheckShaderAndCreateMaterial(kiln::Shader* s,
                                                                        kiln::Material* m2Create) {
    const std::string& name = sceno().Name();
    if (!s) {
        kiln::debug::Log("Missing shader in " + name);
        SetEnabled(false);
        return nullptr;
    }
    if (s->IsSupported()) {
        // A material that already has this shader is handed back, so repeated resource checks make
        // no new one. One with another shader is left as it is, and what becomes of it is up to
        // the caller.
        if (m2Create && m2Create->shader() == s) return kiln::Ref<kiln::Material>(m2Create);
        kiln::Ref<kiln::Material> made = kiln::New<kiln::Material>(s);
        made->SetName(s->name());
        return made;
    }
    SetEnabled(false);
    isSupported = false;
    kiln::debug::Log("The shader " + s->name() + " on effect " + name +
                     " is not supported on this platform!");
    return nullptr;
}

void ImageEffectBase::DrawBorder(kiln::RenderTexture* dest, kiln::Material& material) {
    if (!dest || !kiln::Graphics::Available()) return;
    // One pixel in units of the unit square: a target of 200 by 100 gives columns 0.005 wide and
    // rows 0.01 high.
    const float x1 = 1.0f / static_cast<float>(dest->width());
    const float y1 = 1.0f / static_cast<float>(dest->height());
    // Left and right columns, bottom and top rows, in the unit square of an orthographic view.
    const kiln::Rect edges[] = {{0, 0, x1, 1}, {1 - x1, 0, x1, 1}, {0, 0, 1, y1}, {0, 1 - y1, 1, y1}};
    std::vector<kiln::Vector3> vertices;
    std::vector<kiln::Vector2> uvs;
    std::vector<int> triangles;
    for (const kiln::Rect& edge : edges) {
        // Triangle indices count from the quad's first vertex: the second edge starts at 4 and
        // uses 4, 5, 6 and 4, 6, 7.
        const int first = static_cast<int>(vertices.size());
        const float left = edge.x, right = edge.x + edge.width, bottom = edge.y, top = edge.y + edge.height;
        // The depth of 0.1 lies between the near plane at 0 and the far plane at 1, so the quads
        // are not clipped.
        vertices.insert(vertices.end(),
                        {{left, top, 0.1f}, {right, top, 0.1f}, {right, bottom, 0.1f}, {left, bottom, 0.1f}});
        uvs.insert(uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    kiln::Ref<kiln::Mesh> quads = kiln::New<kiln::Mesh>();
    quads->SetVertices(std::move(vertices));
    quads->SetUV(std::move(uvs));
    quads->SetTriangles(std::move(triangles));
    // The active target is shared state, so it is remembered here and put back after the draw.
    kiln::RenderTexture* previous = kiln::RenderTexture::active();
    kiln::Graphics::SetRenderTarget(dest);
    // Unit square to clip space, the near plane at 0 and the far at 1 as an orthographic view.
    const kiln::Matrix4x4 projection = glm::orthoLH_NO(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    const kiln::Matrix4x4 identity(1.0f);
    kiln::Graphics::DrawMeshNow(*quads, 0, material, identity, identity, projection);
    kiln::Graphics::SetRenderTarget(previous);
    kiln::DestroyImmediate(quads.Raw());
}

}  // namespace hbr::QuinodeTA
