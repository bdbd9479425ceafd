/*
 * Packs engine callbacks into small arrays of ids and queues them in EventCenter under `inst`.
 * Trigger enter and exit share SendTrigger and differ only in the message; controller hits have a
 * shorter layout of their own. OnApplicationQuit and OnDestroy work together through limitRoot,
 * which decides whether a destruction is logged as an error.
 */
#include "scene/anim/kiln_event_listener.h"

#include <array>
#include <string>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "scene/anim/tag_define.h"

namespace hbr {

void KilnEventListener::Describe(kiln::TypeBuilder<KilnEventListener>& type) {
    type.Field<&KilnEventListener::anim>("anim")
        .Field<&KilnEventListener::charCtrl>("charCtrl")
        .Field<&KilnEventListener::animEventReceiver>("animEventReceiver")
        .Field<&KilnEventListener::inst>("inst")
        .Field<&KilnEventListener::limitRoot>("limitRoot");
}

void KilnEventListener::Init(std::int32_t Inst, bool limit) {
    inst = Inst;
    limitRoot = limit;
}

void KilnEventListener::Start() {
    // Uses the engine's instance id and does not look at `inst`, so it is sent even before Init.
    EventCenter::AddOnStart(sceno().GetInstanceID());
}

void KilnEventListener::SendTrigger(EventCenter::UMSG msg, kiln::Collider& other) {
    if (inst == 0) return;
    const kiln::Sceno& otherSceno = other.sceno();
    // Order of the values: the other object's instance id, its tag id, then this object's instance
    // id.
    const std::array<std::int32_t, 3> params{otherSceno.GetInstanceID(),
                                             TagDefine::GetTagID(otherSceno.tag()), sceno().GetInstanceID()};
    EventCenter::AddUMsg(msg, inst, params);
}

void KilnEventListener::OnTriggerEnter(kiln::Collider& other) {
    SendTrigger(EventCenter::UMSG::trigger_enter, other);
}

void KilnEventListener::OnTriggerExit(kiln::Collider& other) {
    SendTrigger(EventCenter::UMSG::trigger_exit, other);
}

void KilnEventListener::OnControllerColliderHit(const kiln::ControllerColliderHit& hit) {
    if (inst == 0 || !hit.collider) return;
    const kiln::Sceno& touched = hit.collider->sceno();
    // The second value is the layer here, not a tag id as in SendTrigger.
    const std::array<std::int32_t, 2> params{touched.GetInstanceID(), touched.layer()};
    EventCenter::AddUMsg(EventCenter::UMSG::controller_colliderhit, inst, params);
}

void KilnEventListener::OnApplicationQuit() {
    // Everything goes at quit; protected roots too, and that is no error.
    limitRoot = false;
}

void KilnEventListener::OnDestroy() {
    if (!limitRoot) return;
    std::string path;
    try {
        for (const kiln::Transform* at = &transform(); at; at = at->parent())
            path = path.empty() ? at->Name() : at->Name() + "." + path;
    } catch (const std::exception& error) {
        // The error below is still logged, with as much of the path as was built.
        kiln::debug::Log(std::string("[Exception]:KilnEventListener.OnDestroy") + error.what(), this);
    }
    kiln::debug::Error("ERROR Destroy " + path + std::to_string(inst), this);
}

}  // namespace hbr
