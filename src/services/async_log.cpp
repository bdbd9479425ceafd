#include "services/async_log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "services/regex.h"

namespace hbr {
namespace {

// A batch is written out whenever this much text has gathered, and once more at its end.
constexpr std::size_t writeChunk = 256 * 1024;
// The writer is woken early every so many records, so that a burst is written while it is made.
constexpr unsigned wakeEvery = 4096;
constexpr auto flushInterval = std::chrono::milliseconds(500);

/// Drops a leading date and time from a message: "2024/05/06 07:08:09 pm hello" becomes "hello".
/// Three numbers with one character between them, white space, three more numbers, one character,
/// white space, and an optional lower-case "am" or "pm" with white space; the dot matches line breaks.
class DateTimeRegex {
public:
    std::string_view operator()(std::string_view message) const {
        // Every match starts with a digit; most messages do not, and cost one comparison.
        if (message.empty() || message[0] < '0' || message[0] > '9') return message;
        if (regex.Match(message) < 4) return message;
        return regex.Group(message, 3);
    }

private:
    // A long run of digits makes the numbers split in many ways; such a message keeps its text.
    Regex regex{R"(^\d+.\d+.\d+\s+\d+.\d+.\d+.\s+((am|pm)\s+)?(.+)$)",
                {.dotAll = true, .jit = true, .matchLimit = 100000}};
};

/// Appends `text` with each run of CR and LF characters replaced by CR, LF, "|", TAB.
void AppendContinued(std::string& out, std::string_view text) {
    const char* at = text.data();
    const char* end = at + text.size();
    // The next CR and the next LF, each found once: a text full of one and free of the other stays linear.
    const char* nextCr = static_cast<const char*>(std::memchr(at, '\r', text.size()));
    const char* nextLf = static_cast<const char*>(std::memchr(at, '\n', text.size()));
    while (true) {
        const char* stop = !nextCr ? nextLf : !nextLf ? nextCr : std::min(nextCr, nextLf);
        if (!stop) break;
        out.append(at, stop);
        out.append("\r\n|\t");
        at = stop;
        while (at < end && (*at == '\r' || *at == '\n')) ++at;
        if (nextCr && nextCr < at) nextCr = static_cast<const char*>(std::memchr(at, '\r', end - at));
        if (nextLf && nextLf < at) nextLf = static_cast<const char*>(std::memchr(at, '\n', end - at));
    }
    out.append(at, end);
}

}  // namespace

/// Forms record texts; belongs to the writer thread.
class AsyncLog::LogRecord {
public:
    void Append(std::string& out, const AsyncLog::Info& record) {
        if (record.LineCount() == 0) {
            out.append("Log ToString Error");
            out.append("the record has no message");
            out.append(AsyncLog::platformLineEnd);
            return;
        }
        AppendTime(out, record.Time());
        out += '\t';
        out.append(kiln::LogTypeName(record.Type()));
        out += '\t';
        const std::string_view message = record.Line(0);
        if (!message.empty() && message[0] >= '0' && message[0] <= '9') {
            scratch.clear();
            AppendContinued(scratch, message);
            out.append(strip(scratch));
        } else {
            AppendContinued(out, message);
        }
        out.append("\r\n");
        for (std::size_t i = 1; i < record.LineCount(); ++i) {
            out.append("|\t");
            AppendContinued(out, record.Line(i));
            out.append("\r\n");
        }
        out.append(AsyncLog::platformLineEnd);
    }

private:
    /// "yyyy-MM-dd HH:mm:ss.fff" in local time; the text up to the second is made once a second.
    void AppendTime(std::string& out, AsyncLog::Info::Clock::time_point time) {
        using namespace std::chrono;
        const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch()).count();
        long long second = sinceEpoch / 1000;
        int millisecond = static_cast<int>(sinceEpoch % 1000);
        if (millisecond < 0) {
            millisecond += 1000;
            --second;
        }
        if (second != cachedSecond || cachedLength == 0) {
            const std::time_t clock = static_cast<std::time_t>(second);
            std::tm local{};
            localtime_r(&clock, &local);
            cachedLength = std::strftime(cached, sizeof cached, "%Y-%m-%d %H:%M:%S.", &local);
            cachedSecond = second;
        }
        out.append(cached, cachedLength);
        const char digits[3] = {static_cast<char>('0' + millisecond / 100),
                                static_cast<char>('0' + millisecond / 10 % 10),
                                static_cast<char>('0' + millisecond % 10)};
        out.append(digits, 3);
    }

