#pragma once
// The threads of on-demand content run below everything else: they must never take time from a frame.

namespace hbr {

/// Names the calling thread (in at most 15 characters) and gives it the lowest priority it may take.
void EnterBackground(const char* name);

}  // namespace hbr
