// The frame benchmark's reference: objects reached only through their base, made where the loop that
// calls them cannot see their type, so each call is a real virtual call as the engine's are.

#pragma once

#include <memory>

namespace hbr::bench {

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};

/// An object whose Update does the same arithmetic as the benchmark's updating component.
std::unique_ptr<Plain> MakePlainUpdater();

}  // namespace hbr::bench
