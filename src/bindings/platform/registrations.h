#pragma once
// The scripts' face of the platform: the vendor facade, the zone uploads, voice and the camera
// permission. All are own types of the engine phase, registered in their places of its order.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.GameStat": the vendor's operations, the restart flags and the two-step scene restart.
struct Lua_hbr_GameStat {
    static void reg(lua_State* L);
};

/// "hbr.ZoneMgr": the avatar and moment uploads, answered under their request numbers.
struct Lua_hbr_ZoneMgr {
    static void reg(lua_State* L);
};

/// "hbr.VoiceWrapper": recording, playback and upload of the player's voice message.
struct Lua_hbr_VoiceWrapper {
    static void reg(lua_State* L);
};

/// "hbr.ui.VoiceChat": the older voice component with its two polled status codes.
struct Lua_hbr_ui_VoiceChat {
    static void reg(lua_State* L);
};

/// "CameraPlugin": the camera permission as the scripts see it.
struct Lua_CameraPlugin {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
