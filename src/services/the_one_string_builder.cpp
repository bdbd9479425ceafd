#include "services/the_one_string_builder.h"

#include <atomic>
#include <stdexcept>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"

namespace hbr::TheOneStringBuilder {
namespace {

struct Shared {
    Shared() { StringBuilder.reserve(DefaultCapacity); }
    std::string StringBuilder;
    std::atomic<int> LockedId{DefaultId};
};

Shared& State() {
    return kiln::ProcessState<Shared>::Get();
}

bool TakeGuard(Shared& shared, int id) {
    int expected = DefaultId;
    return shared.LockedId.compare_exchange_strong(expected, id, std::memory_order_acquire);
}

}  // namespace

std::size_t Capacity() {
    return State().StringBuilder.capacity();
}
std::size_t Length() {
    return State().StringBuilder.size();
}

std::string VFormat(std::string_view format, fmt::format_args args) {
    Shared& shared = State();
    if (!TakeGuard(shared, FormatId))
        throw std::runtime_error("已被锁定！" + std::to_string(shared.LockedId.load()));
    struct Release {
        Shared& shared;
        ~Release() {
            shared.StringBuilder.clear();
            shared.LockedId.store(DefaultId, std::memory_order_release);
        }
    } release{shared};
    fmt::vformat_to(std::back_inserter(shared.StringBuilder), format, args);
    return shared.StringBuilder;
}

std::string SafeVFormat(std::string_view format, fmt::format_args args) {
    try {
        return VFormat(format, args);
    } catch (const std::exception& error) {
        if (!format.empty()) kiln::debug::Error(format);
        kiln::debug::Exception(error);
        return "Error!!!";
    }
}

Lock::Lock(int lockId) : lockId(lockId) {
    if (lockId == DefaultId) throw std::invalid_argument("TheOneStringBuilder.Lock: the id 0 is reserved");
    Shared& shared = State();
    if (!TakeGuard(shared, lockId)) throw std::runtime_error(std::to_string(shared.LockedId.load()));
    theOne = &shared.StringBuilder;
}

Lock::~Lock() {
    Shared& shared = State();
    theOne = nullptr;
    shared.StringBuilder.clear();
    shared.LockedId.store(DefaultId, std::memory_order_release);
}

}  // namespace hbr::TheOneStringBuilder
