#include "res/dlc/dlc.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "res/dlc/background_thread.h"
#include "services/global/hbr_global.h"
#include "services/lua_utils.h"
#include "services/manifest/bundle_location.h"
#include "services/md5_digest.h"

namespace hbr {
namespace {

struct Statics {
    DLC* inst = nullptr;
    std::int32_t mSession = 0;  ///< The last session handed out.
};

/// The md5 of a file read in blocks, or none when it cannot be read or the stop comes first.
std::optional<std::string> FileMd5(const std::string& path, const std::stop_token& stop) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    Md5Digest digest;
    char block[64 * 1024];
    for (;;) {
        if (stop.stop_requested()) break;
        const ssize_t got = read(file, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            close(file);
            if (got < 0) return std::nullopt;
            return digest.HexDigest();
        }
        digest.Update({block, static_cast<std::size_t>(got)});
    }
    close(file);
    return std::nullopt;
}

void RefuseLeavingName(const std::string& bundle) {
    if (!res::NameStaysInFolder(bundle))
        throw std::invalid_argument("the on-demand bundle name \"" + bundle + "\" leaves the patches folder");
}

/// Removes what downloads cut short by the end of an earlier run left: a body is written beside its
/// bundle under the bundle's file name and six more letters or digits, and renamed over the bundle only
/// once it is whole and checked. Only such names beside the listed bundles go; a listed bundle itself
/// never does. Nothing downloads while this runs.
void SweepStaleDownloads(const DLC::Bundles& listed) {
    std::map<std::filesystem::path, std::unordered_set<std::string>> byFolder;
    for (const auto& [name, bundle] : listed) {
        if (!res::NameStaysInFolder(name)) continue;
        const std::filesystem::path target = res::JoinPath(res::BundleLoaderPaths::Get().PatchPath, name);
        byFolder[target.parent_path()].insert(target.filename().string());
    }
    constexpr std::size_t suffix = 7;  // "." and six letters or digits.
    for (const auto& [folder, names] : byFolder) {
        std::error_code error;
        std::filesystem::directory_iterator entry(folder, error);
        for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const std::string file = entry->path().filename().string();
            if (file.size() <= suffix || names.contains(file)) continue;
            const std::string_view tail = std::string_view(file).substr(file.size() - suffix);
            if (tail.front() != '.' || !std::all_of(tail.begin() + 1, tail.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                }))
                continue;
            if (!names.contains(file.substr(0, file.size() - suffix))) continue;
            std::error_code kind;
            if (!entry->is_regular_file(kind)) continue;
            std::error_code removed;
            if (std::filesystem::remove(entry->path(), removed))
                kiln::debug::Log("DLC removed an unfinished download " + entry->path().string());
        }
    }
}

}  // namespace

DLC::~DLC() {
    checkThread.request_stop();
    if (checkThread.joinable()) checkThread.join();
    dlt.Stop();
    if (Statics* statics = kiln::ProcessState<Statics>::Peek(); statics && statics->inst == this)
        statics->inst = nullptr;
}

DLC* DLC::Inst() {
    const Statics* statics = kiln::ProcessState<Statics>::Peek();
    return statics ? statics->inst : nullptr;
}

void DLC::Init(const Bundles& desc) {
    SweepStaleDownloads(desc);
    dlt.Init(Workers,
             [this](std::int32_t session, std::int32_t count) { ProcessReadCallBack(session, count); });
    kiln::ProcessState<Statics>::Get().inst = this;
    DLCDesc = desc;
    // The thread takes its own list: the manifest belongs to the main thread.
    std::vector<std::string> paths;
    if (const std::shared_ptr<SerBundles>& manifest = HbrGlobal::State().bundleCfg)
        for (const DLCBundles& bundle : manifest->DLCList)
            if (res::NameStaysInFolder(bundle.name)) paths.push_back(TargetPath(bundle.name));
    checkThread = std::jthread(
        [this](std::stop_token stop, std::vector<std::string> paths) { PreScan(stop, std::move(paths)); },
        std::move(paths));
}

void DLC::PreScan(std::stop_token stop, std::vector<std::string> paths) {
    EnterBackground("hbr-dlc-md5");
    for (const std::string& path : paths) {
        if (stop.stop_requested()) return;
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;
        std::optional<std::string> md5 = FileMd5(path, stop);
        if (!md5) continue;
        std::lock_guard lock(dlcMd5Lock);
        dlcMd5.insert_or_assign(path, std::move(*md5));
    }
    isReady.store(true, std::memory_order_release);
}

