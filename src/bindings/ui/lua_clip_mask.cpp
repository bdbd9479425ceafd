// The clip mask and the chat button's positions for the scripts.

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "kiln/ui/ui_behaviour.h"
#include "ui/screen/clip_mask.h"
#include "ui/screen/screen_adaptors.h"

namespace hbr::bindings {

void Lua_ChatBtnPos::reg(lua_State* L) {
    Type<ChatBtnPos>(L, "ChatBtnPos")
        .Property<&ChatBtnPos::obj>("obj")
        .Property<&ChatBtnPos::CityPos>("CityPos")
        .Property<&ChatBtnPos::BattlePos>("BattlePos")
        .Finish<kiln::ScriptComponent>();
}

void Lua_ClipMask::reg(lua_State* L) {
    Type<ClipMask>(L, "ClipMask")
        .Method<&ClipMask::AddMaterial>("AddMaterial")
        .Method<&ClipMask::RemoveMaterial>("RemoveMaterial")
        .Method<&ClipMask::Clear>("Clear")
        .Property<&ClipMask::clipRange, &ClipMask::SetClipRange>("clipRange")
        .Finish<kiln::ui::UIBehaviour>(Constructor::Default);
}

}  // namespace hbr::bindings
