/*
 * Turns log calls into records pushed to one AsyncLog and raises an event for the first error of
 * the run. Calls that need the log go through State(), which adds the default error handler once
 * and then tries to open the log, so the first such call after SetHomePath opens it. Producer
 * reaches the writer through an atomic pointer and drops the record while that is null. An error
 * moves through the Upload states under uploadLock; one from another thread waits in handedOver
 * until DispatchOnMainThread raises it.
 */
#include "services/log.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "kiln/core/process_state.h"

namespace hbr {
namespace {

/// The persistent data folder, kept apart from the log so that setting it opens nothing.
struct LogHome {
    std::mutex lock;
    std::string folder;
};

/// Where the first error of the run stands. Armed until ErrorEvent has been raised to its end, then
/// Cleared for the rest of the run; Raising while handlers run (an error they log raises nothing);
/// HandedOver while an error from another thread waits for the main thread.
enum class Upload { Armed, HandedOver, Raising, Cleared };

// Owns its strings because the views passed to RaiseFirstError need not outlive that call, while a
// handed-over error waits for a later DispatchOnMainThread.
struct FirstError {
    std::string text, stack;
    LogLevel level = LogLevel::Error;
};

struct LogState {
    // The destructor body runs before the members are destroyed, so the stream is unhooked while
    // the writer that KilnLogCallback feeds still exists.
    ~LogState() {
        if (streamKey) kiln::debug::Unsubscribe(streamKey);
    }

    std::atomic<bool> setUp{false};
    // Claimed by the one thread that opens the log and not reset, so Close does not lead to a
    // second opening. True does not mean open yet: asyncLog tells that.
    std::atomic<bool> opening{false};
    std::unique_ptr<AsyncLog> writer;
    // Non-owning view of writer for other threads; null until the writer is fully built.
    std::atomic<AsyncLog*> asyncLog{nullptr};
    // Zero means not subscribed.
    int streamKey = 0;
    std::mutex streamLock;  ///< Guards streamKey between Close and the set-up.

    Log::ErrorEventType errorEvent;
    Log::KilnErrorLogEvent onKilnError;

    std::mutex uploadLock;  ///< Guards needToUpload's changes and handedOver.
    Upload needToUpload = Upload::Armed;
    std::optional<FirstError> handedOver;
    // A default id means that no thread has been named yet; OnMainThread then accepts the calling
    // thread, whichever it is.
    std::atomic<std::thread::id> mainThread{};

    std::mutex reporterLock;
    Log::RuntimeErrorReporter reporter;
};

}  // namespace

std::string Log::NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills a local buffer, which matters because lines are logged from several
    // threads at once.
    localtime_r(&now, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text, length);
}

