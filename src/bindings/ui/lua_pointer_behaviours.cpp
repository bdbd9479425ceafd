// The pointer and drag behaviours that the scripts drive.

#include <memory>

#include "bindings/core/pointer_event.h"
#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/scroll_behaviours.h"

namespace hbr::bindings {
namespace {}  // namespace

// Each pointer handler goes in through HandlePointer, with the member function as a template
// argument, while the other methods and the fields are bound by their own addresses.
void Lua_DragEventR5_DragEvent::reg(lua_State* L) {
    using DragEventR5::DragEvent;
    // The quoted strings are what scripts look up, so renaming a C++ member must leave its string
    // alone. Finish is called without Constructor::Default, unlike LongTap's.
    Type<DragEvent>(L, "DragEventR5.DragEvent")
        .Method<&DragEvent::RefreshSrcObjs>("RefreshSrcObjs")
        .Method<&DragEvent::AddDestObj>("AddDestObj")
        .Method<&HandlePointer<DragEvent, &DragEvent::OnBeginDrag>>("OnBeginDrag")
        .Method<&HandlePointer<DragEvent, &DragEvent::OnDrag>>("OnDrag")
        .Method<&HandlePointer<DragEvent, &DragEvent::OnEndDrag>>("OnEndDrag")
        .Property<&DragEvent::src_obj>("src_obj")
        .Property<&DragEvent::cur_pos>("cur_pos")
        .Property<&DragEvent::scroll_rect_obj>("scroll_rect_obj")
        .Property<&DragEvent::status>("status")
        .Property<&DragEvent::selected_obj_inst>("selected_obj_inst")
        .Finish<kiln::ScriptComponent>();
}

void Lua_LongTap::reg(lua_State* L) {
    // FixedUpdate is bound like an ordinary method, beside the pointer handlers and the three
    // listener calls, so a script can call it too. The base named here is kiln::Behaviour, where
    // the other two types name kiln::ScriptComponent.
    Type<LongTap>(L, "LongTap")
        .Method<&LongTap::AddLongTapStartListener>("AddLongTapStartListener")
        .Method<&LongTap::AddLongTapListener>("AddLongTapListener")
        .Method<&LongTap::AddLongTapEndListener>("AddLongTapEndListener")
        .Method<&HandlePointer<LongTap, &LongTap::OnPointerDown>>("OnPointerDown")
        .Method<&HandlePointer<LongTap, &LongTap::OnPointerUp>>("OnPointerUp")
        .Method<&HandlePointer<LongTap, &LongTap::OnPointerEnter>>("OnPointerEnter")
        .Method<&HandlePointer<LongTap, &LongTap::OnPointerExit>>("OnPointerExit")
        .Method<&LongTap::FixedUpdate>("FixedUpdate")
        .Property<&LongTap::is_long_tap>("is_long_tap")
        .Property<&LongTap::is_exit>("is_exit")
        .Property<&LongTap::position>("position")
        .Property<&LongTap::BtnDwn>("BtnDwn")
        .Property<&LongTap::BtnUp>("BtnUp")
        .Finish<kiln::Behaviour>(Constructor::Default);
}

void Lua_AllowScroll::reg(lua_State* L) {
    // The allow flag is bound as a bare field, so a write from a script runs no setter.
    Type<AllowScroll>(L, "AllowScroll")
        .Property<&AllowScroll::allow>("allow")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
