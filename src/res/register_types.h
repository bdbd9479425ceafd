#pragma once

namespace hbr {

/// Registers the resource subsystem's types: the job runner, the template texture collector and the
/// asset objects that bundles carry.
void RegisterResTypes();

}  // namespace hbr
