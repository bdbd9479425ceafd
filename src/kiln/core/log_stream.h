#pragma once
// The engine's log stream. Every message that the engine or a component logs passes through here, on
// the thread that logged it; listeners (the host's log file) see it at once.

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace kiln {

class Object;

/// Message levels; the values are stored in log files and reach the scripts.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// "Error", "Assert", "Warning", "Log" or "Exception".
std::string_view LogTypeName(LogType type);

/// A stack text for one frame, as "Class.method (args) (at path/file.cpp:42)"; the path is the one the
/// build gave the source file (game code starts with "Assets/").
std::string StackText(const std::source_location& where);

namespace debug {

void Log(std::string_view message, const Object* context = nullptr,
         std::source_location where = std::source_location::current());
void Warning(std::string_view message, const Object* context = nullptr,
             std::source_location where = std::source_location::current());
void Error(std::string_view message, const Object* context = nullptr,
           std::source_location where = std::source_location::current());
void Assert(std::string_view message, const Object* context = nullptr,
            std::source_location where = std::source_location::current());
/// Logs a caught exception: its type and text as the message. `where` is the place that caught it.
void Exception(const std::exception& error, const Object* context = nullptr,
               std::source_location where = std::source_location::current());
/// The same for a failure that is not a std::exception.
void Exception(std::string_view message, const Object* context = nullptr,
               std::source_location where = std::source_location::current());

/// Sends one message with a ready stack text to every listener.
void Write(LogType type, std::string_view message, std::string_view stack);

using Listener = std::function<void(std::string_view message, std::string_view stack, LogType type)>;

/// Adds a listener, called on the logging thread for every message; returns its key for Unsubscribe.
/// A listener may log while it runs; the nested message reaches every listener too, up to a small depth,
/// past which it goes to stderr only.
int Subscribe(Listener listener);
void Unsubscribe(int key);

/// Whether messages of at least Warning severity are also printed on stderr (the player turns it on).
void SetEcho(bool echo);

}  // namespace debug
}  // namespace kiln
