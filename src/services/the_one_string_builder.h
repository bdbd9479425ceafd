#pragma once
// One shared text builder for the whole program, guarded by an integer word: one user at a time, and a
// second user fails at once instead of waiting.

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace hbr::TheOneStringBuilder {

constexpr std::size_t DefaultCapacity = 1024;
constexpr int DefaultId = 0;       ///< The guard is free.
constexpr int FormatId = INT_MAX;  ///< Format() holds the guard.

/// Of the shared builder.
std::size_t Capacity();
std::size_t Length();

/// Formats with the shared builder ("{0}" and "{}" placeholders). Throws "已被锁定！" followed by the
/// holder's id when the builder is in use, and passes on a failure of the formatting.
std::string VFormat(std::string_view format, fmt::format_args args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return VFormat(format, fmt::make_format_args(args...));
}

/// Format(), but a failure is written to the engine's log and gives "Error!!!".
std::string SafeVFormat(std::string_view format, fmt::format_args args);

template <class... Args>
std::string SafeFormat(std::string_view format, const Args&... args) {
    return SafeVFormat(format, fmt::make_format_args(args...));
}

/// Holds the shared builder for as long as it lives; the builder is emptied when it goes.
class Lock {
public:
    /// Throws when `lockId` is 0 (DefaultId) or when the builder is held; the error text of the
    /// latter is the holder's id.
    explicit Lock(int lockId);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    int LockId() const { return lockId; }
    std::string& TheOne() const { return *theOne; }

private:
    int lockId;
    std::string* theOne;
};

}  // namespace hbr::TheOneStringBuilder
