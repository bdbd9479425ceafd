#pragma once
// A fixed-capacity stack of spare objects: what is freed beyond the capacity is dropped, and Get gives
// the most recently freed object back.

#include <optional>
#include <utility>
#include <vector>

namespace hbr {

template <class T>
class Pool {
public:
    explicit Pool(int capacity) : capacity(capacity) { data.reserve(static_cast<std::size_t>(capacity)); }

    /// Keeps t when fewer than the capacity are kept; otherwise drops it.
    void Free(T t) {
        if (static_cast<int>(data.size()) < capacity) data.push_back(std::move(t));
    }

    /// The most recently kept object, taken out of the pool; none when it is empty (make a new one).
    std::optional<T> Get() {
        if (data.empty()) return std::nullopt;
        std::optional<T> t(std::move(data.back()));
        data.pop_back();
        return t;
    }

private:
    int capacity;
    std::vector<T> data;  ///< Kept objects, the most recent last; never grows past its reservation.
};

}  // namespace hbr
