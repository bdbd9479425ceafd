#pragma once
// The boot's runner of nested routines. The update routine yields routines of its own (downloads,
// copies, the unpacking) and waits of the engine; the runner steps them itself, innermost first, so
// that an error raised at any depth reaches one handler instead of ending the routine unseen.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "kiln/core/component.h"
#include "kiln/core/routine.h"

namespace hbr::CheckResUtil {

/// Takes the error that ended a run.
using ExceptionHandler = std::function<void(const std::exception& error)>;

/// `routine` run step by step: a routine it yields is pushed and run to its end within the same frame
/// before its producer goes on; any other value (nothing, a time, a web request) suspends the runner
/// until the engine resumes it. When a routine ends, the value of its last step is handled once more,
/// so its producer continues no earlier than the next frame. An error while stepping calls `exceptionHandler`
/// and ends the runner; the routines left on its stack are dropped without another step. The runner
/// itself never throws.
kiln::Routine Throwable(kiln::Routine routine, ExceptionHandler exceptionHandler);

/// `url` followed by "?timestamp=" and the unix time in whole seconds, so that no cache on the way
/// answers; appended as it is, also to a URL that has a query already.
std::string AppendRandomUrlSuffix(std::string_view url);

/// Starts Throwable(routine, exceptionHandler) as a routine of `host`.
kiln::RoutineId StartThrowableYieldlet(kiln::ScriptComponent& host, kiln::Routine routine,
                                       ExceptionHandler exceptionHandler);

}  // namespace hbr::CheckResUtil
