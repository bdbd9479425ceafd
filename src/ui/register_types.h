#pragma once

namespace hbr {

/// The system's own UI components: the pointer and drag behaviours, the UI followers, the scroll
/// grids, the screen adaptors and the clip mask.
void RegisterUiTypes();

}  // namespace hbr
