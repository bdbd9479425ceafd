#pragma once

namespace hbr {

/// Registers the platform bridges' scene components, and the desktop's Android-side classes.
void RegisterPlatformTypes();

}  // namespace hbr
