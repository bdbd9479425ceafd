// "hbr.ui.SpriteAtlas": atlas sprites on the scripts' objects, and the books that let atlases go.
// ChangeSprite, ClearSprite and SpriteGc are written by hand; the others forward one call each.

#include "bindings/core/type.h"
#include "bindings/res/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "res/objects/sprite_atlas_proxy.h"
#include "res/sprites/sprite_atlas.h"

namespace hbr::bindings {
namespace {

using res::SpriteAtlas;

/// (object, atlas, sprite, category [, nativeSize]): the size flag is read only when it is given.
int ChangeSprite(lua_State* L) {
    return Guarded(L, [&] {
        kiln::Sceno* object = Value<kiln::Sceno*>::Read(L, 1);
        if (!object) throw BindingError("ChangeSprite: a scene object is expected at 1");
        const std::string atlas = Value<std::string>::Read(L, 2);
        const std::string name = Value<std::string>::Read(L, 3);
        const std::string category = Value<std::string>::Read(L, 4);
        const bool nativeSize = lua_gettop(L) > 4 ? Value<bool>::Read(L, 5) : true;
        SpriteAtlas::ChangeSprite(*object, atlas, name, category, nativeSize);
        return 0;
    });
}

void ClearSprite(kiln::Sceno& object) {
    SpriteAtlas::ClearSprite(object);
}
void RecordSprites(std::string path, std::vector<kiln::Ref<kiln::Sprite>> sprites) {
    SpriteAtlas::RecordSprAtlas(path, sprites);
}
void RecordProxy(std::string path, res::SpriteAtlasProxy* proxy) {
    SpriteAtlas::RecordSprAtlas(path, proxy);
}
void AddUnloadAtlas(std::string atlas) {
    SpriteAtlas::AddUnloadAtlas(atlas);
}
void UnloadCategory(std::string category) {
    SpriteAtlas::UnloadCategory(category);
}
std::string GetRealSprPath(std::string atlas) {
    return SpriteAtlas::GetRealSprPath(atlas);
}

}  // namespace

void Lua_hbr_ui_SpriteAtlas::reg(lua_State* L) {
    Type<SpriteAtlas>(L, "hbr.ui.SpriteAtlas")
        .Static<&SpriteAtlas::Clear>("Clear")
        .Static<&SpriteAtlas::GC>("GC")
        .Static<&RecordSprites, &RecordProxy>("RecordSprAtlas")
        .Static<&AddUnloadAtlas>("AddUnloadAtlas")
        .Static<&UnloadCategory>("UnloadCategory")
        .Static<&GetRealSprPath>("GetRealSprPath")
        // Hand-written.
        .Raw("ChangeSprite", &ChangeSprite, false)
        .Static<&ClearSprite>("ClearSprite")
        .Static<&SpriteAtlas::SpriteGc>("SpriteGc")
        .Finish(Constructor::Default);
}

}  // namespace hbr::bindings
