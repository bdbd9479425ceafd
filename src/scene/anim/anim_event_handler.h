#pragma once
// The target of the clip events that artists place in clips: each event's text goes to the scripts'
// animation-frame queue (EventCenter), which marks the AnimFrame bit.

#include <string_view>

#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr {

class AnimEventHandler : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AnimEventHandler>& type);

    void OnAnimEvent(std::string_view text);
};

}  // namespace hbr
