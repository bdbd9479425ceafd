#pragma once
// The device's own motor: one short vibration, on the first force-feedback device the system offers.

namespace kiln::Handheld {

/// Vibrates once, for 0.4 s at three quarters of full strength; does nothing on a device without a
/// motor. The device stays open until the engine shuts down.
void Vibrate();

}  // namespace kiln::Handheld
