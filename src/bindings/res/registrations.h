#pragma once
// The scripts' face of the resource subsystem.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.res.ResMgr": loading, instancing and releasing assets, the books' drains and small scene-object
/// chores. A static type: every member is called with a dot.
struct Lua_hbr_res_ResMgr {
    static void reg(lua_State* L);
};

/// "SpriteAtlasProxy": an atlas asset's sprites by name and its texture. Last of the hand-bound
/// registrations.
struct Lua_SpriteAtlasProxy {
    static void reg(lua_State* L);
};

/// "hbr.ui.SpriteAtlas": atlas sprites on objects and the books that unload atlases; among the system's
/// own types after "hbr.GameStat".
struct Lua_hbr_ui_SpriteAtlas {
    static void reg(lua_State* L);
};

/// "hbr.ui.ImageLoader2": downloaded and local pictures on UI images; among the system's own types
/// before the skill-aiming controls.
struct Lua_hbr_ui_ImageLoader2 {
    static void reg(lua_State* L);
};

/// "hbr.res.ResProgress": the loading screen's bar, texts and visibility.
struct Lua_hbr_res_ResProgress {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
