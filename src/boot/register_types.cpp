/*
 * Enters the boot's five script components in kiln's type registry, each with
 * kiln::ScriptComponent as its base; another such component would need its own include and line
 * here.
 */
#include "boot/register_types.h"

#include "boot/check_res.h"
#include "boot/check_res2.h"
#include "boot/check_res3.h"
#include "boot/game_logo.h"
#include "boot/res_progress.h"
#include "kiln/core/type.h"

namespace hbr {

void RegisterBootTypes() {
    kiln::Types::Register<CheckRes2, kiln::ScriptComponent>();
    kiln::Types::Register<CheckRes, kiln::ScriptComponent>();
    kiln::Types::Register<CheckRes3, kiln::ScriptComponent>();
    kiln::Types::Register<GameLogo, kiln::ScriptComponent>();
    kiln::Types::Register<res::ResProgress, kiln::ScriptComponent>();
}

}  // namespace hbr
