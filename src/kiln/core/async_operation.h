#pragma once
// Work that finishes on a later frame: a web request, a bundle read, a scene load. A routine that
// yields one resumes on the first frame at which it is done.

#include <functional>
#include <memory>
#include <vector>

namespace kiln {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    /// True once the work has finished, successfully or not. Main thread.
    virtual bool IsDone() const = 0;
    /// 0 to 1; 1 once done.
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }

    /// Runs `callback` on the main thread once the operation is done (at once when it already is).
    void OnCompleted(std::function<void()> callback);

protected:
    /// Called by the implementation, on the main thread, when the work has finished.
    void NotifyCompleted();

private:
    std::vector<std::function<void()>> completed;
    bool notified = false;
};

using AsyncOperationRef = std::shared_ptr<AsyncOperation>;

}  // namespace kiln
