#include "boot/check_res_util.h"

#include <memory>
#include <utility>
#include <vector>

#include "boot/check_res2.h"
#include "kiln/core/log_stream.h"

namespace hbr::CheckResUtil {

std::string AppendRandomUrlSuffix(std::string_view url) {
    return std::string(url) + CheckRes2::GenTimestampSuffix();
}

kiln::Routine Throwable(kiln::Routine routine, ExceptionHandler exceptionHandler) {
    std::vector<std::shared_ptr<kiln::Routine>> stack;
    stack.push_back(std::make_shared<kiln::Routine>(std::move(routine)));
    while (!stack.empty()) {
        kiln::Routine::Wait value;
        bool failed = false;
        try {
            const std::shared_ptr<kiln::Routine> top = stack.back();
            if (!top->MoveNext()) stack.pop_back();
            // For a routine that has just ended this is the value of its last step.
            value = top->Current();
        } catch (const std::exception& error) {
            failed = true;
            try {
                exceptionHandler(error);
            } catch (const std::exception& inner) {
                kiln::debug::Exception(inner);
            }
        }
        if (failed) co_return;  // What is left on the stack is dropped unstepped.
        if (auto* nested = std::get_if<std::shared_ptr<kiln::Routine>>(&value)) {
            stack.push_back(std::move(*nested));
            continue;
        }
        co_yield value;
    }
}

kiln::RoutineId StartThrowableYieldlet(kiln::ScriptComponent& host, kiln::Routine routine,
                                       ExceptionHandler exceptionHandler) {
    return host.StartRoutine(Throwable(std::move(routine), std::move(exceptionHandler)));
}

}  // namespace hbr::CheckResUtil
