#pragma once
// The controls' multicast events: calls stored with a scene or template (a method by name on a target
// object, see Sceno::SendMessage) and listeners added while the game runs. Invoking calls the stored
// calls first, then the listeners, in the order they were added.
//
//     button->onClick.AddListener(this, &Shop::Buy);
//     toggle->onValueChanged.AddListener([](bool on) { ... });
//
// Listeners may be added or removed while the event is being invoked: one added then waits for the next
// invocation, one removed is not called again.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln::ui {

/// What a stored call passes to its method.
enum class PersistentArgument {
    None = 0,     ///< Nothing.
    Dynamic = 1,  ///< The event's own argument, when it is a bool, an int, a float or a text.
    Bool = 2,
    Int = 3,
    Float = 4,
    String = 5,
};

/// A call stored with a scene: `methodName` on the components of `target`.
struct PersistentCall {
    static void Describe(TypeBuilder<PersistentCall>& type);
    Ref<Sceno> target;
    std::string methodName;
    PersistentArgument argument = PersistentArgument::None;
    bool boolArgument = false;
    std::int32_t intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;

    /// Sends the message; `dynamic` is the event's argument as a message value.
    void Invoke(const MessageValue& dynamic) const;
};

/// What every event shares: the stored calls, and the listener keys.
class EventBase {
public:
    /// Names a listener for RemoveListener.
    struct Key {
        const void* target = nullptr;
        std::uintptr_t method[2] = {0, 0};  ///< A member function pointer's bytes, or a caller's tag.
        bool operator==(const Key&) const = default;
    };

    std::vector<PersistentCall> persistentCalls;

    int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }
    const std::string& GetPersistentMethodName(int index) const;

protected:
    void InvokePersistent(const MessageValue& dynamic) const;
};

template <class... Args>
class Event : public EventBase {
public:
    using Listener = std::function<void(Args...)>;

    static void Describe(TypeBuilder<Event>& type) {
        type.template Field<&Event::persistentCalls>("persistentCalls");
    }

    /// Adds a listener; `key` names it for RemoveListener (a listener without a key is removed only
    /// by RemoveAllListeners).
    void AddListener(Listener listener, Key key = {}) {
        if (listener) listeners.push_back({std::make_shared<const Listener>(std::move(listener)), key});
    }
    /// Calls `method` on `target`; the same pair again adds a second call.
    template <class C, class... P>
    void AddListener(C* target, void (C::*method)(P...)) {
        AddListener([target, method](Args... args) { (target->*method)(args...); }, KeyOf(target, method));
    }
    /// Removes the first listener with that key; false when there was none.
    bool RemoveListener(const Key& key) {
        for (Entry& entry : listeners)
            if (entry.call && entry.key == key && key != Key{}) {
                Drop(entry);
                return true;
            }
        return false;
    }
    template <class C, class... P>
    bool RemoveListener(C* target, void (C::*method)(P...)) {
        return RemoveListener(KeyOf(target, method));
    }
    /// Removes the listeners added while running; the stored calls stay.
    void RemoveAllListeners() {
        if (invoking == 0) {
            listeners.clear();
            return;
        }
        for (Entry& entry : listeners) entry.call = nullptr;
        holes = !listeners.empty();
    }
    /// Listeners added while running and still there.
    int listenerCount() const {
        int count = 0;
        for (const Entry& entry : listeners) count += entry.call ? 1 : 0;
        return count;
    }

    /// The stored calls, then the listeners. A listener that throws stops the rest; the caller's guard
    /// reports it.
    void Invoke(Args... args) {
        if (!persistentCalls.empty()) InvokePersistent(AsMessage(args...));
        if (listeners.empty()) return;
        struct Depth {
            Event& event;
            explicit Depth(Event& event) : event(event) { ++event.invoking; }
            ~Depth() {
                if (--event.invoking == 0 && event.holes) {
                    std::erase_if(event.listeners, [](const Entry& entry) { return !entry.call; });
                    event.holes = false;
                }
            }
        } depth(*this);
        // Listeners added during the call wait for the next one. Each runs from a share of its own: one
        // added meanwhile may move the list, and one removed is not destroyed while it runs.
        const std::size_t count = listeners.size();
        for (std::size_t i = 0; i < count; ++i)
            if (const std::shared_ptr<const Listener> call = listeners[i].call) (*call)(args...);
    }

    template <class C, class... P>
    static Key KeyOf(const C* target, void (C::*method)(P...)) {
        Key key;
        key.target = target;
        static_assert(sizeof(method) <= sizeof(key.method));
        std::memcpy(key.method, &method, sizeof(method));
        return key;
    }

private:
    struct Entry {
        std::shared_ptr<const Listener> call;
        Key key;
    };
    void Drop(Entry& entry) {
        if (invoking > 0) {
            entry.call = nullptr;
            holes = true;
        } else {
            std::erase_if(listeners, [&](const Entry& other) { return &other == &entry; });
        }
    }
    template <class A>
    static MessageValue One(const A& arg) {
        using Plain = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<Plain, bool>)
            return MessageValue(arg);
        else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>)
            return MessageValue(static_cast<std::int32_t>(arg));
        else if constexpr (std::is_floating_point_v<Plain>)
            return MessageValue(static_cast<float>(arg));
        else if constexpr (std::is_convertible_v<const Plain&, std::string>)
            return MessageValue(std::string(arg));
        else
            return {};
    }
    /// The event's argument as a message, for stored calls that pass it on; none for other events.
    static MessageValue AsMessage(const Args&... args) {
        if constexpr (sizeof...(Args) == 1)
            return One(args...);
        else
            return {};
    }

    std::vector<Entry> listeners;
    int invoking = 0;
    bool holes = false;
};

}  // namespace kiln::ui
