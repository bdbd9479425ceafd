#pragma once
// A callback list whose handlers are (object, method) pairs, as components hook each other's events:
//
//     joystick->onTouchUp.Add(this, &InputMgr::OnJoystickEnd);
//     joystick->onTouchUp.Remove(this, &InputMgr::OnJoystickEnd);
//
// The same pair may be added twice and is then called twice; Remove takes off its last addition. A
// raise calls the handlers that were there when it began, in the order they were added, except those
// removed meanwhile; handlers added during a raise wait for the next. Main thread only.

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>

namespace hbr {

template <class... Args>
class Delegate {
public:
    /// Names a handler for Remove: the object and the bytes of its member function pointer.
    struct Key {
        const void* target = nullptr;
        std::uintptr_t method[2] = {0, 0};
        bool operator==(const Key&) const = default;
    };

    template <class C, class... P>
    static Key KeyOf(const C* target, void (C::*method)(P...)) {
        Key key{target};
        static_assert(sizeof(method) <= sizeof(key.method), "a member function pointer fits in a key");
        std::memcpy(key.method, &method, sizeof(method));
        return key;
    }

    template <class C, class... P>
    void Add(C* target, void (C::*method)(P...)) {
        Add(KeyOf(target, method), [target, method](Args... args) { (target->*method)(args...); });
    }
    void Add(Key key, std::function<void(Args...)> call) { entries.push_back({key, std::move(call), true}); }

    template <class C, class... P>
    bool Remove(C* target, void (C::*method)(P...)) {
        return Remove(KeyOf(target, method));
    }
    /// Takes off the last handler added under `key`; false when there is none.
    bool Remove(const Key& key) {
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (!entries[i].live || !(entries[i].key == key)) continue;
            if (raising > 0) {
                entries[i].live = false;
                holes = true;
            } else {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return true;
        }
        return false;
    }

    std::size_t Count() const {
        std::size_t count = 0;
        for (const Entry& entry : entries) count += entry.live ? 1 : 0;
        return count;
    }
    explicit operator bool() const { return Count() > 0; }

    /// Calls the handlers (see the top of this file). A handler's exception ends the raise and reaches
    /// the caller.
    void Raise(Args... args) {
        struct Scope {
            Delegate& owner;
            explicit Scope(Delegate& owner) : owner(owner) { ++owner.raising; }
            ~Scope() {
                if (--owner.raising == 0 && owner.holes) {
                    std::erase_if(owner.entries, [](const Entry& entry) { return !entry.live; });
                    owner.holes = false;
                }
            }
        } scope(*this);
        const std::size_t count = entries.size();
        for (std::size_t i = 0; i < count; ++i)
            // A deque keeps the running handler in place while others are added.
            if (entries[i].live) entries[i].call(args...);
    }

private:
    struct Entry {
        Key key;
        std::function<void(Args...)> call;
        bool live;
    };
    std::deque<Entry> entries;
    int raising = 0;
    bool holes = false;
};

}  // namespace hbr
