#pragma once
// The program-wide log: every message the engine logs, and every line the host logs through Log, becomes
// one record in "log.txt" in the persistent data folder; the previous run's file becomes "log.bak".
//
// Callers on any thread only make a record and queue it; the writer thread (AsyncLog) appends records to
// the file. Log also watches for the first error of the run and raises ErrorEvent for it, once.

#include <concepts>
#include <functional>
#include <initializer_list>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "services/async_log.h"
#include "services/multicast_event.h"

namespace hbr {

using kiln::RuntimePlatform;

class Log {
public:
    /// A text and the place in the code that logged it, made at the call site from any text. A helper
    /// that takes a Text parameter hands on its own caller's place, which is how a trace skips frames.
    struct Text {
        template <class S>
        requires std::convertible_to<const S&, std::string_view> Text(
            const S& text, std::source_location where = std::source_location::current())
            : text(text), where(where) {}

        std::string_view text;
        std::source_location where;
    };

    using ErrorEventType = MulticastEvent<std::string_view, std::string_view, LogLevel>;
    /// (text, stack text) of the first error of the run from game code; the stage manager listens.
    using KilnErrorLogEvent = MulticastEvent<std::string_view, std::string_view>;
    /// What the host installs to send a report text to the trace server as a runtime error.
    using RuntimeErrorReporter = std::function<void(std::string_view report)>;

    /// Makes sure the log is set up and, once the persistent data folder is known, open. Called at start
    /// on the main thread, which it takes as the thread that raises ErrorEvent.
    static void Init();
    /// Unhooks the engine's log stream and closes the writer: "Log service close" is the last record
    /// written, and what is logged afterwards goes nowhere.
    static void Close();
    /// Wakes the writer, so that the file is current (on pause and focus loss).
    static void Flush();

    /// The persistent data folder, set by the player before the log opens. A log opened already stays
    /// where it is. With no folder set the log does not open, and records go nowhere.
    static void SetHomePath(std::string folder);
    static std::string HomePath();
    static std::string LogPath();   ///< HomePath() + "/log.txt".
    static std::string BackPath();  ///< HomePath() + "/log.bak".

    /// Queue a record of level Log, or of the given level, with the text as its only line. The text is
    /// written as it stands: placeholders stay and the arguments are not used.
    static void Line(std::string_view text);
    static void Line(std::string_view text, LogLevel level);
    template <class... Args>
    static void Line(std::string_view text, const Args&...) {
        Line(text);
    }
    template <class... Args>
    static void Line(LogLevel level, std::string_view text, const Args&...) {
        Line(text, level);
    }

    /// Queues an Error record; as the first error of the run it raises ErrorEvent with the stack text
    /// "no stack". A handler's failure reaches the caller.
    static void LineError(std::string_view text);

    /// Queue a record whose second line is the stack text of the place that logged it (Text::where).
    /// `skip` frames are skipped by passing a Text on, as Text explains; the arguments are not used.
    static void LineTrace(Text text) { Trace(LogLevel::Log, text); }
    template <class... Args>
    static void LineTrace(Text text, const Args&...) {
        Trace(LogLevel::Log, text);
    }
    template <class... Args>
    static void LineTrace(int /*skip*/, Text text, const Args&...) {
        Trace(LogLevel::Log, text);
    }
    template <class... Args>
    static void LineTrace(LogLevel level, Text text, const Args&...) {
        Trace(level, text);
    }
    template <class... Args>
    static void LineTrace(int /*skip*/, LogLevel level, Text text, const Args&...) {
        Trace(level, text);
    }
    static void LineTrace(Text text, LogLevel level, int /*skip*/) { Trace(level, text); }
    /// The same, for callers on other threads.
    static void LineTraceThread(Text text, int /*skip*/, LogLevel level) { Trace(level, text); }

    /// The one place where records are made: the current time, the level and the lines. Does nothing
    /// while the log is not open.
    static void Producer(LogLevel level, std::span<const std::string_view> lines);
    static void Producer(LogLevel level, std::initializer_list<std::string_view> lines) {
        Producer(level, std::span<const std::string_view>(lines.begin(), lines.size()));
    }

    /// The level name, the text and the stack, each followed by the platform's line end.
    static std::string FormatData(std::string_view text, std::string_view stack, LogLevel level);

    /// The local date and time as "yyyy/MM/dd HH:mm:ss", as dated developer lines begin.
    static std::string NowText();

    /// "Windows", "Ios", "Android", "EditorWin" or "OtherPlatform".
    static std::string_view GetPlatform(RuntimePlatform platform);

    /// Raised once a run, on the main thread, for the first Error or Exception (text, stack, level).
    /// Its default handler sends a report of game code ("Assets" in it) through the runtime-error
    /// reporter and raises OnKilnError; any other report is logged once more as an Error record.
    static ErrorEventType& ErrorEvent();
    static KilnErrorLogEvent& OnKilnError();

    /// The host installs the error panel's SetErrorMsg here; the default ErrorEvent handler calls it, when
    /// set, with the report of the first game-code error.
    static void SetRuntimeErrorReporter(RuntimeErrorReporter reporter);

    /// Called once a frame on the main thread: raises ErrorEvent for a first error that another thread
    /// reported, so that its handlers run where the host's services live.
    static void DispatchOnMainThread();

    /// The engine's log stream handler: queues (text, stack) at the level, and raises ErrorEvent for the
    /// first Error or Exception. It never fails.
    static void KilnLogCallback(std::string_view text, std::string_view stack, LogLevel level);

    /// The program-wide channels; a context object is not used.
    static void KilnLine(std::string_view value) { Line(value); }
    static void KilnLineEx(std::string_view value, const kiln::Object* /*context*/) { Line(value); }
    static void KilnWarning(std::string_view value) { Line(value, LogLevel::Warning); }
    static void KilnWarningEx(std::string_view value, const kiln::Object* /*context*/) {
        Line(value, LogLevel::Warning);
    }
    static void KilnError(std::string_view value) { LineError(value); }
    static void KilnErrorEx(std::string_view value, const kiln::Object* /*context*/) { LineError(value); }

private:
    static void Trace(LogLevel level, const Text& text);
};

}  // namespace hbr
