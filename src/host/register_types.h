#pragma once
// The script host's component types.

namespace hbr {

void RegisterHostTypes();

}  // namespace hbr
