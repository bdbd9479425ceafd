#pragma once
// The caller's table of a drain: a binding function that copies queued records into a table the script
// passes, as one flat sequence from position 1, and returns counts. Writes are raw sets; positions past
// the last one written keep what they held, so a table reused between frames is read only up to the
// counts. A nil value still takes its position.
//
// A drain that gets no table reports it and returns nothing, and its queues keep their records for the
// next call. Writing allocates only what the table needs to grow and what the values themselves need.

#include <cstddef>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "bindings/core/marshal.h"
#include "host/lua_aux.h"

namespace hbr::bindings {

class DrainTable {
public:
    /// The table at stack position `index`; when the value there is none, it is reported in the name of
    /// `drain` and the table tests false.
    DrainTable(lua_State* L, int index, std::string_view drain) : L(L) {
        const int type = index >= 1 && index <= lua_gettop(L) ? lua_type(L, index) : LUA_TNONE;
        if (type == LUA_TTABLE) {
            table = lua_absindex(L, index);
            return;
        }
        LuaAux::pluaL_error(L, "{} expects a table to fill at {}, but gets {}", drain, index,
                            LuaTypeConstantName(type));
    }
    /// The table on top of the stack, where a drain of one argument finds it.
    static DrainTable Top(lua_State* L, std::string_view drain) { return {L, lua_gettop(L), drain}; }

    explicit operator bool() const { return table != 0; }

    /// Writes a value at the next position, pushed as marshal.h pushes it.
    template <class T>
    void Add(T&& value) {
        Push(L, std::forward<T>(value));
        lua_rawseti(L, table, ++written);
    }
    void AddNil() {
        lua_pushnil(L);
        lua_rawseti(L, table, ++written);
    }

    /// Positions written so far: the last one.
    lua_Integer Written() const { return written; }
    /// The position the next value goes to, which is where a drain's next section begins.
    lua_Integer Next() const { return written + 1; }

private:
    lua_State* L;
    int table = 0;
    lua_Integer written = 0;
};

/// Writes every record of `queue` through `write`; answers how many it wrote. Records are taken by
/// position, never by iterator: pushing a text or a handle may run the collector, and a script finalizer
/// that it runs may call a drain of the same queue. Each record's text or handle is its last value.
template <class T, class Write>
lua_Integer EachRecord(std::vector<T>& queue, Write&& write) {
    lua_Integer count = 0;
    for (std::size_t i = 0; i < queue.size(); ++i, ++count) write(queue[i]);
    return count;
}

}  // namespace hbr::bindings
