/*
 * Carries out the calls an event keeps as data. InvokePersistent walks the event's list, and each
 * call sends its method name as a message to its target, with the event's own argument, one of the
 * constants stored beside it, or nothing.
 */
#include "kiln/ui/ui_event.h"

namespace kiln::ui {

void PersistentCall::Describe(TypeBuilder<PersistentCall>& type) {
    type.Field<&PersistentCall::target>("target")
        .Field<&PersistentCall::methodName>("methodName")
        .Field<&PersistentCall::argument>("argument")
        .Field<&PersistentCall::boolArgument>("boolArgument")
        .Field<&PersistentCall::intArgument>("intArgument")
        .Field<&PersistentCall::floatArgument>("floatArgument")
        .Field<&PersistentCall::stringArgument>("stringArgument");
}

void PersistentCall::Invoke(const MessageValue& dynamic) const {
    // A call without a target or method name does nothing, and the walk goes on to the next one.
    Sceno* object = target.Raw();
    if (!object || methodName.empty()) return;
    switch (argument) {
        case PersistentArgument::None: object->SendMessage(methodName); break;
        case PersistentArgument::Dynamic: object->SendMessage(methodName, dynamic); break;
        case PersistentArgument::Bool: object->SendMessage(methodName, boolArgument); break;
        case PersistentArgument::Int: object->SendMessage(methodName, intArgument); break;
        case PersistentArgument::Float: object->SendMessage(methodName, floatArgument); break;
        case PersistentArgument::String: object->SendMessage(methodName, stringArgument); break;
    }
}

const std::string& EventBase::GetPersistentMethodName(int index) const {
    // Static because the result is a reference: with two calls stored, index 2 or -1 returns this
    // empty name.
    static const std::string none;
    if (index < 0 || static_cast<std::size_t>(index) >= persistentCalls.size()) return none;
    return persistentCalls[static_cast<std::size_t>(index)].methodName;
}

// The size is read again on each turn, so a call appended by a handler still runs in this pass.
void EventBase::InvokePersistent(const MessageValue& dynamic) const {
    // A stored call may change the event's list (a scene reloaded from a handler): walk by index.
    for (std::size_t i = 0; i < persistentCalls.size(); ++i) persistentCalls[i].Invoke(dynamic);
}

}  // namespace kiln::ui
