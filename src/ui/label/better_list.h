#pragma once
// The growable list that labels build their geometry in. Its backing array outlives Clear, so a label
// that rebuilds refills the same memory; the array's length is the capacity, and the items past the
// size keep whatever they held (they are valid objects, just not counted).

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hbr {

template <class T>
class QNBetterList {
public:
    /// The backing array: `size()` items are valid, the rest are spare capacity.
    std::vector<T>& buffer() { return items; }
    const std::vector<T>& buffer() const { return items; }
    int size() const { return count; }
    bool empty() const { return count == 0; }

    /// By index into the backing array; an index beyond it throws std::out_of_range.
    T& operator[](int index) { return items.at(static_cast<std::size_t>(index)); }
    const T& operator[](int index) const { return items.at(static_cast<std::size_t>(index)); }

    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }
    T* begin() { return items.data(); }
    T* end() { return items.data() + count; }

    /// `item` may be one of the list's own items.
    void Add(const T& item) {
        T copy = item;
        if (count == static_cast<int>(items.size())) Grow();
        items[static_cast<std::size_t>(count++)] = std::move(copy);
    }
    /// An index outside 0..size-1 appends.
    void Insert(int index, const T& item) {
        if (index < 0 || index >= count) {
            Add(item);
            return;
        }
        T copy = item;
        if (count == static_cast<int>(items.size())) Grow();
        for (std::size_t i = static_cast<std::size_t>(count); i > static_cast<std::size_t>(index); --i)
            items[i] = std::move(items[i - 1]);
        items[static_cast<std::size_t>(index)] = std::move(copy);
        ++count;
    }
    /// Removes the first item equal to `item`; later items shift down. False when there is none.
    bool Remove(const T& item) {
        const int at = IndexOf(item);
        if (at < 0) return false;
        RemoveAt(at);
        return true;
    }
    /// Throws std::out_of_range outside 0..size-1.
    void RemoveAt(int index) {
        if (index < 0 || index >= count) throw std::out_of_range("no item " + std::to_string(index));
        for (int i = index; i + 1 < count; ++i)
            items[static_cast<std::size_t>(i)] = std::move(items[static_cast<std::size_t>(i) + 1]);
        items[static_cast<std::size_t>(--count)] = T{};
    }
    /// The last item, taken off; the default value when the list is empty.
    T Pop() {
        if (count == 0) return T{};
        T last = std::move(items[static_cast<std::size_t>(--count)]);
        items[static_cast<std::size_t>(count)] = T{};
        return last;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    int IndexOf(const T& item) const {
        for (int i = 0; i < count; ++i)
            if (items[static_cast<std::size_t>(i)] == item) return i;
        return -1;
    }

    /// Forgets the items and keeps the array.
    void Clear() { count = 0; }
    /// Drops the array.
    void Release() {
        items = {};
        count = 0;
    }
    /// Makes the array exactly as long as the list (none when empty).
    void Trim() {
        if (static_cast<int>(items.size()) == count) return;
        std::vector<T> exact(items.begin(), items.begin() + count);
        items = std::move(exact);
    }
    /// Trims, then gives the backing array itself.
    std::vector<T>& ToArray() {
        Trim();
        return items;
    }

    /// Exchange sort, stable: neighbours swap while `compare(left, right)` is above 0. A comparison that
    /// contradicts itself ends too: no more passes are made than there are items.
    void Sort(const std::function<int(const T&, const T&)>& compare) {
        int passes = count;
        for (bool changed = true; changed && passes-- > 0;) {
            changed = false;
            for (int i = 1; i < count; ++i)
                if (compare(items[static_cast<std::size_t>(i) - 1], items[static_cast<std::size_t>(i)]) > 0) {
                    std::swap(items[static_cast<std::size_t>(i) - 1], items[static_cast<std::size_t>(i)]);
                    changed = true;
                }
        }
    }

private:
    /// Twice as long, and 32 at least.
    void Grow() {
        std::vector<T> larger(std::max<std::size_t>(items.size() * 2, 32));
        for (int i = 0; i < count; ++i)
            larger[static_cast<std::size_t>(i)] = std::move(items[static_cast<std::size_t>(i)]);
        items = std::move(larger);
    }

    std::vector<T> items;
    int count = 0;
};

}  // namespace hbr
