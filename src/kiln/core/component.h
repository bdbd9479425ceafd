#pragma once
// Components: what a scene object is made of.
//
// The engine calls a component's callbacks in this order: Awake and OnEnable at once, when the component
// first is on an active object (a loaded or copied tree has all its fields set first); Start before its
// first Update; FixedUpdate, Update and LateUpdate every frame while it is enabled on an active object;
// OnDisable when it or its object stops being active; OnDestroy when it is destroyed, if it woke. Only
// components that override a callback are on its list, so components without callbacks cost nothing. Each
// callback runs in a guard: an exception is logged as an Exception and the frame goes on.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kiln/core/object.h"

namespace kiln {

class Sceno;
class Transform;
class Routine;

/// The argument of a message sent to an object by method name.
using MessageValue = std::variant<std::monostate, bool, std::int32_t, float, std::string>;

enum class Callback : std::uint32_t {
    Start = 1u << 0,
    FixedUpdate = 1u << 1,
    Update = 1u << 2,
    LateUpdate = 1u << 3,
};

class Component : public Object {
public:
    Component() { isComponent = true; }

    /// The scene object this component is on; throws NullReference once detached.
    Sceno& sceno() const;
    Transform& transform() const;
    /// The scene object, or null while detached (during destruction).
    Sceno* Owner() const { return owner; }

    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    template <class T>
    T* GetComponent() const;

    /// For a Behaviour, its enabled flag; always true for other components.
    virtual bool IsEnabled() const { return true; }
    /// Enabled, on an object that is active in its hierarchy, and awake.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started; }

    /// Receives a message sent by method name; returns false when this type has no such method.
    virtual bool ReceiveMessage(std::string_view method, const MessageValue& value);

    // The callbacks. The defaults do nothing; a type that does not override one is learnt and left off
    // that callback's list after its first call.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start();
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    void OnBeforeDelete() override;

private:
    friend class Sceno;
    friend class Lifecycle;
    friend struct ListAccess;
    Sceno* owner = nullptr;
    std::int32_t slots[3] = {-1, -1, -1};  ///< Places on the FixedUpdate, Update, LateUpdate lists.
    bool awoken = false;
    bool enabledCalled = false;  ///< OnEnable ran and OnDisable has not yet.
    bool started = false;
    bool startQueued = false;
};

/// A component that can be switched off.
class Behaviour : public Component {
public:
    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool IsEnabled() const override { return isEnabled; }

private:
    bool isEnabled = true;
};

/// Opaque handle of a running routine, for StopRoutine.
using RoutineId = std::uint64_t;

/// The base of the system's own components: callbacks and routines.
class ScriptComponent : public Behaviour {
public:
    /// Starts a routine owned by this component: its first step runs now. It ends with the component,
    /// or when its object is deactivated.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    void OnBeforeDelete() override;
};

/// The engine's side of the callbacks; used by Sceno and the frame loop.
class Lifecycle {
public:
    /// Runs Awake and OnEnable as due for one component whose object became active (or that was added
    /// to an active object).
    static void Activate(Component& component);
    static void Deactivate(Component& component);
    static void Enable(Component& component);
    static void Disable(Component& component);
    /// OnDestroy for a component that woke; then the component is off every list.
    static void End(Component& component);

    static void RunStarts();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void BroadcastPause(bool paused);
    static void BroadcastFocus(bool focused);
    static void BroadcastQuit();

    /// While a tree is being loaded or copied, wake-ups wait until the tree is whole.
    static void BeginStaging();
    static void EndStaging();

    /// Number of components on the Update list (for tests and the benchmark).
    static std::size_t UpdateListSize();

    /// Runs `call` on `component` in the callback guard: an exception is logged with the component's
    /// type and callback name, and false is returned.
    template <class Call>
    static bool Guarded(Component& component, const char* callback, Call&& call) {
        try {
            call();
            return true;
        } catch (const std::exception& error) {
            Report(component, callback, error.what(), &error);
        }
        return false;
    }
    static void Report(Component& component, const char* callback, std::string_view what,
                       const std::exception* error);
};

}  // namespace kiln
