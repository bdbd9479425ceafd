#pragma once
// The control states as state names: the facade maps the selectable controls' four states to "normal",
// "over", "down" and "disable" and sets them on every state holder below a control; a holder that lacks
// the state takes the first substitute it has.

#include <string_view>

#include "kiln/core/sceno.h"
#include "kiln/ui/controls/selectable.h"

namespace hbr::ui {

class StateChangeable;

namespace StateChangeableFacade {

inline constexpr std::string_view STATE_NORMAL = "normal";
inline constexpr std::string_view STATE_OVER = "over";
inline constexpr std::string_view STATE_DOWN = "down";
inline constexpr std::string_view STATE_DISABLE = "disable";

/// Shows the selection state on the holders below the selectable; other values do nothing.
void DoStateTransition(kiln::ui::Selectable& selectable, kiln::ui::Selectable::SelectionState state);
/// Shows "normal" on the holders below the selectable.
void InstantClearState(kiln::ui::Selectable& selectable);
/// Asks every active holder in obj and below, depth first, for `state`; each that lacks it takes its
/// substitute. A substitute chosen for one holder does not change what the next is asked for.
void ChangeState(kiln::Sceno& obj, std::string_view state);
/// The first of the state's substitutes that the holder has; the state itself when it has none of
/// them or the state has no substitutes.
std::string_view GetSubstituteState(StateChangeable& holder, std::string_view state);

}  // namespace StateChangeableFacade
}  // namespace hbr::ui
