#include "boot/game_logo.h"

#include "kiln/core/scene.h"
#include "services/log.h"

namespace hbr {

void GameLogo::Describe(kiln::TypeBuilder<GameLogo>& type) {
    type.Message<&GameLogo::ani_finish>("ani_finish");
}

void GameLogo::OnPointerDown(kiln::ui::PointerEventData&) {
    if (!m_ani_finish) return;
    Log::KilnLine("start game");
    kiln::Scenes::LoadScene("CheckRes");
}

}  // namespace hbr