    DateTimeRegex strip;
    std::string scratch;
    long long cachedSecond = 0;
    char cached[40] = {};
    std::size_t cachedLength = 0;
};

namespace {

bool WriteAll(int file, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(file, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// A record's block: the Info, then its line lengths, then the texts one after another.
std::size_t AsyncLog::Info::Size(std::span<const std::string_view> lines) {
    std::size_t size = sizeof(Info) + lines.size() * sizeof(std::size_t);
    for (std::string_view line : lines) size += line.size();
    return size;
}

AsyncLog::Info::Ptr AsyncLog::Info::Build(void* block, bool pooled, LogLevel type, Clock::time_point time,
                                          std::span<const std::string_view> lines) {
    Info* record = new (block) Info(type, time, lines.size(), pooled);
    auto* lengths = reinterpret_cast<std::size_t*>(record + 1);
    char* text = reinterpret_cast<char*>(lengths + lines.size());
    for (std::string_view line : lines) {
        *lengths++ = line.size();
        if (!line.empty()) std::memcpy(text, line.data(), line.size());
        text += line.size();
    }
    return Ptr(record);
}

AsyncLog::Info::Ptr AsyncLog::Info::Make(LogLevel type, Clock::time_point time,
                                         std::span<const std::string_view> lines) {
    return Build(::operator new(Size(lines)), false, type, time, lines);
}

AsyncLog::Info::Ptr AsyncLog::MakeRecord(LogLevel type, Info::Clock::time_point time,
                                         std::span<const std::string_view> lines) {
    if (Info::Size(lines) > blockSize) return Info::Make(type, time, lines);
    void* block = blocks.Take();
    return Info::Build(block ? block : ::operator new(blockSize), true, type, time, lines);
}

AsyncLog::BlockPool::~BlockPool() {
    for (void* block : spare) ::operator delete(block);
}

void* AsyncLog::BlockPool::Take() {
    std::lock_guard guard(lock);
    if (spare.empty()) return nullptr;
    void* block = spare.back();
    spare.pop_back();
    return block;
}

void AsyncLog::BlockPool::Give(std::vector<void*>& blocks) {
    // Enough to cover a burst; beyond it, blocks go back to the allocator.
    constexpr std::size_t kept = 1 << 16;
    {
        std::lock_guard guard(lock);
        while (!blocks.empty() && spare.size() < kept) {
            spare.push_back(blocks.back());
            blocks.pop_back();
        }
    }
    for (void* block : blocks) ::operator delete(block);
    blocks.clear();
}

void AsyncLog::Info::Free::operator()(Info* record) const noexcept {
    record->~Info();
    ::operator delete(record);
}

std::string_view AsyncLog::Info::Line(std::size_t index) const {
    const auto* lengths = reinterpret_cast<const std::size_t*>(this + 1);
    const char* text = reinterpret_cast<const char*>(lengths + count);
    for (std::size_t i = 0; i < index; ++i) text += lengths[i];
    return {text, lengths[index]};
}

void AsyncLog::Signal::Set() {
    {
        std::lock_guard guard(lock);
        set = true;
    }
    changed.notify_one();
}

bool AsyncLog::Signal::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    const bool seen = changed.wait_for(guard, timeout, [this] { return set; });
    if (seen && autoReset) set = false;
    return seen;
}

bool AsyncLog::Signal::IsSet() {
    std::lock_guard guard(lock);
    return set;
}

AsyncLog::RecordQueue::~RecordQueue() {
    Info::Free free;
    Info* record = nullptr;
    while (Dequeue(record)) free(record);
}

AsyncLog::AsyncLog(std::string outputFile) : path(std::move(outputFile)) {
    sb.reserve(1024);
    logThread = std::thread([this] { RunLog(); });
}

AsyncLog::~AsyncLog() {
    close();
    if (logThread.joinable()) logThread.join();
}

void AsyncLog::push(Info::Ptr record) {
    if (!record || !accepting.load(std::memory_order_acquire)) return;
    lfq.Enqueue(record.release());
    if (pushed.fetch_add(1, std::memory_order_relaxed) % wakeEvery == wakeEvery - 1) _eventFlush.Set();
}

void AsyncLog::flush() {
    _eventFlush.Set();
}

void AsyncLog::close() {
    if (closing.exchange(true, std::memory_order_acq_rel)) return;
    const std::string_view line = "Log service close";
    Info::Ptr record = MakeRecord(LogLevel::Log, Info::Clock::now(), {&line, 1});
    record->closes = true;
    push(std::move(record));
    // Whatever comes later would land after the closing record; the writer is ending, so it is dropped.
    accepting.store(false, std::memory_order_release);
    _eventFlush.Set();
    _eventExit.Set();
}

void AsyncLog::state() const {
    std::string_view name = "Unstarted";
    switch (threadState.load(std::memory_order_acquire)) {
        case ThreadState::Unstarted: name = "Unstarted"; break;
        case ThreadState::Running: name = "Running"; break;
        case ThreadState::Waiting: name = "Waiting"; break;
        case ThreadState::Stopped: name = "Stopped"; break;
    }
    kiln::debug::Log("ThreadState:" + std::string(name));
}

void AsyncLog::Release(Info* record) {
    if (record->pooled) {
        record->~Info();
        spentBlocks.push_back(record);
        if (spentBlocks.size() >= 1024) blocks.Give(spentBlocks);
    } else {
        Info::Free()(record);
    }
}

bool AsyncLog::WriteQueued(LogRecord& format, int file) {
    // Taken by the batch, so that the loggers at the queue's other end meet the writer seldom.
    std::array<Info*, 256> batch;
    bool any = false;
    while (!closeWritten) {
        const std::size_t taken = lfq.Dequeue(std::span(batch));
        if (taken == 0) break;
        for (Info* record : std::span(batch).first(taken)) {
            // Records that a logger queued while the log was closing come after the closing one:
            // nothing follows it into the file.
            if (!closeWritten) format.Append(sb, *record);
            if (record->closes) closeWritten = true;
            Release(record);
        }
        any = true;
        if (sb.size() >= writeChunk) {
            if (!WriteAll(file, sb)) return false;
            sb.clear();
        }
    }
    if (!spentBlocks.empty()) blocks.Give(spentBlocks);
    if (any && !sb.empty()) {
        if (!WriteAll(file, sb)) return false;
        sb.clear();
    }
    return true;
}

void AsyncLog::RunLog() {
    threadState.store(ThreadState::Running, std::memory_order_release);
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        accepting.store(false, std::memory_order_release);
        threadState.store(ThreadState::Stopped, std::memory_order_release);
        return;
    }
    LogRecord format;
    bool healthy = true;
    while (healthy) {
        threadState.store(ThreadState::Waiting, std::memory_order_release);
        _eventFlush.Wait(flushInterval);
        threadState.store(ThreadState::Running, std::memory_order_release);
        healthy = WriteQueued(format, file);
        if (healthy && !closeWritten && _eventExit.IsSet()) {
            WriteQueued(format, file);
            break;
        }
        if (closeWritten) break;
    }
    // After a write error nothing more reaches the file; callers go on logging into nothing.
    accepting.store(false, std::memory_order_release);
    if (!spentBlocks.empty()) blocks.Give(spentBlocks);
    ::close(file);
    threadState.store(ThreadState::Stopped, std::memory_order_release);
}

}  // namespace hbr
