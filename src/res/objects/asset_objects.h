#pragma once
// The asset objects that bundles carry for the loader: a UI template with the textures it uses, a sprite
// atlas, a texture pack and an avatar part. The loader tells the first three kinds (IAsset) of their load
// and unload.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kiln/core/object.h"
#include "res/i_asset.h"

namespace kiln {
class Material;
class Mesh;
class Sceno;
class Texture;
template <class T>
class TypeBuilder;
}  // namespace kiln

namespace hbr::res {

/// How many loaded assets use each texture; a texture is unloaded when the last of them goes.
class TextureBook {
public:
    using Counts = std::unordered_map<kiln::Ref<kiln::Texture>, std::int32_t>;
    /// Counts each present texture once more.
    void Count(const std::vector<kiln::Ref<kiln::Texture>>& textures);
    /// Counts each counted texture once less, unloading it at its last count; textures without count
    /// are skipped.
    void Release(const std::vector<kiln::Ref<kiln::Texture>>& textures);
    const Counts& counts() const { return book; }

private:
    Counts book;
};

/// A UI template and the textures it uses. Loaded UI assets count their textures in one book shared by
/// all of them, so that a texture goes with the last of them.
class UIAsset final : public kiln::Object, public IAsset {
public:
    static void Describe(kiln::TypeBuilder<UIAsset>& type);

    /// Counts each present texture once more.
    void OnLoaded() override;
    /// Counts each counted texture once less, unloading it at its last count; then unloads this object.
    void Unload() override;

    static const TextureBook::Counts& uiTexRefs();

    kiln::Ref<kiln::Sceno> UITamplet;
    std::vector<kiln::Ref<kiln::Texture>> Texs;
};

/// A model part for avatars: the mesh, its bone names and one or two materials.
class AvatarRes final : public kiln::Object, public IAsset {
public:
    static void Describe(kiln::TypeBuilder<AvatarRes>& type);

    void OnLoaded() override {}
    /// Unloads this object; its mesh and materials are left to the engine's sweep of unused assets.
    void Unload() override;

    kiln::Ref<kiln::Mesh> SkinnedMesh;
    std::vector<std::string> Bones;
    kiln::Ref<kiln::Material> Mtl;
    kiln::Ref<kiln::Material> Mtl2;  ///< Null for parts of one material.
};

/// Unloads an object that was loaded as an asset; objects made otherwise are not the loader's to unload,
/// and null is nothing.
void UnloadAssetObject(kiln::Object* object);

}  // namespace hbr::res
