#include "res/register_types.h"

#include "kiln/core/type.h"
#include "res/res_loader.h"

namespace hbr {

void RegisterResTypes() {
    kiln::Types::Register<ResLoader, kiln::ScriptComponent>();
}

}  // namespace hbr
