#pragma once
// The log writer: records from any thread go on a queue, and one thread appends them to the file.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kiln/core/log_stream.h"
#include "services/lock_free_queue.h"

namespace hbr {

/// The engine's message level; its names are written into the log file.
using LogLevel = kiln::LogType;

class AsyncLog {
public:
    /// What follows each record in the file, after its own CR LF: the platform's line end.
#ifdef _WIN32
    static constexpr std::string_view platformLineEnd = "\r\n";
#else
    static constexpr std::string_view platformLineEnd = "\n";
#endif

    /// One queued record: its level, the time it was queued, and its lines, the first of which is the
    /// message and each further one an extra line (a stack text, say). A record and its texts are one
    /// allocation, so that making one costs the logging thread little.
    class Info {
    public:
        using Clock = std::chrono::system_clock;
        struct Free {
            void operator()(Info* record) const noexcept;
        };
        using Ptr = std::unique_ptr<Info, Free>;

        static Ptr Make(LogLevel type, Clock::time_point time, std::span<const std::string_view> lines);
        static Ptr Make(LogLevel type, Clock::time_point time,
                        std::initializer_list<std::string_view> lines) {
            return Make(type, time, std::span<const std::string_view>(lines.begin(), lines.size()));
        }

        LogLevel Type() const { return type; }
        Clock::time_point Time() const { return time; }
        std::size_t LineCount() const { return count; }
        std::string_view Line(std::size_t index) const;

    private:
        friend class AsyncLog;

        Info(LogLevel type, Clock::time_point time, std::size_t count, bool pooled)
            : type(type), time(time), count(count), pooled(pooled) {}
        static std::size_t Size(std::span<const std::string_view> lines);
        static Ptr Build(void* block, bool pooled, LogLevel type, Clock::time_point time,
                         std::span<const std::string_view> lines);

        LogLevel type;
        Clock::time_point time;
        std::size_t count;    ///< Followed in the same block by `count` lengths, then the texts.
        bool pooled;          ///< A block of blockSize bytes, which the writer gives back for reuse.
        bool closes = false;  ///< "Log service close": the writer writes nothing after it.
    };

    /// Starts the writer thread on `outputFile`, which it opens for appending (and creates).
    explicit AsyncLog(std::string outputFile);
    /// Closes the log if that has not been done, waits for the writer to end and drops what it never wrote.
    ~AsyncLog();
    AsyncLog(const AsyncLog&) = delete;
    AsyncLog& operator=(const AsyncLog&) = delete;

    /// A record like Info::Make's; a small one reuses a block that the writer has given back, so that
    /// logging in steady use does not reach the allocator.
    Info::Ptr MakeRecord(LogLevel type, Info::Clock::time_point time,
                         std::span<const std::string_view> lines);

    /// Queues a record; never waits for the disk. Once the writer has ended the record is dropped.
    void push(Info::Ptr record);
    /// Wakes the writer, so that what is queued is written now.
    void flush();
    /// Queues "Log service close" as the last record, then lets the writer write it and end.
    void close();
    /// Logs "ThreadState:" and the writer thread's state to the engine's log.
    void state() const;

    const std::string& filepath() const {
        return path;
    }

private:
    /// Wakes a waiting thread; an auto-reset signal unsets itself when a wait sees it.
    class Signal {
    public:
        explicit Signal(bool autoReset) : autoReset(autoReset) {}
        void Set();
        /// Whether the signal was set within `timeout`.
        bool Wait(std::chrono::milliseconds timeout);
        bool IsSet();

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool set = false;
        const bool autoReset;
    };

    /// The lock-free queue of records; records still in it when the log goes are freed.
    class RecordQueue : public LockFreeQueue<Info*> {
    public:
        ~RecordQueue();
    };

    /// Blocks of written records, back for reuse. The writer gives them back by the batch.
    class BlockPool {
    public:
        ~BlockPool();
        void* Take();
        void Give(std::vector<void*>& blocks);

    private:
        std::mutex lock;
        std::vector<void*> spare;
    };

    static constexpr std::size_t blockSize = 256;

    enum class ThreadState { Unstarted, Running, Waiting, Stopped };

    class LogRecord;

    void RunLog();
    /// Writes every queued record to `file`, up to the closing one; false after a write error.
    bool WriteQueued(LogRecord& format, int file);
    /// Frees a record that the writer is done with, or keeps its block for reuse.
    void Release(Info* record);

    std::string path;
    BlockPool blocks;
    RecordQueue lfq;
    Signal _eventExit{false};
    Signal _eventFlush{true};
    // What every push reads and counts lives on a line of its own, away from what the writer changes.
    alignas(64) std::atomic<bool> accepting{
        true};  ///< Cleared when the writer ends: nothing would write a record then.
    std::atomic<unsigned> pushed{0};
    alignas(64) std::atomic<ThreadState> threadState{ThreadState::Unstarted};
    std::string sb;                  ///< The writer's text of the current batch.
    std::vector<void*> spentBlocks;  ///< The writer's: blocks written, not yet given back.
    bool closeWritten = false;       ///< The writer's: the closing record is in the file.
    std::atomic<bool> closing{false};
    std::thread logThread;
};

}  // namespace hbr
