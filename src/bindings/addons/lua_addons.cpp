// hbr.CameraShake and the state-machine package's types.

#include <string>
#include <string_view>

#include "addons/shake/camera_shake.h"
#include "addons/statemachine/machine.h"
#include "bindings/addons/registrations.h"
#include "bindings/core/type.h"

namespace hbr::bindings {
namespace {

using addons::FloatVariable;
using addons::Machine;
using addons::MachineComponent;
using addons::MachineDebugOverlay;
using addons::ObjectVariable;
using addons::ScenoVariable;
using addons::Variable;
using addons::VariableSet;

// Twelve values in this order; missing numbers read as 0 and a missing flag as false.
void Shake(int numberOfShakes, float ax, float ay, float az, float rx, float ry, float rz, float distance,
           float speed, float decay, float guiShakeModifier, bool multiplyByTimeScale) {
    addons::CameraShake::Shake(numberOfShakes, {ax, ay, az}, {rx, ry, rz}, distance, speed, decay,
                               guiShakeModifier, multiplyByTimeScale);
}

std::string ActiveState(MachineComponent& runner) {
    return runner.ActiveStateName();
}
Machine* MachineOf(MachineComponent& runner) {
    return runner.machine.Raw();
}
void SetMachine(MachineComponent& runner, Machine* machine) {
    runner.machine = machine;
}
VariableSet* VariablesOf(MachineComponent& runner) {
    return &runner.Variables();
}
void SetVariables(MachineComponent& runner, VariableSet* variables) {
    runner.variables = variables;
}
float GetFloat(VariableSet& set, std::string_view name) {
    return set.GetFloat(name);
}
kiln::Object* GetObject(VariableSet& set, std::string_view name) {
    return set.GetObject(name);
}
kiln::Sceno* GetSceno(VariableSet& set, std::string_view name) {
    return set.GetSceno(name);
}
kiln::Object* ObjectValue(ObjectVariable& variable) {
    return variable.value.Raw();
}
void SetObjectValue(ObjectVariable& variable, kiln::Object* value) {
    variable.value = value;
}
kiln::Sceno* ScenoValue(ScenoVariable& variable) {
    return variable.value.Raw();
}
void SetScenoValue(ScenoVariable& variable, kiln::Sceno* value) {
    variable.value = value;
}

}  // namespace

void Lua_hbr_CameraShake::reg(lua_State* L) {
    Type<addons::CameraShake>(L, "hbr.CameraShake").Static<&Shake>("Shake").Finish();
}

void BindAddons(lua_State* L) {
    Type<MachineComponent>(L, "StateMachine.MachineComponent")
        .Method<&MachineComponent::SendEvent>("SendEvent")
        .ReadOnly<&ActiveState>("ActiveStateName")
        .Property<&MachineOf, &SetMachine>("machine")
        .Property<&VariablesOf, &SetVariables>("variables")
        .Finish<kiln::Behaviour>();
    Type<Machine>(L, "StateMachine.Machine")
        .Property<&Machine::startState>("startState")
        .Finish<kiln::Object>();
    Type<VariableSet>(L, "StateMachine.VariableSet")
        .Method<&VariableSet::SetFloat>("SetFloat")
        .Method<&VariableSet::SetObject>("SetObject")
        .Method<&VariableSet::SetSceno>("SetSceno")
        .Method<&GetFloat>("GetFloat")
        .Method<&GetObject>("GetObject")
        .Method<&GetSceno>("GetSceno")
        .Finish<kiln::Object>(Constructor::Default);
    Type<ScenoVariable>(L, "StateMachine.ScenoVariable")
        .Property<&Variable::variableName>("variableName")
        .Property<&ScenoValue, &SetScenoValue>("value")
        .Finish<kiln::Object>(Constructor::Default);
    Type<ObjectVariable>(L, "StateMachine.ObjectVariable")
        .Property<&Variable::variableName>("variableName")
        .Property<&ObjectValue, &SetObjectValue>("value")
        .Finish<kiln::Object>(Constructor::Default);
    Type<FloatVariable>(L, "StateMachine.FloatVariable")
        .Property<&Variable::variableName>("variableName")
        .Property<&FloatVariable::value>("value")
        .Finish<kiln::Object>(Constructor::Default);
    Type<MachineDebugOverlay>(L, "StateMachine.MachineDebugOverlay")
        .Property<&MachineDebugOverlay::visible>("visible")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
