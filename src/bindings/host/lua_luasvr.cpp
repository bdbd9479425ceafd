#include "bindings/host/lua_luasvr.h"

#include "bindings/core/type.h"
#include "host/lua_svr.h"

namespace hbr::bindings {

void Lua_Tarn_LuaSvr::reg(lua_State* L) {
    Type<LuaSvr>(L, "Tarn.LuaSvr")
        .Method<&LuaSvr::gc>("gc")
        .Method<&LuaSvr::gcOneStep>("gc_one_step")
        .Finish();
}

}  // namespace hbr::bindings
