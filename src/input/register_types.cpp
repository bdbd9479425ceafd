/*
 * Enters the input components into the engine's type registry, each paired with the base type it
 * is registered under. One call to RegisterInputTypes covers the whole group.
 */
#include "input/register_types.h"

#include "input/input_mgr.h"
#include "input/joystick/joystick_parts.h"
#include "input/joystick/vext_joystick.h"
#include "input/key_button.h"
#include "input/skill/skill_joystick.h"
#include "kiln/core/type.h"

namespace hbr {

void RegisterInputTypes() {
    kiln::Types::Register<InputMgr, kiln::ScriptComponent>();
    kiln::Types::Register<JoystickEventReveiver, kiln::ScriptComponent>();
    kiln::Types::Register<AnalogJoystick, kiln::ScriptComponent>();
    kiln::Types::Register<KeyButton, kiln::ScriptComponent>();
    // The one entry here whose base is not ScriptComponent. TouchControl itself is not registered
    // by this function, so a change of this class's base has to be matched in this line.
    kiln::Types::Register<VextJoystick, addons::TouchControl>();
    kiln::Types::Register<VextJoystickInput, kiln::ScriptComponent>();
    kiln::Types::Register<JoystickBtn, kiln::ScriptComponent>();
    kiln::Types::Register<JoystickDirection, kiln::ScriptComponent>();
    kiln::Types::Register<JoystickState, kiln::ScriptComponent>();
    kiln::Types::Register<SkillJoystick, kiln::ScriptComponent>();
    kiln::Types::Register<UiMsgHelp, kiln::ScriptComponent>();
    kiln::Types::Register<SkillDir3, kiln::ScriptComponent>();
    kiln::Types::Register<RotateWeapon, kiln::ScriptComponent>();
}

}  // namespace hbr
