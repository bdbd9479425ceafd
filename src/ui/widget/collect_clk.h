#pragma once
// Which of several stock buttons was clicked last: each button's object carries a CollectClk naming a
// root, and the AggregateClk on that root keeps the instance id of the last clicked one.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln::ui {
class Button;
}

namespace hbr::ui {

class AggregateClk : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AggregateClk>& type);

    /// Its own object's instance id once started; then the last clicked CollectClk's. The scripts
    /// read and may set it.
    std::int32_t inst_id = 0;

protected:
    void Start() override;
};

class CollectClk : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<CollectClk>& type);

    /// Whose AggregateClk records the clicks; set in the template or by the scripts.
    kiln::Ref<kiln::Sceno> root;
    /// The stock button on this object, found at start.
    kiln::Ref<kiln::ui::Button> btn;
    std::int32_t inst_id = 0;

protected:
    /// Takes the listeners that were added at run time off the button's click event (the template's
    /// stay) and listens to it.
    void Start() override;

private:
    void OnClick();
};

}  // namespace hbr::ui
