#pragma once
// The process-wide flag of a game restart. The scripts set it through GameStat; scene singletons and the
// input manager read it when they wake, and the stage manager clears it when it wakes.

namespace hbr {

struct RestartState {
    /// While set, a new scene singleton takes over from a live one.
    bool RestartFlag = false;

    static RestartState& Get();
};

}  // namespace hbr
