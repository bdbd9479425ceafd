#pragma once
// Forwarders of a press or a release on their UI element to the calls set up in the scene (or added by
// code): the key buttons press them too.

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/ui_event.h"

namespace hbr {

using PointerDownEvent = kiln::ui::Event<>;
using PointerUpEvent = kiln::ui::Event<>;

class PointerDownHandle : public kiln::ScriptComponent, public kiln::ui::IPointerDownHandler {
public:
    static void Describe(kiln::TypeBuilder<PointerDownHandle>& type);

    PointerDownEvent onPointerDown;

    void OnPointerDown(kiln::ui::PointerEventData& data) override;
};

class PointerUpHandle : public kiln::ScriptComponent, public kiln::ui::IPointerUpHandler {
public:
    static void Describe(kiln::TypeBuilder<PointerUpHandle>& type);

    PointerUpEvent onPointerUp;

    void OnPointerUp(kiln::ui::PointerEventData& data) override;
};

}  // namespace hbr
