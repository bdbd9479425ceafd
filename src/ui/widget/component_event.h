#pragma once
// The widgets' events: the UI layer's multicast event (calls stored with a template, then listeners
// added while the game runs) with a listener list that refuses a listener it already holds. Two
// listeners are equal when they call the same method on the same target.
//
//     group->onSelectedIndexChanged().AddListener<&GUIEventForwarder::AddUIListEvent>();
//     toggle->onValueChanged().AddListener<&KToggleGroup::OnToggleChanged>(this);
//
// A widget makes an event only once somebody asks for it (GetEvent), and raises it through InvokeEvent,
// which does nothing for an event nobody asked for. The invocation holds the event, so a listener may
// destroy the widget, or add and remove listeners, while it runs.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/ui/ui_event.h"

namespace hbr::ui {

using ListenerKey = kiln::ui::EventBase::Key;

/// The name of the function or member function M, without its class, as a warning names it.
template <auto M>
std::string_view MethodName() {
    // g++ spells this "... [with auto M = &ns::Class::Method]".
    std::string_view text = __PRETTY_FUNCTION__;
    const std::size_t start = text.find("M = ");
    if (start == std::string_view::npos) return text;
    text = text.substr(start + 4);
    text = text.substr(0, text.find_first_of(";]"));
    if (const std::size_t colon = text.rfind("::"); colon != std::string_view::npos)
        text = text.substr(colon + 2);
    if (!text.empty() && text.front() == '&') text.remove_prefix(1);
    return text;
}

/// How a warning writes a listener's target: an engine object by its name and type, anything else by
/// its type; nothing for a function without a target.
template <class C>
std::string TargetText(const C* target) {
    if (!target) return {};
    if constexpr (std::is_base_of_v<kiln::Object, C>)
        return target->Name() + " (" + target->Type().Name() + ")";
    else
        return kiln::Types::PlainName(typeid(C));
}

/// The listeners of one event, by key, in the order they were added.
class DelegateList {
public:
    /// False, with the warning "重复添加事件监听 Target {0} Method {1}", when an equal listener is there.
    bool Add(const ListenerKey& key, std::string_view target, std::string_view method);
    /// False, with the warning "未添加过该事件监听 Target {0} Method {1}", when no equal listener is
    /// there; else removes the first equal one.
    bool Remove(const ListenerKey& key, std::string_view target, std::string_view method);
    bool Contains(const ListenerKey& key) const;
    std::size_t Count() const { return _list.size(); }

private:
    std::vector<ListenerKey> _list;
};

template <class... Args>
class KComponentEvent : public kiln::ui::Event<Args...> {
public:
    using Base = kiln::ui::Event<Args...>;
    using Listener = typename Base::Listener;

    /// Calls `Method` on `target`; refused when that pair is already listening.
    template <auto Method, class C>
    bool AddListener(C* target) {
        if (!_delegateList.Add(Base::KeyOf(target, Method), TargetText(target), MethodName<Method>()))
            return false;
        Base::AddListener(target, Method);
        return true;
    }
    /// Calls the free function `Function`; refused when it is already listening.
    template <auto Function>
    bool AddListener() {
        if (!_delegateList.Add(FunctionKey<Function>(), {}, MethodName<Function>())) return false;
        Base::AddListener([](Args... args) { Function(args...); }, FunctionKey<Function>());
        return true;
    }
    /// A listener named by a key of the caller's (a script function); `target` and `method` name it in
    /// the warnings.
    bool AddListener(Listener listener, const ListenerKey& key, std::string_view target,
                     std::string_view method) {
        if (!_delegateList.Add(key, target, method)) return false;
        Base::AddListener(std::move(listener), key);
        return true;
    }

    template <auto Method, class C>
    bool RemoveListener(C* target) {
        return Remove(Base::KeyOf(target, Method), TargetText(target), MethodName<Method>());
    }
    template <auto Function>
    bool RemoveListener() {
        return Remove(FunctionKey<Function>(), {}, MethodName<Function>());
    }
    bool RemoveListener(const ListenerKey& key, std::string_view target, std::string_view method) {
        return Remove(key, target, method);
    }

    const DelegateList& delegateList() const { return _delegateList; }

    /// The event in `field`, made there first when the field is empty.
    static KComponentEvent& GetEvent(std::shared_ptr<KComponentEvent>& field) {
        if (!field) field = std::make_shared<KComponentEvent>();
        return *field;
    }
    /// Raises the event; nothing when nobody ever asked for it. The event lives until the raise ends,
    /// whatever its listeners destroy.
    static void InvokeEvent(const std::shared_ptr<KComponentEvent>& evt, Args... args) {
        if (!evt) return;
        const std::shared_ptr<KComponentEvent> held = evt;
        held->Invoke(args...);
    }

private:
    template <auto Function>
    static ListenerKey FunctionKey() {
        ListenerKey key;
        auto pointer = Function;
        static_assert(sizeof(pointer) <= sizeof(key.method));
        std::memcpy(key.method, &pointer, sizeof(pointer));
        return key;
    }
    bool Remove(const ListenerKey& key, std::string_view target, std::string_view method) {
        if (!_delegateList.Remove(key, target, method)) return false;
        Base::RemoveListener(key);
        return true;
    }

    DelegateList _delegateList;
};

}  // namespace hbr::ui
