#pragma once

namespace hbr {

/// Registers the services' object types: NotifyHost. Call once, after the core's types.
void RegisterServicesTypes();

}  // namespace hbr
