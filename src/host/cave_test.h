#pragma once
// A script host for trying one cave on its own: its scripts are told at once which cave, race, weapons
// and pet to play with.

#include <cstdint>

#include "host/lua_host.h"

namespace hbr {

class CaveTest : public LuaHost {
public:
    static void Describe(kiln::TypeBuilder<CaveTest>& type);

    std::int32_t caveID = 1;
    std::int32_t race = 1;
    std::int32_t weapon1 = 108;
    std::int32_t weapon2 = 105;
    std::int32_t weapon3 = 106;
    std::int32_t pet = 1001;

private:
    /// The scripts' init with (context, caveID, race, weapon1, weapon2, weapon3, pet).
    void DoAwake() override;
};

}  // namespace hbr