namespace {

void DefaultErrorHandler(std::string_view text, std::string_view stack, LogLevel level) {
    const std::string report = Log::FormatData(text, stack, level);
    if (report.find("Assets") == std::string::npos) {
        // Line queues the record without going through RaiseFirstError, unlike LineError.
        Log::Line(report, LogLevel::Error);
        return;
    }
    Log::RuntimeErrorReporter reporter;
    {
        LogState& state = kiln::ProcessState<LogState>::Get();
        // The reporter is copied under the lock and called after it is released, so a reporter
        // that calls SetRuntimeErrorReporter does not deadlock.
        std::lock_guard guard(state.reporterLock);
        reporter = state.reporter;
    }
    if (reporter) reporter(report);
    Log::OnKilnError().Raise(text, stack);
}

/// Moves the last run's file aside, starts the writer and hooks the engine's stream; once a run.
void Open(LogState& state) {
    if (state.opening.load(std::memory_order_acquire)) return;
    const std::string home = Log::HomePath();
    // Returns before `opening` is claimed, so that a later call tries again once a folder has been
    // set.
    if (home.empty()) return;
    bool expected = false;
    // Of several threads that get here together one wins the exchange; the others return and may
    // still find asyncLog null. Claiming first also ends the recursion when the engine lines
    // logged below come back through KilnLogCallback, Producer and State.
    if (!state.opening.compare_exchange_strong(expected, true)) return;

    const std::string logPath = Log::LogPath();
    {
        // The error_code overloads keep a failed move from throwing, so the log still opens. The
        // move must come before AsyncLog is given the same path, or this run's file could be the
        // one renamed.
        std::error_code ignored;
        if (std::filesystem::exists(logPath, ignored)) {
            std::filesystem::remove(Log::BackPath(), ignored);
            std::filesystem::rename(logPath, Log::BackPath(), ignored);
        }
    }
    state.writer = std::make_unique<AsyncLog>(logPath);
    // Published before the subscription below, so that an engine message arriving at once already
    // finds the writer.
    state.asyncLog.store(state.writer.get(), std::memory_order_release);
    {
        std::lock_guard guard(state.streamLock);
        state.streamKey = kiln::debug::Subscribe(&Log::KilnLogCallback);
    }

    kiln::debug::Log("--->>> add to kiln log callback");
    const std::string pathLine = Log::NowText() + "\t[log] path: " + logPath;
    kiln::debug::Log(pathLine);
    Log::KilnLine(pathLine);
    kiln::debug::Log(Log::NowText() + "\t[log] persistent data path " + home);
}

LogState& State() {
    LogState& state = kiln::ProcessState<LogState>::Get();
    if (!state.setUp.load(std::memory_order_acquire)) {
        bool expected = false;
        if (state.setUp.compare_exchange_strong(expected, true)) state.errorEvent.Add(&DefaultErrorHandler);
    }
    // Tried on each call, because the folder may become known long after the handler was added;
    // once the log is open this costs one atomic load.
    Open(state);
    return state;
}

bool OnMainThread(const LogState& state) {
    const std::thread::id main = state.mainThread.load(std::memory_order_acquire);
    return main == std::thread::id() || main == std::this_thread::get_id();
}

/// Raises ErrorEvent for the first error of the run, or hands it to the main thread. With `swallow`
/// a handler's failure stays here; either way it leaves the event armed for the next error.
void RaiseFirstError(std::string_view text, std::string_view stack, LogLevel level, bool swallow) {
    LogState& state = State();
    if (!state.errorEvent.HasHandler()) return;
    {
        std::lock_guard guard(state.uploadLock);
        if (state.needToUpload != Upload::Armed) return;
        if (!OnMainThread(state)) {
            state.handedOver = FirstError{std::string(text), std::string(stack), level};
            state.needToUpload = Upload::HandedOver;
            return;
        }
        // Set before the lock is released and the handlers run. A handler that calls LineError
        // re-enters this function, finds Raising and returns; holding uploadLock across Raise
        // would deadlock there instead.
        state.needToUpload = Upload::Raising;
    }
    try {
        state.errorEvent.Raise(text, stack, level);
    } catch (...) {
        {
            std::lock_guard guard(state.uploadLock);
            state.needToUpload = Upload::Armed;
        }
        if (swallow) return;
        throw;
    }
    std::lock_guard guard(state.uploadLock);
    state.needToUpload = Upload::Cleared;
}

}  // namespace

void Log::Init() {
    LogState& state = State();
    // A later call from another thread moves the main thread there, as DispatchOnMainThread also
    // does.
    state.mainThread.store(std::this_thread::get_id(), std::memory_order_release);
}

void Log::Close() {
    LogState& state = State();
    {
        // Unhooks the stream before closing the writer, so engine messages stop coming in first.
        // The zero key makes a second Close, and the destructor, skip Unsubscribe.
        std::lock_guard guard(state.streamLock);
        if (state.streamKey) kiln::debug::Unsubscribe(state.streamKey);
        state.streamKey = 0;
    }
    if (AsyncLog* log = state.asyncLog.load(std::memory_order_acquire)) log->close();
}

void Log::Flush() {
    if (AsyncLog* log = State().asyncLog.load(std::memory_order_acquire)) log->flush();
}

void Log::SetHomePath(std::string folder) {
    LogHome& home = kiln::ProcessState<LogHome>::Get();
    std::lock_guard guard(home.lock);
    home.folder = std::move(folder);
}

