#pragma once

namespace hbr {

/// The developers' aids, test drivers and debug overlay.
void RegisterDevtoolTypes();

}  // namespace hbr
