// The pointer and drag behaviours that the scripts drive.

#include <memory>

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "ui/pointer/long_tap.h"

namespace hbr::bindings {
namespace {

using PointerEvent = std::shared_ptr<kiln::ui::PointerEventData>;

/// A pointer callback that the scripts call with a pointer event.
template <void (LongTap::*Handler)(kiln::ui::PointerEventData&)>
void Handle(LongTap& button, const PointerEvent& data) {
    if (!data) throw kiln::NullReference("a pointer event is needed");
    (button.*Handler)(*data);
}

}  // namespace

void Lua_LongTap::reg(lua_State* L) {
    Type<LongTap>(L, "LongTap")
        .Method<&LongTap::AddLongTapStartListener>("AddLongTapStartListener")
        .Method<&LongTap::AddLongTapListener>("AddLongTapListener")
        .Method<&LongTap::AddLongTapEndListener>("AddLongTapEndListener")
        .Method<&Handle<&LongTap::OnPointerDown>>("OnPointerDown")
        .Method<&Handle<&LongTap::OnPointerUp>>("OnPointerUp")
        .Method<&Handle<&LongTap::OnPointerEnter>>("OnPointerEnter")
        .Method<&Handle<&LongTap::OnPointerExit>>("OnPointerExit")
        .Method<&LongTap::FixedUpdate>("FixedUpdate")
        .Property<&LongTap::is_long_tap>("is_long_tap")
        .Property<&LongTap::is_exit>("is_exit")
        .Property<&LongTap::position>("position")
        .Property<&LongTap::BtnDwn>("BtnDwn")
        .Property<&LongTap::BtnUp>("BtnUp")
        .Finish<kiln::Behaviour>(Constructor::Default);
}

}  // namespace hbr::bindings
