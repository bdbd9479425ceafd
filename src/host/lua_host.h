#pragma once
// The scene component that runs the scripts: it starts its script context when it first updates, calls
// it every frame, hands it notify lists, and ends it when the component is destroyed.

#include <memory>
#include <stdexcept>
#include <string>

#include "host/script_context.h"
#include "services/global/notify_host.h"
#include "services/multicast_event.h"

namespace kiln {
template <class T>
class TypeBuilder;
}

namespace hbr {

/// A failure of the script host; carries only its message.
class LuaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LuaHost : public NotifyHost {
public:
    static void Describe(kiln::TypeBuilder<LuaHost>& type);

    LuaHost();
    ~LuaHost() override;

    /// Hands the list unchanged to the context.
    void Notify(const ScriptArgs& args) override;

    ScriptContext& Context() const { return *ctx; }

    /// Subscribers are added and removed atomically; the host never raises it.
    MulticastEvent<> updateEvent;
    std::string startScript;  ///< The main script module; scene data.

protected:
    virtual void PreAwake() {}
    virtual void DoAwake() {}
    virtual void DoUpdate() {}
    virtual void DoLateUpdate() {}
    /// Logs "-->> LaunchLuaSrv ..." and makes a script server on startScript the context.
    virtual void LaunchLuaSrv();
    virtual void DoDestroy() {}

    std::unique_ptr<ScriptContext> ctx;

private:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
};

}  // namespace hbr
