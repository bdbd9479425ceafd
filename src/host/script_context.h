#pragma once
// What the scene host drives: a script runtime that is initialised once, stepped every frame, told of
// events and ended with the host. The script server is one; the empty context stands in until it runs.

#include "services/script_value.h"

namespace hbr {

class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    /// Once, when the host wakes. The context itself always comes first in the scripts' argument list,
    /// then `args`.
    virtual void OnScriptInit(const ScriptArgs& args) = 0;
    /// Every frame, with the frame's delta time in seconds.
    virtual void OnUpdate(float deltaTime) = 0;
    /// Every frame, after every component's per-frame callback.
    virtual void OnLateUpdate() = 0;
    /// Once, when the host is destroyed.
    virtual void OnEnd() = 0;
    /// A full release pass of the VM's object cache.
    virtual void gc() = 0;
    /// An argument list whose first value is a NotifyType.
    virtual void Notify(const ScriptArgs& args) = 0;
};

/// The context of a host whose scripts do not run (yet): every operation does nothing.
class EmptyScriptCtx final : public ScriptContext {
public:
    void OnScriptInit() {}
    void OnScriptInit(const ScriptArgs&) override {}
    void OnUpdate(float) override {}
    void OnLateUpdate() override {}
    void OnEnd() override {}
    void gc() override {}
    void Notify(const ScriptArgs&) override {}
};

}  // namespace hbr