std::string Log::HomePath() {
    LogHome& home = kiln::ProcessState<LogHome>::Get();
    std::lock_guard guard(home.lock);
    return home.folder;
}

std::string Log::LogPath() {
    // Built from the current folder, so after a later SetHomePath it can differ from the path the
    // open writer was given.
    return HomePath() + "/log.txt";
}

std::string Log::BackPath() {
    return HomePath() + "/log.bak";
}

void Log::Line(std::string_view text) {
    Producer(LogLevel::Log, {text});
}

void Log::Line(std::string_view text, LogLevel level) {
    Producer(level, {text});
}

void Log::LineError(std::string_view text) {
    // Queued before the event is raised, so the record stands even when a handler throws to the
    // caller.
    Producer(LogLevel::Error, {text});
    RaiseFirstError(text, "no stack", LogLevel::Error, false);
}

// Queues a record and nothing more: even at level Error it does not raise ErrorEvent, which
// LineError and KilnLogCallback do.
void Log::Trace(LogLevel level, const Text& text) {
    const std::string stack = kiln::StackText(text.where);
    Producer(level, {text.text, stack});
}

void Log::Producer(LogLevel level, std::span<const std::string_view> lines) {
    AsyncLog* log = State().asyncLog.load(std::memory_order_acquire);
    if (!log) return;
    // The time is taken on the calling thread, so a record carries the moment it was logged, not
    // the moment it was written.
    log->push(log->MakeRecord(level, AsyncLog::Info::Clock::now(), lines));
}

std::string Log::FormatData(std::string_view text, std::string_view stack, LogLevel level) {
    const std::string_view name = kiln::LogTypeName(level);
    std::string report;
    report.reserve(name.size() + text.size() + stack.size() + 3 * AsyncLog::platformLineEnd.size());
    report.append(name).append(AsyncLog::platformLineEnd);
    report.append(text).append(AsyncLog::platformLineEnd);
    report.append(stack).append(AsyncLog::platformLineEnd);
    return report;
}

std::string_view Log::GetPlatform(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::IPhonePlayer: return "Ios";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::WindowsEditor: return "EditorWin";
        default: return "OtherPlatform";
    }
}

Log::ErrorEventType& Log::ErrorEvent() {
    return State().errorEvent;
}

Log::KilnErrorLogEvent& Log::OnKilnError() {
    return State().onKilnError;
}

void Log::SetRuntimeErrorReporter(RuntimeErrorReporter reporter) {
    LogState& state = State();
    std::lock_guard guard(state.reporterLock);
    state.reporter = std::move(reporter);
}

// Takes over what RaiseFirstError left behind. For example, a worker's error sets HandedOver; the
// next frame moves it out, sets Raising, runs the handlers unlocked and ends in Cleared, or in
// Armed if a handler threw.
void Log::DispatchOnMainThread() {
    LogState& state = State();
    state.mainThread.store(std::this_thread::get_id(), std::memory_order_release);
    FirstError error;
    {
        std::lock_guard guard(state.uploadLock);
        // The usual exit on a frame with nothing waiting.
        if (state.needToUpload != Upload::HandedOver || !state.handedOver) return;
        error = std::move(*state.handedOver);
        state.handedOver.reset();
        state.needToUpload = Upload::Raising;
    }
    bool raised = false;
    try {
        state.errorEvent.Raise(error.text, error.stack, error.level);
        raised = true;
    } catch (...) {
        // As for an engine error: the frame goes on, and the next error raises the event again.
    }
    std::lock_guard guard(state.uploadLock);
    state.needToUpload = raised ? Upload::Cleared : Upload::Armed;
}

void Log::KilnLogCallback(std::string_view text, std::string_view stack, LogLevel level) {
    try {
        // Queued first, so a failing handler cannot cost the record.
        Producer(level, {text, stack});
        if (level == LogLevel::Error || level == LogLevel::Exception)
            RaiseFirstError(text, stack, level, true);
    } catch (...) {
        // The engine's logging must never fail because of the log.
    }
}

}  // namespace hbr
