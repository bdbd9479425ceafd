/*
 * Gives the effects one narrow way into the resource manager, the shader manager and the main
 * camera. Most of it forwards and unwraps references to plain pointers, with null for what is not
 * there.
 */
#include "scene/effects/effect_assets.h"

#include <string>

#include "kiln/core/transform.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "res/res_mgr.h"
#include "res/shader_mgr.h"
#include "services/global/main_camera.h"

namespace hbr::EffectAssets {

namespace ResMgr = res::ResMgr;

kiln::Material* GetMaterial(std::string_view path) {
    // Without a loader the manager is not asked at all.
    if (!ResMgr::GetLoader()) return nullptr;
    return ResMgr::GetMaterial(std::string(path)).Raw();
}

kiln::Ref<kiln::Material> InstanceObject(const kiln::Material& material) {
    kiln::Ref<kiln::Material> copy = kiln::New<kiln::Material>(material);
    // Gives the copy a name that tells it from its source: "Fire" becomes "Fire(Clone)".
    copy->SetName(material.Name() + "(Clone)");
    return copy;
}

kiln::Shader* GetShader(std::string_view path, std::string_view name) {
    if (!ResMgr::GetLoader()) return nullptr;
    return ResMgr::GetShader(std::string(path), std::string(name)).Raw();
}

kiln::Shader* FindShader(std::string_view name) {
    return res::ShaderMgr::Find(name);
}

kiln::Transform* RecycleBin() {
    return ResMgr::Get().RecycleBin.Raw();
}

kiln::Camera* MainCamera() {
    return HbrGlobal::GetMainCamera();
}

}  // namespace hbr::EffectAssets
