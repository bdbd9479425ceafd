#pragma once
// The sprites of an atlas as bundles carry them: a sprite atlas (with its texture) and a plain texture
// pack.

#include <string_view>
#include <vector>

#include "kiln/core/object.h"
#include "res/i_asset.h"

namespace kiln {
class Sprite;
class Texture2D;
template <class T>
class TypeBuilder;
}  // namespace kiln

namespace hbr::res {

class SpriteAtlasProxy final : public kiln::Object, public IAsset {
public:
    static void Describe(kiln::TypeBuilder<SpriteAtlasProxy>& type);

    /// The first present sprite of that name, or null.
    kiln::Sprite* GetSpr(std::string_view name) const;
    kiln::Texture2D* GetTex() const;

    void OnLoaded() override {}
    /// Unloads each sprite, then the texture, then this object.
    void Unload() override;

    std::vector<kiln::Ref<kiln::Sprite>> sprs;
    kiln::Ref<kiln::Texture2D> tex;  ///< May be absent.
};

class TexPackProxy final : public kiln::Object {
public:
    static void Describe(kiln::TypeBuilder<TexPackProxy>& type);

    std::vector<kiln::Ref<kiln::Sprite>> sprs;
};

}  // namespace hbr::res
