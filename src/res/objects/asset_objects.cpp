/*
 * Implements the asset objects and the texture counting behind them. Loading a UIAsset counts its
 * textures in a shared TextureBook, and unloading it releases them, so a texture shared by several
 * assets is unloaded with the last one. The other kinds keep no counts. The Describe methods give
 * the type system the name of each data field.
 */
#include "res/objects/asset_objects.h"

#include <stdexcept>

#include "kiln/assets/resources.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "res/objects/sprite_atlas_proxy.h"

namespace hbr::res {
namespace {

/// Shared by every UI asset.
struct UiTextureBook {
    TextureBook book;
};

}  // namespace

void UnloadAssetObject(kiln::Object* object) {
    if (!object) return;
    try {
        kiln::Resources::UnloadAsset(object);
    } catch (const std::invalid_argument&) {
        // Made by code, not loaded: it lives as long as its maker keeps it.
    }
}

// A texture listed twice is counted twice, and Release undoes that as long as it gets the same
// list.
void TextureBook::Count(const std::vector<kiln::Ref<kiln::Texture>>& textures) {
    for (const kiln::Ref<kiln::Texture>& texture : textures)
        if (texture) ++book[texture];
}

void TextureBook::Release(const std::vector<kiln::Ref<kiln::Texture>>& textures) {
    for (const kiln::Ref<kiln::Texture>& texture : textures) {
        const auto found = book.find(texture);
        if (found == book.end()) continue;
        // With a count of 2, the first release leaves 1 and the second removes the entry and
        // unloads the texture.
        if (found->second > 1) {
            --found->second;
            continue;
        }
        // `texture` refers to the caller's list and not to the map's key, so it stays valid after
        // the entry is erased.
        book.erase(found);
        UnloadAssetObject(texture.Raw());
    }
}

void UIAsset::Describe(kiln::TypeBuilder<UIAsset>& type) {
    type.Field<&UIAsset::UITamplet>("UITamplet").Field<&UIAsset::Texs>("Texs");
}

const TextureBook::Counts& UIAsset::uiTexRefs() {
    return kiln::ProcessState<UiTextureBook>::Get().book.counts();
}

void UIAsset::OnLoaded() {
    kiln::ProcessState<UiTextureBook>::Get().book.Count(Texs);
}

// Pairs with one OnLoaded, with Texs unchanged in between, or the shared counts drift. The
// textures go first because Texs is a member of the object unloaded last.
void UIAsset::Unload() {
    kiln::ProcessState<UiTextureBook>::Get().book.Release(Texs);
    UnloadAssetObject(this);
}

void AvatarRes::Describe(kiln::TypeBuilder<AvatarRes>& type) {
    type.Field<&AvatarRes::SkinnedMesh>("SkinnedMesh")
        .Field<&AvatarRes::Bones>("Bones")
        .Field<&AvatarRes::Mtl>("Mtl")
        .Field<&AvatarRes::Mtl2>("Mtl2");
}

void AvatarRes::Unload() {
    UnloadAssetObject(this);
}

void SpriteAtlasProxy::Describe(kiln::TypeBuilder<SpriteAtlasProxy>& type) {
    type.Field<&SpriteAtlasProxy::sprs>("sprs").Field<&SpriteAtlasProxy::tex>("tex");
}

// A linear search by exact name that skips null entries; when names repeat, the earliest in `sprs`
// is returned.
kiln::Sprite* SpriteAtlasProxy::GetSpr(std::string_view name) const {
    for (const kiln::Ref<kiln::Sprite>& sprite : sprs)
        if (sprite && sprite->Name() == name) return sprite.Raw();
    return nullptr;
}

kiln::Texture2D* SpriteAtlasProxy::GetTex() const {
    return tex.Raw();
}

// `sprs` and `tex` are members, so they are read before this object itself is unloaded.
void SpriteAtlasProxy::Unload() {
    for (const kiln::Ref<kiln::Sprite>& sprite : sprs) UnloadAssetObject(sprite.Raw());
    UnloadAssetObject(tex.Raw());
    UnloadAssetObject(this);
}

void TexPackProxy::Describe(kiln::TypeBuilder<TexPackProxy>& type) {
    type.Field<&TexPackProxy::sprs>("sprs");
}

}  // namespace hbr::res
