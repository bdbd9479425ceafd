// The UI followers for the scripts: h:SetFollowLink(element, target, height), h:SetPos(element, x, y, z),
// area-of-interest ids, pins and trailing fills, on the manager of the camera object.

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "ui/follow/ui_follow_mgr.h"

namespace hbr::bindings {

void Lua_hbr_UIFollowMgr::reg(lua_State* L) {
    Type<UIFollowMgr>(L, "hbr.UIFollowMgr")
        .Method<&UIFollowMgr::SetFollowLink>("SetFollowLink")
        .Method<&UIFollowMgr::SetPos>("SetPos")
        .Method<&UIFollowMgr::SetPos2>("SetPos2")
        .Method<&UIFollowMgr::AddAOIEvent>("AddAOIEvent")
        .Method<&UIFollowMgr::SetImageBuf>("SetImageBuf")
        .Method<&UIFollowMgr::SetImageFill>("SetImageFill")
        .Method<&UIFollowMgr::DeleteBuf>("DeleteBuf")
        .Method<&UIFollowMgr::SetAttach>("SetAttach")
        .Method<&UIFollowMgr::DeleteUI>("DeleteUI")
        .Method<&UIFollowMgr::DeleteAttach>("DeleteAttach")
        .Method<&UIFollowMgr::DoUpdate>("DoUpdate")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
