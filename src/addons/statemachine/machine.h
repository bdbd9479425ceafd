#pragma once
// State machines: named states joined by transitions on named events. A Machine is the description
// (shared by every component that runs it); a MachineComponent runs one, holding its active state and
// its variables. Events sent while a state is being entered or left wait their turn, so every exit and
// enter runs once and in order.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addons/statemachine/variables.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr::addons {

struct MachineTransition {
    static void Describe(kiln::TypeBuilder<MachineTransition>& type);
    std::string eventName;
    std::string target;  ///< A state's name.
};

struct MachineState {
    static void Describe(kiln::TypeBuilder<MachineState>& type);
    std::string name;
    std::vector<MachineTransition> transitions;
};

class Machine : public kiln::Object {
public:
    static void Describe(kiln::TypeBuilder<Machine>& type);

    const MachineState* FindState(std::string_view name) const;
    /// Adds a state (or returns the one of that name).
    MachineState& AddState(std::string name);
    /// Adds a transition; the states need not exist yet.
    void AddTransition(std::string_view from, std::string eventName, std::string to);

    std::string startState;  ///< Empty: the first state.
    std::vector<MachineState> states;
};

class MachineComponent : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<MachineComponent>& type);

    /// Sends an event: the active state's transition on it, if any, is taken (exit, then enter).
    /// Returns whether one was taken; an event sent from inside a callback is queued and reports true.
    bool SendEvent(std::string_view eventName);
    /// The active state's name; empty before the machine starts or without a machine.
    const std::string& ActiveStateName() const { return active; }
    /// Enters the start state now, if the machine has not started (Start does this too).
    void StartMachine();
    /// The variables; made on first use when none was set in the scene.
    VariableSet& Variables();

    kiln::Ref<Machine> machine;
    kiln::Ref<VariableSet> variables;
    /// Called with the state's name as it is entered and left.
    std::function<void(const std::string&state)> onEnter, onExit;

private:
    void Start() override;
    void Take(const std::string& target);
    void Drain();

    std::string active;
    bool started = false;
    bool inCallback = false;
    std::deque<std::string> pending;  ///< Events sent during a callback.
};

/// Shows the active states of machines on screen; this holds what it shows, the drawing comes with the
/// debug UI.
class MachineDebugOverlay : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<MachineDebugOverlay>& type);
    /// One line per machine component of `targets` that is alive: "<object>: <state>".
    std::vector<std::string> Lines() const;

    std::vector<kiln::Ref<MachineComponent>> targets;
    bool visible = true;
};

void RegisterStateMachineTypes();

}  // namespace hbr::addons
