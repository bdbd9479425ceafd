/*
 * Hides the concrete updater in an unnamed namespace, so callers own it only through its base.
 */
#include "bare_calls.h"

namespace hbr::bench {
namespace {

struct PlainUpdater final : Plain {
    void Update() override { value = value * 0.999f + 0.001f; }
    float value = 1;
};

}  // namespace

std::unique_ptr<Plain> MakePlainUpdater() {
    return std::make_unique<PlainUpdater>();
}

}  // namespace hbr::bench
