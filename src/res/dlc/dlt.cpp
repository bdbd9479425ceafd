/*
 * Raw pointers in the queues pass each download, with its ownership, from thread to thread.
 * ApplyDownload queues a task; Run, on the work thread, pairs it with a worker, and StartTask
 * launches a request thread that opens the stream and queues the response. Run then lets
 * ReadResponse pull the body through WriteBody and queue one finished or failed result, after
 * which Finish frees the response and returns the worker. GetFinishSession and GetErrorSession
 * take those results on the main thread and drop the session from its running map.
 */
#include "res/dlc/dlt.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "kiln/io/file_writer.h"
#include "kiln/net/http_stream.h"
#include "res/dlc/background_thread.h"
#include "services/md5_digest.h"

namespace hbr {

// The worker holds its task until Finish, or a failed start, deletes it; request only points at
// the response. The buffer starts uninitialised, as only bytes already read into it are used.
struct DLT::Worker {
    Response* request = nullptr;
    Task* task = nullptr;
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(BUFF_SIZE);
};

/// The answer to a started task, handed from its request thread to the work thread.
struct DLT::Response {
    Worker* worker = nullptr;
    std::unique_ptr<kiln::net::HttpStream> stream;
    std::exception_ptr failure;  ///< Why there is no stream.
    std::thread thread;          ///< The request thread, which ends once it has handed this over.
};

namespace {

/// Empties a queue of owned items.
template <class T>
void DeleteAll(LockFreeQueue<T*>& queue) {
    T* item = nullptr;
    while (queue.Dequeue(item)) delete item;
}

}  // namespace

DLT::DLT() = default;

DLT::~DLT() {
    Stop();
    // Stop has joined the threads, so nothing else touches the queues now. What remains, such as
    // tasks never started, is owned by its queue entry alone.
    DeleteAll(taskQueue);
    DeleteAll(errorMsg);
    DeleteAll(logMsg);
}

void DLT::Init(int workerCount, ReadCallBack callBack) {
    if (workThread.joinable() || stopped) throw std::logic_error("the download engine starts once");
    readCallBack = std::move(callBack);
    for (int i = 0; i < workerCount; ++i) NewWorker();
    workThread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void DLT::Log(std::string line) {
    logMsg.Enqueue(new std::string(std::move(line)));
}

// ---- the main thread's side ----

void DLT::ApplyDownload(const std::string& url, const std::string& tarPath, std::int32_t session,
                        const std::string& hash) {
    auto task = std::make_unique<Task>(Task{session, url, tarPath, hash, {}});
    // This copy of the stop source shares its state with the task's own, so Abandon reaches the
    // task wherever it is. The task is queued last because the work thread may delete it as soon
    // as it has it.
    running.insert_or_assign(session, task->stop);
    Log("ApplyDownload " + url + tarPath + "  " + std::to_string(session));
    taskQueue.Enqueue(task.release());
}

void DLT::NewWorker() {
    // The vector owns the worker and the queue only lends it; its address stays the same when the
    // vector grows.
    workers.push_back(std::make_unique<Worker>());
    workerList.Enqueue(workers.back().get());
}

void DLT::Abandon(std::int32_t session) {
    const auto found = running.find(session);
    if (found == running.end()) return;
    found->second.request_stop();
    running.erase(found);
}

std::int32_t DLT::GetFinishSession() {
    std::int32_t session = -1;
    if (!finishSession.Dequeue(session)) return -1;
    running.erase(session);
    return session;
}

std::optional<DLT::DLError> DLT::GetErrorSession() {
    DLError* error = nullptr;
    if (!errorMsg.Dequeue(error)) return std::nullopt;
    std::unique_ptr<DLError> owned(error);
    running.erase(owned->session);
    return std::move(*owned);
}

std::optional<std::string> DLT::GetLogMsg() {
    std::string* line = nullptr;
    if (!logMsg.Dequeue(line)) return std::nullopt;
    std::unique_ptr<std::string> owned(line);
    return std::move(*owned);
}

void DLT::Stop() {
    if (stopped) return;
    stopped = true;
    // This comes before the join because the work thread may be waiting in a body read.
    for (auto& [session, stop] : running) stop.request_stop();
    running.clear();
    if (workThread.joinable()) {
        workThread.request_stop();
        _eventWork.Close();
        _eventRead.Close();
        workThread.join();
    }
    // Requests still out were stopped above and hand their answers over at once.
    while (requestsOut.load(std::memory_order_acquire) > 0) {
        Response* response = nullptr;
        if (respRet.Dequeue(response))
            Finish(response);
        else
            std::this_thread::sleep_for(IdleWake);
    }
}

// ---- the work thread ----

void DLT::Run(std::stop_token stop) {
    EnterBackground("hbr-download");
    while (!stop.stop_requested()) {
        // The wait is also the polling interval, since an arriving response signals nothing: an
        // idle engine notices one after about 1 ms. A signal that finds no free worker is spent,
        // and the task stays queued for a later signal.
        if (_eventWork.WaitFor(IdleWake)) {
            Worker* worker = nullptr;
            if (workerList.Dequeue(worker)) {
                Task* task = nullptr;
                if (taskQueue.Dequeue(task))
                    StartTask(*worker, task);
                else
                    workerList.Enqueue(worker);
            }
        }
        Response* response = nullptr;
        if (respRet.Dequeue(response)) {
            ReadResponse(response);
            Finish(response);
        }
    }
}

void DLT::StartTask(Worker& worker, Task* task) {
    Log("StartTask1 " + task->url + task->tarPath);
    worker.task = task;
    worker.request = nullptr;
    try {
        if (task->stop.stop_requested())
            throw kiln::net::HttpError(kiln::net::Failure::Cancelled, 0, "Request aborted");
        if (!kiln::net::HttpStream::Accepts(task->url))
            throw std::invalid_argument("not an http(s) address: " + task->url);
        // Nothing unchecked is kept: without a published md5 there is nothing to check against.
        if (task->hash.empty()) throw std::invalid_argument("no published md5 for " + task->tarPath);
        auto response = std::make_unique<Response>();
        response->worker = &worker;
        // Finish takes this count back and Stop waits for zero. A thread that fails to start never
        // reaches Finish, so the catch below takes it back instead.
        requestsOut.fetch_add(1, std::memory_order_relaxed);
        try {
            // The new thread may queue the response before this assignment is done. Only the work
            // thread, busy here until StartTask returns, could dequeue it meanwhile.
            response->thread =
                std::thread(&DLT::GetResponse, this, response.get(), task->url, task->stop.get_token());
        } catch (const std::exception&) {
            requestsOut.fetch_sub(1, std::memory_order_relaxed);
            throw;
        }
        worker.request = response.release();
    } catch (const std::exception& error) {
        Log("StartTask " + task->url + " ERROR " + error.what());
        Fail(task->session, error);
        worker.task = nullptr;
        delete task;
        workerList.Enqueue(&worker);
    }
}

void DLT::GetResponse(Response* response, std::string url, std::stop_token stop) {
    try {
        kiln::net::Timeouts timeouts;
        timeouts.connect = RequestTimeOut;
        timeouts.response = RequestTimeOut;
        response->stream = kiln::net::HttpStream::Open(url, timeouts, std::move(stop));
    } catch (const std::exception&) {
        // An exception leaving a thread function would terminate the process, so it travels in the
        // response and ReadResponse rethrows it.
        response->failure = std::current_exception();
    }
    respRet.Enqueue(response);
}

void DLT::ReadResponse(Response* response) {
    response->thread.join();
    Worker& worker = *response->worker;
    const Task& task = *worker.task;
    try {
        if (response->failure) std::rethrow_exception(response->failure);
        Log("GetRequestStreamCallback " + task.url + task.tarPath + " " + task.hash);
        if (WriteBody(*response, worker, task)) {
            finishSession.Enqueue(task.session);
        } else {
            Log("ReadResponseStream " + task.url + " error MD5ERROR");
            errorMsg.Enqueue(new DLError{task.session, "MD5ERROR", 0});
        }
    } catch (const std::exception& error) {
        Log("ReadResponseStream " + task.url + " error " + error.what());
        Fail(task.session, error);
    }
}

bool DLT::WriteBody(Response& response, Worker& worker, const Task& task) {
    const std::filesystem::path target(task.tarPath);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    kiln::io::FileWriter file(target);
    Md5Digest digest;
    char* const buffer = worker.buffer.get();
    const auto put = [&](std::size_t count) {
        const std::string_view bytes(buffer, count);
        file.Write(bytes);
        digest.Update(bytes);
    };
    kiln::net::HttpStream& body = *response.stream;
    std::size_t read = body.Read({buffer, READ_SIZE});
    std::size_t buffered = read;
    while (read > 0) {
        if (readCallBack) readCallBack(task.session, static_cast<std::int32_t>(read));
        // With at most 8192 bytes per read and 100 ms between reads, a background body is held to
        // about 80 KiB per second.
        if (IsBackGround()) _eventRead.WaitFor(BackGroundPause);
        // Flushing here keeps room for one more full read, so the next one cannot run past the
        // buffer. With full reads, 127 of them leave 1,040,384 bytes; another 8192 would reach
        // BUFF_SIZE, 1,048,576, so the buffer is written out and filling restarts at 0.
        if (buffered + READ_SIZE >= BUFF_SIZE) {
            put(buffered);
            buffered = 0;
        }
        read = body.Read({buffer + buffered, READ_SIZE});
        buffered += read;
    }
    if (buffered > 0) put(buffered);
    response.stream.reset();
    // A mismatch leaves the temporary file to the writer, which removes it.
    if (digest.HexDigest() != task.hash) return false;
    file.Commit();
    return true;
}

void DLT::Fail(std::int32_t session, const std::exception& error) {
    const auto* web = dynamic_cast<const kiln::net::HttpError*>(&error);
    errorMsg.Enqueue(new DLError{session, error.what(), web ? static_cast<std::int32_t>(web->Kind()) : 0});
}

void DLT::Finish(Response* response) {
    // ReadResponse has already joined its thread; a response drained by Stop has not, and
    // destroying a joinable thread would terminate the process.
    if (response->thread.joinable()) response->thread.join();
    Worker* worker = response->worker;
    delete worker->task;
    worker->task = nullptr;
    worker->request = nullptr;
    delete response;
    requestsOut.fetch_sub(1, std::memory_order_release);
    workerList.Enqueue(worker);
}

}  // namespace hbr
