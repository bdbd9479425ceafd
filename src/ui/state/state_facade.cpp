/*
 * Turns a control's selection state into a state name and shows it on the active holders from the
 * control's object down, with a fallback chosen per holder. DoStateTransition and
 * InstantClearState both end in ChangeState. When a holder has neither the name nor a substitute,
 * the unknown name still reaches SetState, which ignores it, so the holder keeps its look.
 */
#include "ui/state/state_facade.h"

#include <array>
#include <vector>

#include "kiln/core/process_state.h"
#include "kiln/core/transform.h"
#include "ui/state/state_changeable.h"
#include "ui/widget/component_utility.h"
#include "ui/widget/object_pool.h"

namespace hbr::ui::StateChangeableFacade {
namespace {

struct Substitutes {
    std::string_view state;
    std::array<std::string_view, 2> substitutes;  ///< In order of preference; empty ones end the list.
};

// A holder with "normal" and "down" that is asked for "over" shows "normal". No row falls back to
// "disable". Keep one row per state, since the lookup stops at the first match.
constexpr Substitutes _stateSubstituteDict[] = {
    {STATE_NORMAL, {STATE_OVER, STATE_DOWN}},
    {STATE_OVER, {STATE_NORMAL, STATE_DOWN}},
    {STATE_DOWN, {STATE_OVER, STATE_NORMAL}},
    {STATE_DISABLE, {STATE_NORMAL, {}}},
};

/// The pool of holder lists that each change of state takes one from.
using HolderPool = ListPool<StateChangeable*>;

}  // namespace

void DoStateTransition(kiln::ui::Selectable& selectable, kiln::ui::Selectable::SelectionState state) {
    using State = kiln::ui::Selectable::SelectionState;
    std::string_view name;
    switch (state) {
        case State::Normal: name = STATE_NORMAL; break;
        case State::Highlighted: name = STATE_OVER; break;
        case State::Pressed: name = STATE_DOWN; break;
        case State::Disabled: name = STATE_DISABLE; break;
        default: return;
    }
    if (kiln::Sceno* object = selectable.Owner()) ChangeState(*object, name);
}

void InstantClearState(kiln::ui::Selectable& selectable) {
    if (kiln::Sceno* object = selectable.Owner()) ChangeState(*object, STATE_NORMAL);
}

void ChangeState(kiln::Sceno& obj, std::string_view state) {
    auto holders = kiln::ProcessState<HolderPool>::Get().Take();
    // Collected before any holder changes, because SetState switches children on and off and would
    // alter which holders count as active during the walk.
    KComponentUtility::EachActive<StateChangeable>(
        obj, [&](StateChangeable& holder) { holders->push_back(&holder); });
    for (StateChangeable* holder : *holders)
        holder->SetState(holder->HasState(state) ? state : GetSubstituteState(*holder, state));
}

std::string_view GetSubstituteState(StateChangeable& holder, std::string_view state) {
    for (const Substitutes& entry : _stateSubstituteDict) {
        if (entry.state != state) continue;
        for (std::string_view substitute : entry.substitutes)
            if (!substitute.empty() && holder.HasState(substitute)) return substitute;
        break;
    }
    // The result views either a constant from the table or the caller's own text, so it must not
    // outlive `state`.
    return state;
}

}  // namespace hbr::ui::StateChangeableFacade
