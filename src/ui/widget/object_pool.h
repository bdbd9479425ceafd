#pragma once
// A small pool of reusable elements (the lists that per-event searches fill), so that a search takes a
// list, fills it, uses it and gives it back within one call instead of allocating one.
//
//     auto lease = POOL.Take();   // given back when the lease ends
//     std::vector<KToggle*>& toggles = *lease;
//
// The pool owns what it made. An element given back twice is kept once, so it is never handed to two
// holders; one the pool did not make is not taken. Main thread only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace hbr::ui {

/// Logs the pool's complaints (the line "重复回收该元素~" for an element given back twice).
void ObjectPoolRepeatedRelease();
void ObjectPoolForeignRelease();

template <class T>
class ObjectPool {
public:
    /// Called with an element as it is taken or given back; null for none.
    using Action = void (*)(T&);

    explicit ObjectPool(Action onGet = nullptr, Action onRelease = nullptr)
        : _onGet(onGet), _onRelease(onRelease) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// The element given back last, or a new one.
    T& Get() {
        T* element;
        if (!_stack.empty()) {
            element = _stack.back();
            _stack.pop_back();
        } else {
            made.push_back(std::make_unique<T>());
            element = made.back().get();
        }
        if (_onGet) _onGet(*element);
        return *element;
    }

    void Release(T& element) {
        if (std::find(_stack.begin(), _stack.end(), &element) != _stack.end()) {
            ObjectPoolRepeatedRelease();
            return;
        }
        if (std::none_of(made.begin(), made.end(), [&](const auto& own) { return own.get() == &element; })) {
            ObjectPoolForeignRelease();
            return;
        }
        if (_onRelease) _onRelease(element);
        _stack.push_back(&element);
    }

    /// An element that goes back to the pool when the lease ends.
    class Lease {
    public:
        explicit Lease(ObjectPool& pool) : pool(&pool), element(&pool.Get()) {}
        Lease(Lease&& other) noexcept : pool(other.pool), element(other.element) { other.pool = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool) pool->Release(*element);
        }
        T& operator*() const { return *element; }
        T* operator->() const { return element; }

    private:
        ObjectPool* pool;
        T* element;
    };
    Lease Take() { return Lease(*this); }

    /// Elements the pool has made.
    std::int32_t TotalCount() const { return static_cast<std::int32_t>(made.size()); }
    std::int32_t ActiveCount() const { return TotalCount() - InactiveCount(); }
    /// Elements waiting in the pool.
    std::int32_t InactiveCount() const { return static_cast<std::int32_t>(_stack.size()); }

private:
    std::vector<T*> _stack;
    std::vector<std::unique_ptr<T>> made;
    Action _onGet;
    Action _onRelease;
};

/// The release action of the pools of lists: the list is emptied, its storage kept.
template <class List>
void ClearList(List& list) {
    list.clear();
}

}  // namespace hbr::ui

namespace hbr::ui {

/// A pool of lists of E that empties each list given back; the widgets keep theirs as process state.
template <class E>
struct ListPool : ObjectPool<std::vector<E>> {
    ListPool() : ObjectPool<std::vector<E>>(nullptr, &ClearList<std::vector<E>>) {}
};

}  // namespace hbr::ui