std::string DLC::TargetPath(const std::string& bundle) const {
    return res::JoinPath(res::BundleLoaderPaths::Get().PatchPath, bundle);
}

std::optional<std::string> DLC::CachedMd5(const std::string& path) {
    std::lock_guard lock(dlcMd5Lock);
    const auto found = dlcMd5.find(path);
    if (found == dlcMd5.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int32_t> DLC::StateOf(const std::string& bundle) const {
    const auto found = dlMsg.find(TargetPath(bundle));
    if (found == dlMsg.end()) return std::nullopt;
    return found->second;
}

bool DLC::CheckBundle(const std::string& bundle, const std::optional<std::string>& hash) {
    RefuseLeavingName(bundle);
    const std::string path = TargetPath(bundle);
    if (const auto known = dlMsg.find(path); known != dlMsg.end()) return known->second == -1;
    std::optional<std::string> expected = hash;
    if (!expected)
        if (const auto listed = DLCDesc.find(bundle); listed != DLCDesc.end()) expected = listed->second.hash;
    bool needed = true;
    if (std::filesystem::exists(path)) {
        if (!expected) {
            needed = false;
        } else {
            std::optional<std::string> md5 = CachedMd5(path);
            if (!md5) md5 = LuaUtils::GetFileMD5(path);
            needed = *md5 != *expected;
        }
    }
    dlMsg[path] = needed ? 0 : -1;
    return !needed;
}

std::int32_t DLC::ApplyDlBundle(const std::string& bundle) {
    RefuseLeavingName(bundle);
    const std::string path = TargetPath(bundle);
    if (const auto known = dlMsg.find(path); known != dlMsg.end() && known->second != 0) return known->second;
    const auto listed = DLCDesc.find(bundle);
    const std::string hash = listed != DLCDesc.end() ? listed->second.hash : std::string();
    const std::string url = HbrGlobal::GetDlcUrl(bundle);
    const std::int32_t session = ++kiln::ProcessState<Statics>::Get().mSession;
    dlt.ApplyDownload(url, path, session, hash);
    dlMsg[path] = session;
    sessionMsg[session] = path;
    allActiveSession.push_back(session);
    return session;
}

void DLC::SetTimeOut(std::int32_t session) {
    if (sessionMsg.contains(session)) {
        // The worker that serves the abandoned request is not free until it ends.
        dlt.NewWorker();
        dlt.Abandon(session);
    }
    kiln::debug::Log("OnTimeOut " + std::to_string(session));
    ProcessDlError({session, "TIMEOUT", 0});
}

void DLC::Update() {
    if (allActiveSession.empty()) return;
    if (const std::int32_t session = dlt.GetFinishSession(); session != -1) ProcessDlSuc(session);
    if (const std::optional<DLT::DLError> error = dlt.GetErrorSession()) ProcessDlError(*error);
    dlt.SignalWork();
    for (int i = 0; i < MostLogLinesPerFrame; ++i) {
        const std::optional<std::string> line = dlt.GetLogMsg();
        if (!line) break;
        kiln::debug::Log(*line);
    }
    for (int i = 0; i < MostReadsPerFrame; ++i) {
        DLCReadData read{};
        if (!_readMsg.Dequeue(read)) break;
        readCountMsg.push_back(read);
    }
}

std::optional<std::string> DLC::EndSession(std::int32_t session, std::int32_t state) {
    const auto found = sessionMsg.find(session);
    if (found == sessionMsg.end()) return std::nullopt;
    std::string path = std::move(found->second);
    sessionMsg.erase(found);
    std::erase(allActiveSession, session);
    dlMsg[path] = state;
    return path;
}

void DLC::ProcessDlSuc(std::int32_t session) {
    const std::optional<std::string> path = EndSession(session, -1);
    kiln::debug::Log("ProcessDlSuc " + path.value_or("") + "  " + std::to_string(session));
    if (path) finishSession.push_back(session);
}

void DLC::ProcessDlError(const DLT::DLError& error) {
    const std::optional<std::string> path = EndSession(error.session, 0);
    kiln::debug::Log("ProcessDlError " + path.value_or("") + "  " + std::to_string(error.session));
    if (path)
        errMsg.push_back(
            {std::filesystem::path(*path).filename().string(), error.err, error.session, error.webStatus});
}

void DLC::ProcessReadCallBack(std::int32_t session, std::int32_t count) {
    _readMsg.Enqueue({session, count});
}

}  // namespace hbr
