#pragma once
// A VM set up as the host sets it up: the library's state, the error sink, the thirteen modules, then
// the standard libraries.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "native/kiln_vq.h"

namespace hbr::test {

class NativeVm : public testing::Test {
protected:
    NativeVm() : L(pluaX_newstate()) {
        plua_seterrlog(L, [this](std::string_view text) { errors.emplace_back(text); });
        for (auto registerModule :
             {hbr_register_lpeg, hbr_register_sproto, hbr_register_lib, hbr_register_conf,
              hbr_register_socket, hbr_register_rc4, hbr_register_crypt, hbr_register_timer,
              hbr_register_buffer_queue, hbr_register_clonefunc, hbr_register_gnback, hbr_register_ctable,
              hbr_register_stat})
            registerModule(L);
        luaL_openlibs(L);
    }
    ~NativeVm() override { lua_close(L); }

    /// Runs a chunk; answers its error text, or empty when it ran.
    std::string Run(const std::string& chunk) {
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            return error;
        }
        return {};
    }

    lua_State* L;
    std::vector<std::string> errors;
};

}  // namespace hbr::test
