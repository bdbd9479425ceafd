#pragma once
// Routines: C++20 coroutines that the engine resumes on the main thread.
//
//     kiln::Routine Blink(kiln::Ref<Image> image) {
//         for (;;) {
//             image->SetEnabled(!image->enabled());
//             co_yield kiln::WaitForSeconds{0.5f};
//         }
//     }
//     StartRoutine(Blink(image));
//
// A routine yields a frame (nullptr), a time, the end of the frame, an asynchronous operation, a
// condition or another routine (which starts at once and is waited for). Its first step runs at once.
// It ends with its component, or when the component's object is deactivated. Take arguments by value:
// the routine outlives the caller's frame. (g++ 12: name a value before yielding it, and write no
// capturing lambda as a routine.)

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "kiln/core/async_operation.h"

namespace kiln {

class ScriptComponent;

struct WaitForSeconds {
    float seconds;  ///< Game time, scaled.
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

class Routine;

class Routine {
public:
    /// What the routine waits for: nothing (the next frame) or one of the waits above.
    using Wait =
        std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitForEndOfFrame,
                     WaitForFixedUpdate, WaitUntil, WaitWhile, AsyncOperationRef, std::shared_ptr<Routine>>;

    struct promise_type {
        Wait wait;
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) {
            wait = std::monostate();
            return {};
        }
        template <class W>
        std::suspend_always yield_value(W value) {
            wait = std::move(value);
            return {};
        }
        std::suspend_always yield_value(Routine child) {
            wait = std::make_shared<Routine>(std::move(child));
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    /// Runs the routine to its next yield, whatever it waits for. Returns false once it has ended; an
    /// exception from its body is thrown here.
    bool MoveNext();
    bool Done() const { return !handle || handle.done(); }
    /// What the last step yielded.
    const Wait& Current() const;

private:
    explicit Routine(Handle handle) : handle(handle) {}
    Handle handle;
};

/// The engine's routine scheduler.
class Routines {
public:
    using Id = std::uint64_t;
    /// Runs the first step now and keeps the routine while it waits. Returns 0 when it ended at once.
    static Id Start(ScriptComponent& owner, Routine routine);
    static void Stop(Id id);
    static void StopAll(const ScriptComponent& owner);
    /// Resumes the routines whose waits are over: after Update, after the fixed steps and at the end of
    /// the frame (frame loop only).
    static void ResumeAfterUpdate();
    static void ResumeAfterFixedUpdate();
    static void ResumeAtEndOfFrame();
    static std::size_t Count();
};

}  // namespace kiln
