/*
 * Calls each add-on package's registration function in turn, so a package left out of this list
 * never has its types registered from here.
 */
#include "addons/register_types.h"

#include "addons/bokeh/bokeh_effect.h"
#include "addons/shake/camera_shake.h"
#include "addons/skelta/skelta_animation.h"
#include "addons/statemachine/machine.h"
#include "addons/touch/touch_control.h"
#include "addons/tween/tween.h"

namespace hbr::addons {

void RegisterTypes() {
    RegisterTweenTypes();
    RegisterShakeTypes();
    RegisterStateMachineTypes();
    RegisterTouchTypes();
    skelta::RegisterSkeltaTypes();
    RegisterBokehTypes();
}

}  // namespace hbr::addons
