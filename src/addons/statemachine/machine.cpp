/*
 * Runs a machine component over a description made of named states and transitions. An event is
 * matched against the active state's transitions, and taking one calls the exit callback, changes
 * the active name, calls the enter callback and then works off events those callbacks sent.
 * Starting goes through the same step, so the start state gets its enter callback too. A flag
 * raised while callbacks run makes nested sends join a queue.
 */
#include "addons/statemachine/machine.h"

#include <algorithm>

namespace hbr::addons {

void MachineTransition::Describe(kiln::TypeBuilder<MachineTransition>& type) {
    type.Field<&MachineTransition::eventName>("eventName").Field<&MachineTransition::target>("target");
}
void MachineState::Describe(kiln::TypeBuilder<MachineState>& type) {
    type.Field<&MachineState::name>("name").Field<&MachineState::transitions>("transitions");
}
void Machine::Describe(kiln::TypeBuilder<Machine>& type) {
    type.Field<&Machine::startState>("startState").Field<&Machine::states>("states");
}
void MachineComponent::Describe(kiln::TypeBuilder<MachineComponent>& type) {
    type.Field<&MachineComponent::machine>("machine").Field<&MachineComponent::variables>("variables");
}
void MachineDebugOverlay::Describe(kiln::TypeBuilder<MachineDebugOverlay>& type) {
    type.Field<&MachineDebugOverlay::targets>("targets").Field<&MachineDebugOverlay::visible>("visible");
}

const MachineState* Machine::FindState(std::string_view name) const {
    for (const MachineState& state : states)
        if (state.name == name) return &state;
    return nullptr;
}

// The returned reference points into `states`, so use it before adding another state, which may
// move the vector's storage.
MachineState& Machine::AddState(std::string name) {
    for (MachineState& state : states)
        if (state.name == name) return state;
    states.push_back({std::move(name), {}});
    return states.back();
}

// Makes `from` when it is missing, but keeps `to` only as a name, looked up when an event arrives
// while it is active.
void Machine::AddTransition(std::string_view from, std::string eventName, std::string to) {
    AddState(std::string(from)).transitions.push_back({std::move(eventName), std::move(to)});
}

VariableSet& MachineComponent::Variables() {
    if (!variables) variables = kiln::New<VariableSet>();
    return *variables;
}

void MachineComponent::Start() {
    StartMachine();
}

void MachineComponent::StartMachine() {
    // Without a machine or states `started` stays false, so a later call can still start it.
    if (started || !machine || machine->states.empty()) return;
    // Set before the state is entered: an enter callback that calls StartMachine would otherwise
    // enter the start state again.
    started = true;
    const std::string& first =
        machine->startState.empty() ? machine->states.front().name : machine->startState;
    Take(first);
}

bool MachineComponent::SendEvent(std::string_view eventName) {
    if (inCallback) {
        pending.emplace_back(eventName);
        return true;
    }
    // An event sent before Start has run is matched from the start state, after its enter
    // callback.
    StartMachine();
    if (!machine) return false;
    const MachineState* state = machine->FindState(active);
    if (!state) return false;
    // When two transitions share an event name, the one added first wins.
    const auto taken = std::find_if(state->transitions.begin(), state->transitions.end(),
                                    [&](const MachineTransition& t) { return t.eventName == eventName; });
    if (taken == state->transitions.end()) return false;
    // Copied: a callback may change the machine's states.
    const std::string target = taken->target;
    Take(target);
    return true;
}

void MachineComponent::Take(const std::string& target) {
    inCallback = true;
    try {
        // `active` is still empty on the first entry, so there is no state to leave.
        if (!active.empty() && onExit) onExit(active);
        active = target;
        if (onEnter) onEnter(active);
    } catch (...) {
        // With the flag left up, later events would be queued and never handled. If the exit
        // callback threw, the old state is still active; if the enter callback threw, the new one
        // already is.
        inCallback = false;
        pending.clear();
        throw;
    }
    inCallback = false;
    Drain();
}

// SendEvent may call Take and so Drain again; the inner call then empties the queue and this loop
// ends. Order holds: with "a" and "b" waiting, a "c" sent while "a" is taken goes behind "b".
void MachineComponent::Drain() {
    while (!pending.empty()) {
        // Moved out and popped first, since SendEvent only views the text and a nested Drain must
        // not meet the same event again.
        const std::string next = std::move(pending.front());
        pending.pop_front();
        SendEvent(next);
    }
}

std::vector<std::string> MachineDebugOverlay::Lines() const {
    std::vector<std::string> lines;
    for (const kiln::Ref<MachineComponent>& target : targets)
        if (target && target->Owner()) lines.push_back(target->Name() + ": " + target->ActiveStateName());
    return lines;
}

void RegisterStateMachineTypes() {
    kiln::Types::Register<Variable, kiln::Object>("Variable");
    kiln::Types::Register<FloatVariable, Variable>("FloatVariable");
    kiln::Types::Register<ObjectVariable, Variable>("ObjectVariable");
    kiln::Types::Register<ScenoVariable, Variable>("ScenoVariable");
    kiln::Types::Register<VariableSet, kiln::Object>("VariableSet");
    kiln::Types::Register<Machine, kiln::Object>("Machine");
    kiln::Types::Register<MachineComponent, kiln::Behaviour>("MachineComponent");
    kiln::Types::Register<MachineDebugOverlay, kiln::Behaviour>("MachineDebugOverlay");
}

}  // namespace hbr::addons
