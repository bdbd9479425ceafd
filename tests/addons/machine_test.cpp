/*
 * Runs a small state machine through its component and checks the order of exits and enters, its
 * variables and the debug overlay. The fixture builds the machine and hooks the component so that
 * entering a state logs "+name" and leaving it "-name"; the tests compare that log as one string.
 * A machine starts with its first frame or with the first event sent to it, whichever comes first.
 */
#include "addons/statemachine/machine.h"

#include "addons_fixture.h"
#include "kiln/core/sceno.h"

namespace {

using hbr::addons::Machine;
using hbr::addons::MachineComponent;
using hbr::addons::MachineDebugOverlay;
using hbr::addons::VariableSet;

class MachineTest : public test::AddonsTest {
protected:
    /// idle --go--> walk --stop--> idle; walk --jump--> air --land--> walk
    MachineComponent* Runner() {
        kiln::Ref<Machine> machine = kiln::New<Machine>();
        machine->AddTransition("idle", "go", "walk");
        machine->AddTransition("walk", "stop", "idle");
        machine->AddTransition("walk", "jump", "air");
        machine->AddTransition("air", "land", "walk");
        auto* object = new kiln::Sceno("hero");
        // Made by its type name, which needs the add-on types that the fixture's setup registers.
        auto* runner = static_cast<MachineComponent*>(object->AddComponent("MachineComponent"));
        runner->machine = machine;
        runner->onEnter = [this](const std::string& state) { log += "+" + state; };
        runner->onExit = [this](const std::string& state) { log += "-" + state; };
        return runner;
    }
    std::string log;
};

TEST_F(MachineTest, EventsMoveBetweenStatesExitingAndEnteringOnce) {
    MachineComponent* runner = Runner();
    EXPECT_EQ(runner->ActiveStateName(), "");
    Frames(1);  // starts in the first state
    EXPECT_EQ(runner->ActiveStateName(), "idle");
    EXPECT_TRUE(runner->SendEvent("go"));
    EXPECT_EQ(runner->ActiveStateName(), "walk");
    EXPECT_FALSE(runner->SendEvent("go"));  // walk has no "go"
    EXPECT_FALSE(runner->SendEvent("land"));
    // The two refused events left no trace: no state was exited or entered for them.
    EXPECT_EQ(log, "+idle-idle+walk");
}

TEST_F(MachineTest, AnEventSentWhileEnteringWaitsForTheEnterToFinish) {
    MachineComponent* runner = Runner();
    // Replaces the logging hook with one that also sends an event; the exit hook stays as it was.
    runner->onEnter = [&](const std::string& state) {
        log += "+" + state;
        if (state == "air") runner->SendEvent("land");  // lands at once, but after entering
    };
    runner->SendEvent("go");  // starts the machine first
    runner->SendEvent("jump");
    // The jump led to "air", and the waiting "land" was handled before the outer call returned. In
    // the log "+air" is complete before "-air" begins.
    EXPECT_EQ(runner->ActiveStateName(), "walk");
    EXPECT_EQ(log, "+idle-idle+walk-walk+air-air+walk");
}

TEST_F(MachineTest, VariablesAreSetAndReadByNameAndKind) {
    MachineComponent* runner = Runner();
    VariableSet& variables = runner->Variables();
    auto* target = new kiln::Sceno("target");
    variables.SetFloat("speed", 2.5f);
    variables.SetFloat("speed", 3.5f);
    variables.SetSceno("target", target);
    variables.SetObject("self", runner);
    // Setting "speed" twice changes the one variable, so three names make three entries.
    EXPECT_EQ(variables.variables.size(), 3u);
    EXPECT_EQ(variables.GetFloat("speed"), 3.5f);
    EXPECT_EQ(variables.GetSceno("target"), target);
    EXPECT_EQ(variables.GetObject("self"), runner);
    EXPECT_EQ(variables.GetFloat("missing"), 0);
    // A name keeps the kind it was first set with: using it as another kind throws, whereas a
    // missing name reads as 0.
    EXPECT_THROW(variables.SetFloat("target", 1), std::invalid_argument);
    EXPECT_THROW(variables.GetSceno("speed"), std::invalid_argument);
    kiln::DestroyImmediate(target);
    // The variable does not keep a destroyed object reachable; it reads as null.
    EXPECT_EQ(variables.GetSceno("target"), nullptr);
}

TEST_F(MachineTest, TheOverlayListsLiveMachinesWithTheirStates) {
    MachineComponent* runner = Runner();
    auto* overlay = (new kiln::Sceno("debug"))->AddComponent<MachineDebugOverlay>();
    overlay->targets.push_back(runner);
    // Starts the machine without running a frame, so the overlay has a state to show.
    runner->SendEvent("go");
    EXPECT_EQ(overlay->Lines(), std::vector<std::string>{"hero: walk"});
    kiln::DestroyImmediate(runner->Owner());
    // The target is still in the overlay's list, but destroying its owner drops its line.
    EXPECT_TRUE(overlay->Lines().empty());
}

}  // namespace
