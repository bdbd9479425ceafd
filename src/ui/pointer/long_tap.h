#pragma once
// A press-and-hold button: listeners hear the press, a repeat about every half second of holding (counted
// in fixed steps, and going on when the finger strays off the element), and the release. While pressed
// the element shrinks to `BtnDwn`; on release it takes `BtnUp` (not its first scale). A scale of 0 or
// less leaves the scale alone.

#include <deque>
#include <functional>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/event_system.h"

namespace hbr {

class LongTap : public kiln::Behaviour,
                public kiln::ui::IPointerDownHandler,
                public kiln::ui::IPointerUpHandler,
                public kiln::ui::IPointerEnterHandler,
                public kiln::ui::IPointerExitHandler {
public:
    using Callback = std::function<void()>;

    static void Describe(kiln::TypeBuilder<LongTap>& type);

    /// Seconds of holding between repeats.
    static constexpr float TIME_BAR = 0.5f;

    /// Listeners run in the order added and are never removed. One that throws stops the rest of that
    /// call, and its error goes to the caller.
    void AddLongTapStartListener(Callback callback);
    void AddLongTapListener(Callback callback);
    void AddLongTapEndListener(Callback callback);

    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;
    void OnPointerEnter(kiln::ui::PointerEventData& data) override;
    void OnPointerExit(kiln::ui::PointerEventData& data) override;
    void FixedUpdate() override;

    bool is_long_tap = false;   ///< The pointer is down on the element.
    bool is_exit = false;       ///< The pointer has left the element.
    kiln::Vector2 position{0};  ///< Screen position of the last press.
    float BtnDwn = 0.64f;
    float BtnUp = 0.7f;
    float time = 0;  ///< Since the last repeat or the press.

private:
    /// A deque keeps the running listener in place while it adds others.
    static void Run(const std::deque<Callback>& listeners);
    void SetScale(float scale);

    std::deque<Callback> LongTapStartCbs;
    std::deque<Callback> LongTapCbs;
    std::deque<Callback> LongTapEndCbs;
};

}  // namespace hbr
