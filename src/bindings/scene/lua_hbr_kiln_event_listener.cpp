// The listener that turns an object's start, trigger contacts and controller hits into messages for the
// scripts: Init(inst, limitRoot) and the components that the object template linked.

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/anim/kiln_event_listener.h"

namespace hbr::bindings {

void Lua_hbr_KilnEventListener::reg(lua_State* L) {
    using K = KilnEventListener;
    Type<K>(L, "hbr.KilnEventListener")
        .Method<&K::Init>("Init")
        .Property<&K::anim>("anim")
        .Property<&K::charCtrl>("charCtrl")
        .Property<&K::animEventReceiver>("animEventReceiver")
        .Property<&K::inst>("inst")
        .Property<&K::limitRoot>("limitRoot")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
