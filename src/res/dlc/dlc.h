#pragma once
// The on-demand content checker: the main thread's side of bundles that the scripts download during
// play. It knows per bundle file whether it is present, needed or being downloaded, checks files by md5
// against the bundle manifest's on-demand list (with a cache that a background thread fills at start),
// numbers download sessions and hands each to the download engine, and once a frame turns the engine's
// results into three lists that the scripts drain: finished sessions, errors and bytes read.
//
// A state is kept per target path (the patches folder joined with the bundle name): absent (never
// checked), -1 present (checked, or its download finished; final), 0 needed (missing, different, or its
// last download failed or was abandoned), or n > 0 while download session n runs. Session numbers are
// never reused in a process, across game restarts too.
//
// Each bundle loader makes one and calls Update from its tick; Inst() is the one made last. Everything
// but the pre-scan and the read callback runs on the main thread. Destroying it ends its downloads and
// joins its threads.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "res/dlc/dlt.h"
#include "services/lock_free_queue.h"
#include "services/manifest/res_index.h"

namespace hbr {

class DLC {
public:
    /// A failed download, for the scripts.
    struct DLCError {
        std::string name;  ///< The file name of the target, without its folders.
        std::string err;   ///< "TIMEOUT", "MD5ERROR", or the failure's message.
        std::int32_t session = 0;
        std::int32_t webStatus = 0;  ///< The web failure's kind; 0 when there is none.
    };
    /// Bytes delivered by one read of a body (not a running total). It crosses threads in a lock-free
    /// queue, which needs it trivially constructible here.
    struct DLCReadData {
        std::int32_t session;
        std::int32_t count;
    };
    using Bundles = res::TextMap<std::string, DLCBundles>;

    static constexpr int Workers = 3;
    static constexpr int MostLogLinesPerFrame = 5;
    static constexpr int MostReadsPerFrame = 5;

    DLC() = default;
    ~DLC();
    DLC(const DLC&) = delete;
    DLC& operator=(const DLC&) = delete;

    /// Once: removes the temporary files that downloads of the listed bundles cut short by the end of an
    /// earlier run left beside them, starts the download engine, becomes Inst(), keeps the on-demand
    /// list by name and starts the md5 pre-scan of the on-demand bundles of HbrGlobal's bundle manifest
    /// that are on disk.
    void Init(const Bundles& DLCDesc);
    /// The controller made last, or null.
    static DLC* Inst();

    /// The pre-scan has finished.
    bool IsReady() const { return isReady.load(std::memory_order_acquire); }
    /// Whether the bundle is on disk and current; the answer is recorded. Without `hash` the listed md5
    /// is used; a bundle with neither is present when its file exists. A name that would leave the
    /// patches folder throws std::invalid_argument.
    bool CheckBundle(const std::string& bundle, const std::optional<std::string>& hash = std::nullopt);
    /// -1 for a bundle known present, the running session for one being downloaded, else the number of a
    /// new session. A bundle never checked is downloaded, a good copy or not.
    std::int32_t ApplyDlBundle(const std::string& bundle);
    void SetBackGround(bool flag) { dlt.SetBackGround(flag); }
    /// Abandons a running session as timed out: an error record "TIMEOUT", and one more worker for the
    /// engine. A session that does not run only logs.
    void SetTimeOut(std::int32_t session);
    /// The per-frame step: while sessions run, one finished session and one error taken from the engine,
    /// the engine's work signalled, and a few of its log lines and read records moved on.
    void Update();

    // The lists that the scripts drain and empty.
    std::vector<std::int32_t>& FinishSession() { return finishSession; }
    std::vector<DLCError>& ErrMSg() { return errMsg; }
    std::vector<DLCReadData>& ReadCountMsg() { return readCountMsg; }

    /// The state of a bundle's target path, or none when it has none.
    std::optional<std::int32_t> StateOf(const std::string& bundle) const;
    const DLT& Engine() const { return dlt; }

private:
    std::string TargetPath(const std::string& bundle) const;
    void ProcessDlSuc(std::int32_t session);
    void ProcessDlError(const DLT::DLError& error);
    /// On the download thread.
    void ProcessReadCallBack(std::int32_t session, std::int32_t count);
    /// On the pre-scan thread.
    void PreScan(std::stop_token stop, std::vector<std::string> paths);
    std::optional<std::string> CachedMd5(const std::string& path);
    /// Ends the running session's bookkeeping; its target path, or none when it was not running.
    std::optional<std::string> EndSession(std::int32_t session, std::int32_t state);

    std::unordered_map<std::string, std::int32_t> dlMsg;
    std::unordered_map<std::int32_t, std::string> sessionMsg;
    std::vector<std::int32_t> allActiveSession;
    std::vector<std::int32_t> finishSession;
    std::vector<DLCError> errMsg;
    std::vector<DLCReadData> readCountMsg;
    LockFreeQueue<DLCReadData> _readMsg;
    Bundles DLCDesc;

    std::mutex dlcMd5Lock;
    std::unordered_map<std::string, std::string> dlcMd5;  ///< Target path → md5; under dlcMd5Lock.
    std::atomic<bool> isReady{false};

    DLT dlt;
    std::jthread checkThread;
};

}  // namespace hbr
