#pragma once
// Lets a keyboard key press a UI button: released, the key clicks the button on the same object; pressed
// and released, it also presses and releases that object's pointer forwarders.

#include <optional>
#include <string>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/input/input.h"

namespace kiln::ui {
class Button;
}

namespace hbr {

class PointerDownHandle;
class PointerUpHandle;

class KeyButton : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<KeyButton>& type);

    std::string key;  ///< As key names are written in scenes ("space", "f1").
    kiln::Ref<kiln::ui::Button> bt;
    kiln::Ref<PointerDownHandle> down;
    kiln::Ref<PointerUpHandle> up;

private:
    void Start() override;
    void Update() override;

    std::optional<kiln::KeyCode> code;  ///< The key of `key`, found at the start.
};

}  // namespace hbr
