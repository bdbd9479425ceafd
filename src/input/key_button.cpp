/*
 * Resolves a key name once at the start, then polls that key every frame and raises the events of
 * whichever targets were found on the same object.
 */
#include "input/key_button.h"

#include <stdexcept>

#include "kiln/ui/controls/button.h"
#include "ui/pointer/pointer_handles.h"

namespace hbr {

void KeyButton::Describe(kiln::TypeBuilder<KeyButton>& type) {
    type.Field<&KeyButton::key>("key");
}

void KeyButton::Start() {
    bt = GetComponent<kiln::ui::Button>();
    down = GetComponent<PointerDownHandle>();
    up = GetComponent<PointerUpHandle>();
    code = kiln::KeyFromName(key);
    if (!code) throw std::invalid_argument("KeyButton: there is no key \"" + key + "\"");
}

void KeyButton::Update() {
    if (!code) return;
    const bool released = kiln::Input::GetKeyUp(*code);
    // On the release frame the click goes out before the pointer-up.
    if (released && bt) bt->onClick.Invoke();
    if (down && kiln::Input::GetKeyDown(*code)) down->onPointerDown.Invoke();
    if (up && released) up->onPointerUp.Invoke();
}

}  // namespace hbr
