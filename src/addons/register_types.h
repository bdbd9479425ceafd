#pragma once

namespace hbr::addons {

/// Registers the add-on packages' types (tweens, camera shake, state machines, touch
/// controls, the bokeh effect, Skelta); after the core's and
/// the render module's.
void RegisterTypes();

}  // namespace hbr::addons
