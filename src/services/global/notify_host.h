#pragma once
// What services know of the running scene host: a component on which they start their per-frame
// routines and through which they send notify argument lists to the scripts. The stage manager is one.

#include "kiln/core/component.h"
#include "services/script_value.h"

namespace hbr {

class NotifyHost : public kiln::ScriptComponent {
public:
    /// Hands the list, unchanged, to the scripts' notify entry. The first value is a NotifyType.
    virtual void Notify(const ScriptArgs& args) = 0;
};

}  // namespace hbr
