#pragma once

namespace hbr {

/// The scene behaviours: mechanisms, shadows, speed lines, scene images, followers, rotators, the audio
/// listener, billboards and the scripts' helpers.
void RegisterBehaviourTypes();

}  // namespace hbr
