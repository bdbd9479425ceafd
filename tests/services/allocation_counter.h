#pragma once
// Counts the allocations that go through operator new while a piece of code runs (on any thread).

namespace hbr::allocations {

/// Starts counting from zero.
void StartCounting();
/// Stops counting and gives the number of allocations since the start.
long StopCounting();

}  // namespace hbr::allocations
