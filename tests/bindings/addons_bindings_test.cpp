#include <gtest/gtest.h>

#include "addons/register_types.h"
#include "addons/shake/camera_shake.h"
#include "addons/statemachine/machine.h"
#include "bindings/addons/registrations.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/assets.h"
#include "vm_fixture.h"

namespace {

using hbr::addons::Machine;
using hbr::addons::MachineComponent;

class AddonsBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        hbr::addons::RegisterTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindCameraShake(L);
        hbr::bindings::BindAddons(L);
    }
};

TEST_F(AddonsBindingsTest, ScriptsSendEventsReadStatesAndSetVariables) {
    kiln::Ref<Machine> machine = kiln::New<Machine>();
    machine->AddTransition("closed", "open", "opened");
    auto* door = new kiln::Sceno("door");
    auto* runner = door->AddComponent<MachineComponent>();
    runner->machine = machine;
    auto* key = new kiln::Sceno("key");
    Global("runner", runner);
    Global("key", key);

    EXPECT_EQ(Run("return runner:SendEvent('open'), runner.ActiveStateName, runner:SendEvent('open')"),
              "true opened false");
    EXPECT_EQ(Run("local v = runner.variables v:SetFloat('hp', 7.5) v:SetSceno('key', key) "
                  "return v:GetFloat('hp'), v:GetSceno('key') == key, v:GetFloat('none')"),
              "7.5 true 0.0");
    EXPECT_EQ(runner->Variables().GetFloat("hp"), 7.5f);
    // A kind mismatch is reported and the call returns nothing; the script goes on.
    EXPECT_EQ(Run("return runner.variables:GetSceno('hp')"), "nil");
    EXPECT_EQ(Run("local f = StateMachine.FloatVariable() f.variableName = 'x' f.value = 2 "
                  "return f.variableName, f.value"),
              "x 2.0");
}

TEST_F(AddonsBindingsTest, ShakeTakesTwelveValuesAndMissingOnesReadAsNothing) {
    auto* package = (new kiln::Sceno("shake"))->AddComponent<hbr::addons::CameraShake>();
    EXPECT_EQ(Run("hbr.CameraShake.Shake(3, 1, 0, 0, 0, 0, 2, 1, 4, 0.3, 1, true)"), "nil");
    EXPECT_TRUE(package->IsShaking());
    hbr::addons::CameraShake::CancelShake();
    // Speed missing: a shake that would never advance is not started, and nothing fails.
    EXPECT_EQ(Run("hbr.CameraShake.Shake(3, 1)"), "nil");
    EXPECT_FALSE(package->IsShaking());
}

}  // namespace
