// The input manager, the on-screen stick and the skill-aiming controls as the scripts see them.

#include <memory>

#include "bindings/core/pointer_event.h"
#include "bindings/core/type.h"
#include "bindings/input/registrations.h"
#include "input/input_mgr.h"
#include "input/joystick/vext_joystick.h"
#include "input/skill/skill_joystick.h"
#include "kiln/core/transform.h"
#include "kiln/ui/event_system.h"

namespace hbr::bindings {
namespace {

// ---- VextJoystick ----

/// A drag of the pointer to (x, y), pressed where the thumb is.
void Drag(VextJoystick& joystick, float x, float y) {
    kiln::ui::PointerEventData data;
    data.position = {x, y};
    if (joystick.thumb) {
        const kiln::Vector3 at = joystick.thumb->position();
        data.pressPosition = {at.x, at.y};
    }
    joystick.OnDrag(data);
}

void SetScreenPos(VextJoystick& joystick, float x, float y) {
    joystick.SetScreenPos({x, y});
}

// ---- SkillJoystick ----

void SkillOnDrag(SkillJoystick& stick, const PointerEvent& data) {
    stick.OnDrag(PointerOf(data));
}
void SkillOnPointerUp(SkillJoystick& stick, const PointerEvent& data) {
    stick.OnPointerUp(PointerOf(data));
}
bool GetTouchPos(SkillJoystick&, Out<kiln::Vector2>& position) {
    return SkillJoystick::GetTouchPos(*position);
}
void AttachSceno(SkillJoystick& stick, kiln::Sceno* ground, kiln::Sceno* thumb) {
    stick.AttachSceno(ground, thumb);
}

void HelpOnDrag(UiMsgHelp& help, const PointerEvent& data) {
    help.OnDrag(PointerOf(data));
}

// ---- RotateWeapon ----

void RotateOnBeginDrag(RotateWeapon& area, const PointerEvent& data) {
    area.OnBeginDrag(PointerOf(data));
}
void RotateOnDrag(RotateWeapon& area, const PointerEvent& data) {
    area.OnDrag(PointerOf(data));
}
void RotateOnEndDrag(RotateWeapon& area, const PointerEvent& data) {
    area.OnEndDrag(PointerOf(data));
}

}  // namespace

void lua_joystick::reg(lua_State* L) {
    Type<VextJoystick>(L, "VextJoystick")
        .Property<&VextJoystick::visible, &VextJoystick::SetVisible>("visible")
        .Method<&Drag>("Drag")
        .Method<&SetScreenPos>("SetScreenPos")
        .Method<&VextJoystick::ReSet>("ReSet")
        .Finish();
}

void Lua_hbr_InputMgr::reg(lua_State* L) {
    Type<InputMgr>(L, "hbr.InputMgr")
        .Method<&InputMgr::BindJoystickEvent>("BindJoystickEvent")
        .Method<&InputMgr::ReleaseVextJoystick>("ReleaseVextJoystick")
        .Method<&InputMgr::SetInHold>("SetInHold")
        .StaticProperty<&InputMgr::Instance>("Instance")
        .Finish<kiln::ScriptComponent>();
}

void Lua_RotateWeapon::reg(lua_State* L) {
    Type<RotateWeapon>(L, "RotateWeapon")
        .Method<&RotateOnBeginDrag>("OnBeginDrag")
        .Method<&RotateOnDrag>("OnDrag")
        .Method<&RotateOnEndDrag>("OnEndDrag")
        .Property<&RotateWeapon::left_right>("left_right")
        .Finish<kiln::ScriptComponent>();
}

void BindSkillAiming(lua_State* L) {
    Type<SkillJoystick>(L, "SkillJoystick")
        .Method<&SkillJoystick::Init>("Init")
        .Method<&SkillOnDrag>("OnDrag")
        .Method<&SkillJoystick::Reset>("Reset")
        .Method<&SkillOnPointerUp>("OnPointerUp")
        .Method<&SkillJoystick::Release>("Release")
        .Method<&GetTouchPos>("GetTouchPos")
        .Method<&AttachSceno>("AttachSceno")
        .Finish<kiln::ScriptComponent>();
    Type<SkillDir3>(L, "SkillDir3")
        .Method<&SkillDir3::Init>("Init")
        .Method<&SkillDir3::SetLength>("SetLength")
        .Property<&SkillDir3::top>("top")
        .Property<&SkillDir3::mid>("mid")
        .Property<&SkillDir3::bottom>("bottom")
        .Property<&SkillDir3::length>("length")
        .Finish<kiln::ScriptComponent>();
    Type<UiMsgHelp>(L, "UiMsgHelp")
        .Method<&HelpOnDrag>("OnDrag")
        .Method<&UiMsgHelp::AttachTarget>("AttachTarget")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
