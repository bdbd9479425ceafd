#pragma once

namespace hbr {

/// The system's own UI components: the pointer and drag behaviours, the UI followers, the scroll
/// grids, the screen adaptors and the clip mask; world-space labels and their fonts, and the text
/// effects; the widgets with their parts. After the engine's UI types.
void RegisterUiTypes();

}  // namespace hbr
