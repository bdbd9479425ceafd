#pragma once
// The download engine of on-demand bundles. One work thread, at the lowest priority, pairs queued tasks
// with free workers and reads the answers; each worker holds one HTTP request and a buffer of BUFF_SIZE
// bytes that it keeps for its life. A started task's GET waits for the head of its answer on a request
// thread of its own, which only hands the answer over; bodies are then read on the work thread, one
// after the other, in reads of at most READ_SIZE bytes.
//
// A body is written under a temporary name beside its target and hashed as it is written. Only a body
// whose md5 is the expected one is synced and renamed over the target: a failed, cut or mismatching
// download leaves no file and never touches the one that was there. A task without an expected md5 is
// refused before anything is fetched.
//
// Results cross to the main thread through lock-free queues: finished sessions, errors and log lines,
// which the controller takes once a frame. The read callback runs on the work thread after every read.
// At most one task starts per signal of the work event; the controller signals once a frame while its
// downloads run. In background mode (the default) every read is followed by a pause of 100 ms.
//
// Stop (also the destructor) ends every request and wait at once and joins every thread of the engine.
// An abandoned session's request ends too, so that a body stalled on the one work thread holds up no one.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "res/dlc/auto_reset_event.h"
#include "services/lock_free_queue.h"

namespace hbr {

class DLT {
public:
    static constexpr std::size_t BUFF_SIZE = 0x100000;  ///< Bytes of every worker's buffer.
    static constexpr std::size_t READ_SIZE = 8192;      ///< The most bytes asked of the body at once.
    /// Bounds getting the head of the answer, not reading its body.
    static constexpr std::chrono::milliseconds RequestTimeOut{5000};
    static constexpr std::chrono::milliseconds BackGroundPause{100};
    static constexpr std::chrono::milliseconds IdleWake{1};

    /// One download.
    struct Task {
        std::int32_t session = 0;
        std::string url;
        std::string tarPath;    ///< The full path of the target file.
        std::string hash;       ///< The expected lower-case hex md5 of the whole file.
        std::stop_source stop;  ///< Requested when the session is abandoned or the engine stops.
    };

    /// A failed download.
    struct DLError {
        std::int32_t session = 0;
        std::string err;
        /// The web failure's kind (kiln::net::Failure), 0 for a failure that was no web failure.
        std::int32_t webStatus = 0;
    };

    using ReadCallBack = std::function<void(std::int32_t session, std::int32_t count)>;

    DLT();
    ~DLT();
    DLT(const DLT&) = delete;
    DLT& operator=(const DLT&) = delete;

    /// Once: makes the workers and starts the work thread. Every later log line of the engine goes to
    /// the queue that GetLogMsg empties.
    void Init(int workerCount, ReadCallBack readCallBack);

    // Main thread:
    void ApplyDownload(const std::string& url, const std::string& tarPath, std::int32_t session,
                       const std::string& hash);
    /// One more worker, with its own buffer, for a pool whose worker still serves an abandoned request.
    void NewWorker();
    /// Ends the session's request wherever it is; its result, a cancellation, still arrives.
    void Abandon(std::int32_t session);
    /// The oldest finished session, or -1.
    std::int32_t GetFinishSession();
    std::optional<DLError> GetErrorSession();
    std::optional<std::string> GetLogMsg();
    void SetBackGround(bool flag) { isBackGround.store(flag, std::memory_order_relaxed); }
    bool IsBackGround() const { return isBackGround.load(std::memory_order_relaxed); }
    /// Lets the work thread start one queued task.
    void SignalWork() { _eventWork.Set(); }
    /// Ends every request and joins every thread; queued tasks are dropped. Idempotent.
    void Stop();

    /// Workers made so far.
    std::size_t WorkerCount() const { return workers.size(); }

private:
    struct Worker;
    struct Response;

    void Log(std::string line);
    void Run(std::stop_token stop);
    void StartTask(Worker& worker, Task* task);
    void GetResponse(Response* response, std::string url, std::stop_token stop);
    void ReadResponse(Response* response);
    /// Reads the body into the target; false when its md5 is not the expected one.
    bool WriteBody(Response& response, Worker& worker, const Task& task);
    void Fail(std::int32_t session, const std::exception& error);
    /// Joins the request thread and frees the answer; its worker is free again.
    void Finish(Response* response);

    LockFreeQueue<Task*> taskQueue;
    LockFreeQueue<Worker*> workerList;
    LockFreeQueue<Response*> respRet;
    LockFreeQueue<std::int32_t> finishSession;
    LockFreeQueue<DLError*> errorMsg;
    LockFreeQueue<std::string*> logMsg;
    AutoResetEvent _eventWork;
    AutoResetEvent _eventRead;  ///< Nothing signals it: waiting on it is the background pause.
    std::atomic<bool> isBackGround{true};
    ReadCallBack readCallBack;
    std::atomic<int> requestsOut{0};  ///< Answers not yet freed, from the start of their request.

    // Main thread only:
    std::vector<std::unique_ptr<Worker>> workers;
    std::unordered_map<std::int32_t, std::stop_source> running;  ///< Sessions whose result is not taken.
    bool stopped = false;

    std::jthread workThread;
};

}  // namespace hbr
