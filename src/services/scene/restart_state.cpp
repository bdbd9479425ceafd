#include "services/scene/restart_state.h"

#include "kiln/core/process_state.h"

namespace hbr {

RestartState& RestartState::Get() {
    return kiln::ProcessState<RestartState>::Get();
}

}  // namespace hbr
