#include "scene/effects/effect_assets.h"

#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"

namespace hbr::EffectAssets {
namespace {

struct Parking {
    kiln::Ref<kiln::Sceno> bin;
};

}  // namespace

kiln::Material* GetMaterial(std::string_view path) {
    return kiln::RenderAssets::Load<kiln::Material>(path).Raw();
}

kiln::Ref<kiln::Material> InstanceObject(const kiln::Material& material) {
    kiln::Ref<kiln::Material> copy = kiln::New<kiln::Material>(material);
    copy->SetName(material.Name() + "(Clone)");
    return copy;
}

kiln::Shader* GetShader(std::string_view /*path*/, std::string_view name) {
    // The path names a cache entry of the resource manager; the package's shaders are known by name.
    return kiln::Shader::Find(name);
}

kiln::Shader* FindShader(std::string_view name) {
    return kiln::Shader::Find(name);
}

kiln::Transform& RecycleBin() {
    Parking& parking = kiln::ProcessState<Parking>::Get();
    if (!parking.bin || parking.bin->IsDestroying()) {
        auto* bin = new kiln::Sceno("_RecycleBin");
        bin->transform().SetPosition({1000, 1000, 1000});
        kiln::Scenes::DontDestroyOnLoad(*bin);
        parking.bin = bin;
    }
    return parking.bin->transform();
}

kiln::Camera* MainCamera() {
    kiln::Sceno* object = kiln::Sceno::Find("Main Camera");
    return object ? object->GetComponent<kiln::Camera>() : nullptr;
}

}  // namespace hbr::EffectAssets
