/*
 * Hands each log message to the subscribed listeners, synchronously and on the thread that logged
 * it. The level functions turn the caller's source location into a stack text and pass everything
 * to Write, which may echo to stderr and then calls the listeners from a shared snapshot of the
 * list. Subscribe and Unsubscribe replace that list and never alter it in place. A per-thread
 * counter limits how deeply listeners can log from within listeners.
 */
#include "kiln/core/log_stream.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeinfo>
#include <vector>

#include "kiln/core/process_state.h"
#include "kiln/core/type.h"

namespace kiln {
namespace {

struct Listeners {
    // Guards the list pointer and nextKey. Write releases it before calling listeners, since a
    // listener that subscribes needs it exclusively.
    std::shared_mutex lock;
    // Copied on write, so a listener can subscribe or unsubscribe while messages are sent.
    std::shared_ptr<const std::vector<std::pair<int, debug::Listener>>> list =
        std::make_shared<std::vector<std::pair<int, debug::Listener>>>();
    int nextKey = 1;
    std::atomic<bool> echo{false};
};

// Listeners may log; past this depth a message goes to stderr only, so that no listener can recurse
// without end.
constexpr int maxNesting = 4;
// Counts the Write calls under way on this thread, so messages sent by other threads do not add to
// the depth.
thread_local int sending = 0;

}  // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enumerators.
    return "Log";
}

std::string StackText(const std::source_location& where) {
    // "void hbr::res::ResMgr::Init(int)" becomes "hbr.res.ResMgr.Init (int)".
    std::string_view signature = where.function_name();
    const std::size_t open = signature.find('(');
    std::string_view name = signature.substr(0, open);
    std::string_view arguments = open == std::string_view::npos ? "()" : signature.substr(open);
    // Drops what follows the last parenthesis: "(int) const" becomes "(int)".
    if (const std::size_t close = arguments.rfind(')'); close != std::string_view::npos)
        arguments = arguments.substr(0, close + 1);
    // The return type ends at the last blank outside template brackets.
    int depth = 0;
    std::size_t start = 0;
    // In "std::map<int, long> a::F" the blank after the comma is at depth 1 and is ignored; the
    // one before "a::F" is the last at depth 0, so the name starts there. A name without such a
    // blank, as of a constructor, is kept whole.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (name[i] == ' ' && depth == 0) start = i + 1;
    }
    name = name.substr(start);
    std::string text;
    text.reserve(name.size() + arguments.size() + 64);
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            text += '.';
            ++i;
        } else {
            text += name[i];
        }
    }
    text += ' ';
    text += arguments;
    text += " (at ";
    text += where.file_name();
    text += ':';
    text += std::to_string(where.line());
    text += ')';
    return text;
}

namespace debug {

void Write(LogType type, std::string_view message, std::string_view stack) {
    Listeners& state = ProcessState<Listeners>::Get();
    // The enum values do not rise with severity (Error is 0, Log is 3), so this tests for Log
    // itself.
    const bool serious = type != LogType::Log;
    // Messages sent at depths 0 to 3 reach the listeners. At depth 4 a message of any level is
    // printed, whatever the echo setting, and goes no further.
    const bool tooDeep = sending >= maxNesting;
    if (tooDeep || (serious && state.echo.load(std::memory_order_relaxed))) {
        // A string_view need not end in a null character, so the message is printed by length. The
        // level name is a literal and can go out as a plain string.
        std::fprintf(stderr, "%s: %.*s\n", LogTypeName(type).data(), static_cast<int>(message.size()),
                     message.data());
        if (tooDeep) return;
    }
    std::shared_ptr<const std::vector<std::pair<int, Listener>>> list;
    {
        std::shared_lock lock(state.lock);
        // Holding the pointer keeps this list alive if it is replaced meanwhile. A listener
        // removed during the loop may still get this message, and one added misses it.
        list = state.list;
    }
    ++sending;
    for (const auto& [key, listener] : *list) {
        // A failing listener must not stop the others or skip the decrement below. Its failure
        // goes straight to stderr, as logging it would call the same listener again.
        try {
            listener(message, stack, type);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "log listener failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "log listener failed\n");
        }
    }
    --sending;
}

void Log(std::string_view message, const Object*, std::source_location where) {
    Write(LogType::Log, message, StackText(where));
}

void Warning(std::string_view message, const Object*, std::source_location where) {
    Write(LogType::Warning, message, StackText(where));
}

void Error(std::string_view message, const Object*, std::source_location where) {
    Write(LogType::Error, message, StackText(where));
}

void Assert(std::string_view message, const Object*, std::source_location where) {
    Write(LogType::Assert, message, StackText(where));
}

void Exception(const std::exception& error, const Object* context, std::source_location where) {
    // typeid on a reference gives the thrown type, so a std::runtime_error is not reported as a
    // plain std::exception.
    std::string message = Types::FullName(typeid(error));
    message += ": ";
    message += error.what();
    // The location is passed on, or the stack text would name this function instead of the place
    // that caught the error.
    Exception(std::string_view(message), context, where);
}

void Exception(std::string_view message, const Object*, std::source_location where) {
    Write(LogType::Exception, message, StackText(where));
}

int Subscribe(Listener listener) {
    Listeners& state = ProcessState<Listeners>::Get();
    std::unique_lock lock(state.lock);
    auto list = std::make_shared<std::vector<std::pair<int, Listener>>>(*state.list);
    // Keys count up from 1 and are not reused, so an old key cannot remove a newer listener.
    const int key = state.nextKey++;
    list->emplace_back(key, std::move(listener));
    state.list = std::move(list);
    return key;
}

// Another thread may still be calling the listener from an older snapshot when this returns, so
// what it captures must outlive such calls. An unknown key changes nothing.
void Unsubscribe(int key) {
    Listeners& state = ProcessState<Listeners>::Get();
    std::unique_lock lock(state.lock);
    auto list = std::make_shared<std::vector<std::pair<int, Listener>>>(*state.list);
    std::erase_if(*list, [key](const auto& entry) { return entry.first == key; });
    state.list = std::move(list);
}

void SetEcho(bool echo) {
    // Relaxed order is enough, as the flag publishes no other data.
    ProcessState<Listeners>::Get().echo.store(echo, std::memory_order_relaxed);
}

}  // namespace debug
}  // namespace kiln
