#pragma once

namespace hbr {

/// The system's own UI components: the pointer and drag behaviours.
void RegisterUiTypes();

}  // namespace hbr
