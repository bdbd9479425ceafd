#include <gmock/gmock.h>

#include "vm_fixture.h"

namespace hbr::test {
namespace {

using testing::HasSubstr;

using VmModules = NativeVm;

TEST_F(VmModules, DebianModulesLoadBeforeAndAfterThePackageLibraryOpens) {
    EXPECT_EQ(Run(R"(
        local lpeg = require('lpeg')
        assert(lpeg.match(lpeg.C(lpeg.R('az')^1), 'kiln42') == 'kiln')
        local socket = require('socket.core')
        assert(type(socket.tcp) == 'function' and type(socket.gettime()) == 'number')
        assert(require('socket') == socket)
        assert(type(require('gnback').open) == 'function')
    )"),
              "");
}

TEST_F(VmModules, ModulesThatAreNotIncludedFailWithAClearText) {
    for (const char* name :
         {"sproto", "lib", "conf", "rc4", "crypt", "timer", "buffer_queue", "clonefunc", "ctable", "stat"}) {
        const std::string error = Run(std::string("require('") + name + "')");
        EXPECT_THAT(error, HasSubstr(std::string("module '") + name + "' is not included")) << name;
        EXPECT_THAT(error, HasSubstr("game's own native library")) << name;
    }
}

TEST_F(VmModules, AGameLibraryThatCannotOpenIsReportedAndChangesNothing) {
    std::string failure;
    EXPECT_FALSE(vq::UseGameLibrary("/nonexistent/libgame.so", &failure));
    EXPECT_THAT(failure, HasSubstr("libgame.so"));
    hbr_register_sproto(L);
    EXPECT_THAT(Run("require('sproto')"), HasSubstr("not included"));
}

TEST_F(VmModules, LogErrorReachesTheSinkAndAFailingSinkDoesNotReachTheVm) {
    pluaX_logError(L, "a    1    nil");
    EXPECT_EQ(errors, std::vector<std::string>{"a    1    nil"});
    plua_seterrlog(L, [](std::string_view) { throw std::runtime_error("disk full"); });
    pluaX_logError(L, "dropped quietly");
}

}  // namespace
}  // namespace hbr::test
