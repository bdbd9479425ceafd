#pragma once
// The base of scene components of which one instance at a time serves the whole program. The first to
// wake becomes Instance; one that wakes while a live instance exists is disabled and logged, unless a
// game restart is under way (RestartState::RestartFlag), when the newcomer takes over. A derived type
// registers with the component base it names: Types::Register<Derived, kiln::ScriptComponent>().

#include <string>

#include "kiln/core/component.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/object.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "services/log.h"
#include "services/scene/restart_state.h"

namespace hbr {

template <class T>
class SingletonComponent : public kiln::ScriptComponent {
public:
    /// The component that serves now; null when there is none or it has been destroyed.
    static T* Instance() { return kiln::ProcessState<Slot>::Get().instance.Raw(); }
    static void SetInstance(T* value) { kiln::ProcessState<Slot>::Get().instance = kiln::Ref<T>(value); }

    /// Whether a live instance serves; logs an error naming T when none does.
    static bool CheckExist() {
        if (Instance()) return true;
        kiln::debug::Error(Log::NowText() + "\t找不到！" + kiln::Types::PlainName(typeid(T)));
        return false;
    }

protected:
    /// Whether to go on waking; a derived type that returns false never becomes the instance.
    virtual bool PreAwake() { return true; }
    /// The derived type's own waking, once it is the instance.
    virtual void MyAwake() {}
    /// The derived type's own clean-up; runs for every such component, the instance or not.
    virtual void MyDestroy() {}

private:
    struct Slot {
        kiln::Ref<T> instance;
    };

    void Awake() final {
        if (!PreAwake()) return;
        if (!Instance() || RestartState::Get().RestartFlag) {
            SetInstance(static_cast<T*>(this));
            MyAwake();
            return;
        }
        SetEnabled(false);
        kiln::debug::Error(Log::NowText() + "\t单件组件已存在！" + kiln::Types::PlainName(typeid(*this)) +
                               " / " + kiln::Types::PlainName(typeid(T)) + " / " + sceno().Name(),
                           &sceno());
    }

    void OnDestroy() final {
        if (kiln::ProcessState<Slot>::Get().instance.Block() == Block()) SetInstance(nullptr);
        MyDestroy();
    }
};

}  // namespace hbr
