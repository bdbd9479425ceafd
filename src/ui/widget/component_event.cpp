/*
 * Keeps an event's listener keys unique by linear search and logs a warning for a refused add or
 * removal; KComponentEvent touches its base event only when the answer is true, which keeps both
 * lists in step.
 */
#include "ui/widget/component_event.h"

#include <algorithm>

#include "services/log.h"

namespace hbr::ui {
namespace {

// A free function has an empty target, which leaves two spaces between "Target" and "Method".
std::string Warning(std::string_view format, std::string_view target, std::string_view method) {
    std::string text(format);
    text.append(" Target ").append(target).append(" Method ").append(method);
    return text;
}

}  // namespace

bool DelegateList::Add(const ListenerKey& key, std::string_view target, std::string_view method) {
    if (Contains(key)) {
        Log::KilnWarning(Warning("重复添加事件监听", target, method));
        return false;
    }
    _list.push_back(key);
    return true;
}

bool DelegateList::Remove(const ListenerKey& key, std::string_view target, std::string_view method) {
    const auto found = std::find(_list.begin(), _list.end(), key);
    if (found == _list.end()) {
        Log::KilnWarning(Warning("未添加过该事件监听", target, method));
        return false;
    }
    // Erasing in place keeps the remaining keys in the order they were added.
    _list.erase(found);
    return true;
}

bool DelegateList::Contains(const ListenerKey& key) const {
    return std::find(_list.begin(), _list.end(), key) != _list.end();
}

}  // namespace hbr::ui
