/*
 * Checks an avatar part from mesh to texture, collecting readable messages for the caller and
 * returning one overall result.
 */
#include "res/objects/asset_checker.h"

#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "res/objects/asset_objects.h"

namespace hbr::res::AssetChecker {
namespace {

/// The texture the material itself gives the property; a shader's default picture is none of the part's.
const kiln::Texture* OwnTexture(const kiln::Material& material, const char* name) {
    // Null when the material does not set the property, when its value is not a texture, or when
    // the texture slot is empty.
    const kiln::PropertyValue* value = material.Sheet().Find(kiln::ShaderProperty::ToID(name));
    const auto* slot = value ? std::get_if<kiln::TextureSlot>(value) : nullptr;
    return slot ? slot->texture.Raw() : nullptr;
}

}  // namespace

bool CheckAvatorRes(const AvatarRes& obj, const std::string& path, std::vector<std::string>& missList) {
    bool passed = true;
    if (!obj.SkinnedMesh) {
        missList.push_back(path + " 丢失SkinnedMesh");
        passed = false;
    }
    const kiln::Material* material = obj.Mtl.Raw();
    if (!material) {
        missList.push_back(path + " 丢失材质");
        // The later checks read through the material, so they cannot go on without it.
        return false;
    }
    if (!material->shader()) {
        missList.push_back(path + " 丢失shader");
        return false;
    }
    // One texture is enough: a material that has only _BaseRGB passes on the fourth try. The
    // result is `passed` and not true, so a mesh found missing earlier still fails the part.
    for (const char* name : mainTextureNames)
        if (material->HasProperty(name) && OwnTexture(*material, name)) return passed;
    missList.push_back(path + " 丢失贴图");
    return false;
}

}  // namespace hbr::res::AssetChecker
