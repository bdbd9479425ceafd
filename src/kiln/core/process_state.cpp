#include "kiln/core/process_state.h"

#include <vector>

namespace kiln {
namespace {

std::vector<void (*)()>& Drops() {
    static std::vector<void (*)()> drops;
    return drops;
}

}  // namespace

std::recursive_mutex& ProcessStates::Lock() {
    static std::recursive_mutex lock;
    return lock;
}

void ProcessStates::Remember(void (*drop)()) {
    Drops().push_back(drop);
}

void ProcessStates::DropAll() {
    // A destructor may make or drop other states, so take one at a time without holding the lock.
    for (;;) {
        void (*drop)() = nullptr;
        {
            std::lock_guard lock(Lock());
            if (Drops().empty()) return;
            drop = Drops().back();
            Drops().pop_back();
        }
        drop();
    }
}

}  // namespace kiln
