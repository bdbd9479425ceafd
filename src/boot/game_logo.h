#pragma once
// GameLogo: the logo scene's component. The logo animation's end event arms it; from then on every
// press on the logo loads the start scene "CheckRes".

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/ui/event_system.h"

namespace hbr {

class GameLogo final : public kiln::ScriptComponent, public kiln::ui::IPointerDownHandler {
public:
    static void Describe(kiln::TypeBuilder<GameLogo>& type);

    /// The animation's end event.
    void ani_finish() { m_ani_finish = true; }
    void OnPointerDown(kiln::ui::PointerEventData& data) override;

    bool m_ani_finish = false;
};

}  // namespace hbr
