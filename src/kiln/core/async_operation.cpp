#include "kiln/core/async_operation.h"

namespace kiln {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (notified) {
        callback();
        return;
    }
    completed.push_back(std::move(callback));
}

void AsyncOperation::NotifyCompleted() {
    if (notified) return;
    notified = true;
    auto callbacks = std::move(completed);
    for (auto& callback : callbacks) callback();
}

}  // namespace kiln
