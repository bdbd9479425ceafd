// "SpriteAtlasProxy": the atlas asset's sprites by name, and its texture.

#include "bindings/core/type.h"
#include "bindings/res/registrations.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "res/objects/sprite_atlas_proxy.h"

namespace hbr::bindings {
namespace {

using res::SpriteAtlasProxy;

kiln::Sprite* GetSpr(SpriteAtlasProxy& atlas, std::string name) {
    return atlas.GetSpr(name);
}

}  // namespace

void Lua_SpriteAtlasProxy::reg(lua_State* L) {
    Type<SpriteAtlasProxy>(L, "SpriteAtlasProxy")
        .Method<&GetSpr>("GetSpr")
        .Method<&SpriteAtlasProxy::GetTex>("GetTex")
        .Finish();
}

}  // namespace hbr::bindings
