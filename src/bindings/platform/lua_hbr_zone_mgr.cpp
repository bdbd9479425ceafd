/*
 * Gives scripts the two uploads as static functions, and the shared instance as a static property
 * they can both read and replace through SetInstance.
 */
#include "bindings/core/type.h"
#include "bindings/platform/registrations.h"
#include "services/http/zone_mgr.h"

namespace hbr::bindings {

void Lua_hbr_ZoneMgr::reg(lua_State* L) {
    Type<ZoneMgr>(L, "hbr.ZoneMgr")
        .Static<&ZoneMgr::uploadAvatar>("uploadAvatar")
        .Static<&ZoneMgr::sendMoment>("sendMoment")
        .StaticProperty<&ZoneMgr::Instance, &ZoneMgr::SetInstance>("Instance")
        .Finish(Constructor::Default);
}

}  // namespace hbr::bindings
