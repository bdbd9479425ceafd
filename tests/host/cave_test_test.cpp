// The cave test host: its scripts are told the cave, race, weapons and pet of the scene, after the context.

#include "host/cave_test.h"

#include <gtest/gtest.h>

#include "kiln/core/sceno.h"
#include "script_host_fixture.h"

namespace hbr::test {
namespace {

TEST_F(ScriptHost, ACaveTestTellsItsScriptsWhatToPlayWith) {
    DeveloperScripts({{"cave.lua", R"(
function hbr_lua_init(ctx, ...) log('cave init', type(ctx), ...) end
function hbr_lua_update(dt) end
function hbr_lua_late_update() end
function hbr_lua_notify(...) end
function hbr_lua_destroy() end
function hbr_lua_on_error() end
function hbr_lua_on_hostside_error() end
)"}});
    auto* host = (new kiln::Sceno("CaveTest"))->AddComponent<CaveTest>();
    host->startScript = "cave";
    host->caveID = 7;
    host->pet = 2002;
    Frames(2);
    kiln::Destroy(&host->sceno(), 0);
    Frames(1);
    const std::string text = LogText();
    EXPECT_EQ(Count(text, "[LOG] -> cave init    userdata    7    1    108    105    106    2002"), 1)
        << text;
    EXPECT_EQ(Count(text, "\tError\t"), 0) << text;
}

}  // namespace
}  // namespace hbr::test
