// The start component's downloads, its message box, the md5 cache with its file, and the small file
// operations that the update pass shares.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "boot/check_res2.h"
#include "boot/lang_mgr.h"
#include "boot/res_progress.h"
#include "kiln/android/java_bridge.h"
#include "kiln/assets/resources.h"
#include "kiln/core/application.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/io/file_writer.h"
#include "kiln/net/web_request.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/text.h"
#include "res/helpers/res_utils.h"
#include "services/http/http_srv.h"
#include "services/log.h"
#include "services/lua_utils.h"

namespace hbr {
namespace {

using LangMgr::GetLang;
using LangMgr::LangTable;

/// A stall is a progress gain below this share of the whole ...
constexpr float stallGain = 0.01f;
/// ... over more than this many seconds of frame time.
constexpr float stallSeconds = 20;

/// The box's parts lie under its child "Panel" where it has one.
kiln::Transform& BoxBody(kiln::Sceno& box) {
    kiln::Transform* panel = box.transform().Find("Panel");
    return panel ? *panel : box.transform();
}

// Gives null for a missing child, and the helpers below then do nothing, so a template that lacks
// a part still shows the rest of the box.
kiln::Sceno* Part(kiln::Transform& body, std::string_view path) {
    kiln::Transform* found = body.Find(path);
    return found ? found->Owner() : nullptr;
}

void SetLabel(kiln::Transform& body, std::string_view path, std::string_view label) {
    if (kiln::Sceno* part = Part(body, path))
        if (auto* text = part->GetComponent<kiln::ui::Text>()) text->SetText(label);
}

void ShowPart(kiln::Transform& body, std::string_view path, bool shown) {
    if (kiln::Sceno* part = Part(body, path)) part->SetActive(shown);
}

/// The button at `path` with `action` as its one click listener.
void SetAction(kiln::Transform& body, std::string_view path, std::function<void()> action) {
    kiln::Sceno* part = Part(body, path);
    if (!part) return;
    if (auto* button = part->GetComponent<kiln::ui::Button>()) {
        // The box is reused from message to message; without this removal a click would also run
        // the actions of earlier messages.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([action = std::move(action)] {
            if (action) action();
        });
    }
}

/// Files written by SaveDownload since the patch cache file was last written; they reach the disk
/// together, before the cache vouches for them.
bool& UnsyncedWrites() {
    static bool pending = false;
    return pending;
}

/// Puts everything written to the file system that holds `folder` on disk, in one call.
void SyncFileSystem(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + folder.string());
    const int synced = ::syncfs(descriptor);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    if (synced != 0)
        throw std::system_error(error, std::generic_category(), "cannot sync " + folder.string());
}

}  // namespace

// ---- properties ----

void CheckRes2::SetProgressVal(int value) {
    _progressVal = value;
    if (loadingProgress) loadingProgress->SetProgress(value, true);
}

std::string CheckRes2::TipsText() const {
    return text ? text->text() : std::string();
}

void CheckRes2::SetTipsText(std::string_view value) {
    if (text) text->SetText(value);
}

// ---- downloads ----

kiln::Routine CheckRes2::WWWDownloading(std::shared_ptr<kiln::net::WebRequest> www, std::string msg,
                                        std::string fileName, bool isLastTry, int baseProgress,
                                        int progressAdvance, std::string md5) {
    // Success is assumed at the start and the failure paths below clear the flag, so it has its
    // final meaning only once the routine has ended.
    wwwDownloadingSucceed = true;
    WWWGetTimer timer{kiln::Time::time(), 0};
    while (!www->IsDone()) {
        if (!CheckWWWGetTimeOut(timer, *www)) {
            const float progress = www->Progress();
            // The request's share is scaled into this download's stretch of the bar: with
            // baseProgress 20, progressAdvance 30 and progress 0.5 the bar stands at 20 + 15 = 35,
            // while the status line says 50%.
            SetProgressVal(baseProgress + static_cast<int>(static_cast<float>(progressAdvance) * progress));
            SetTipsText(fmt::format("{0} {1} {2}%", msg, fileName, static_cast<int>(progress * 100)));
            co_yield nullptr;
            continue;
        }
        const std::string stalled = "CheckRes time out:" + fileName + www->Url();
        Log::KilnLine(stalled);
        Service::HttpSrv::SendSthToSvr("checkres2_failed", stalled);
        www->Abort();
        wwwDownloadingSucceed = false;
        // Earlier tries fail without a box, so that the caller can go on to another try; the same
        // holds for the two failures below.
        if (isLastTry) ShowConnectionFailure();
        co_return;
    }
    const std::string failure = fmt::format(fmt::runtime(GetLang(LangTable::ErrMsg2)), msg, fileName);
    if (CheckHttpError(*www, failure, isLastTry)) {
        wwwDownloadingSucceed = false;
        co_return;
    }
    if (!md5.empty()) {
        // A body that is not what was published is never kept: it fails like a broken connection.
        const std::string got = LuaUtils::GetMD5(www->Text());
        if (got != md5) {
            const std::string mismatch = fmt::format("CheckRes md5 mismatch:{0} {1} expected {2} got {3}",
                                                     fileName, www->Url(), md5, got);
            Log::KilnLine(mismatch);
            Service::HttpSrv::SendSthToSvr("checkres2_failed", mismatch);
            wwwDownloadingSucceed = false;
            if (isLastTry) ShowConnectionFailure();
        }
    }
}

// Gains are measured from the last recorded point, not from the previous frame, so a slow but
// steady download adds up to a gain. Say 0.30 was recorded at 100 s: 0.305 at 115 s is no stall
// yet, and 0.32 at 118 s is recorded and restarts the clock, but 0.305 at 121 s, 21 s after the
// record, is a stall.
bool CheckRes2::CheckWWWGetTimeOut(WWWGetTimer& timer, const kiln::net::WebRequest& www) {
    const float progress = www.Progress();
    if (progress - timer.progress < stallGain) return kiln::Time::time() - timer.lastCheckTime > stallSeconds;
    timer.lastCheckTime = kiln::Time::time();
    timer.progress = progress;
    return false;
}

bool CheckRes2::CheckHttpError(const kiln::net::WebRequest& www, std::string_view msg, bool showErrorMsg) {
    if (www.Error().empty()) return false;
    const std::string report = fmt::format(fmt::runtime(GetLang(LangTable::ErrMsg8)),
                                           GetLang(LangTable::ErrMsg9), msg, www.Error(), www.Url());
    Log::KilnLine(report);
    Service::HttpSrv::SendSthToSvr("checkres2_failed", report);
    if (showErrorMsg) ShowConnectionFailure();
    return true;
}

// The box's code is the number of curDownloadingType, 3 for ResJson for example, so the type must
// be set before a download starts. The button's action holds a bare `this` and is valid only as
// long as the component.
void CheckRes2::ShowConnectionFailure() {
    ShowMsg(
        fmt::format(fmt::runtime(GetLang(LangTable::ErrMsg7)), static_cast<std::int32_t>(curDownloadingType)),
        [this] { Restart(); }, GetLang(LangTable::TryAgain));
}

// ---- the message box ----

void CheckRes2::ShowMsg(std::string_view msg, std::function<void()> onYesClicked, std::string_view yesText,
                        std::function<void()> onNoClicked, std::string_view noText) {
    // The message already shown keeps its text and actions, and the callbacks of the new one are
    // discarded without a sign to the caller.
    if (msgBox && msgBox->activeSelf()) return;
    if (!msgBox) {
        const kiln::Ref<kiln::Sceno> box = kiln::Resources::Load<kiln::Sceno>("Start/MsgBox");
        if (!box) {
            Log::LineError(std::string("[CheckRes2] the message box template Start/MsgBox is missing: ") +
                           std::string(msg));
            return;
        }
        if (!startQuinode) startQuinode = kiln::Sceno::Find("StartQuinode");
        kiln::Sceno* made = kiln::Instantiate(*box, startQuinode.Raw());
        if (kiln::RectTransform* rect = made->rectTransform()) rect->SetAnchoredPosition3D({0, 0, 0});
        made->transform().SetLocalScale({1, 1, 1});
        msgBox = made;
    }
    msgBox->SetActive(true);
    kiln::Transform& body = BoxBody(*msgBox);
    SetLabel(body, "Text", msg);
    // The box may still carry the buttons and labels of the message before: without this reset, a
    // one-button message after a two-button one would keep Cancel on show.
    ShowPart(body, "Confirm2", false);
    ShowPart(body, "Cancel", false);
    ShowPart(body, "Confirm", false);
    SetLabel(body, "Confirm2/Text", GetLang(LangTable::Ok));
    SetLabel(body, "Confirm/Text", GetLang(LangTable::Ok));
    SetLabel(body, "Cancel/Text", GetLang(LangTable::Cancel));
    // `onNoClicked` alone picks the form: Confirm2 with Cancel when it is set, otherwise Confirm
    // by itself, in which case `noText` is ignored.
    if (onNoClicked) {
        ShowPart(body, "Confirm2", true);
        ShowPart(body, "Cancel", true);
        if (!yesText.empty()) SetLabel(body, "Confirm2/Text", yesText);
        if (!noText.empty()) SetLabel(body, "Cancel/Text", noText);
        SetAction(body, "Confirm2", std::move(onYesClicked));
        SetAction(body, "Cancel", std::move(onNoClicked));
        return;
    }
    ShowPart(body, "Confirm", true);
    if (!yesText.empty()) SetLabel(body, "Confirm/Text", yesText);
    SetAction(body, "Confirm", std::move(onYesClicked));
}

// The order matters. The box is hidden first because ShowMsg drops a message while the box is
// active, so a new failure would go unseen. The routines are stopped before the new pass starts:
// the other way round would stop the new pass as well, and no stop at all could leave two passes
// running.
void CheckRes2::Restart() {
    if (msgBox) msgBox->SetActive(false);
    StopAllRoutines();
    RunCheckEnterGame();
}

void CheckRes2::OnConfirmDownloadPatches() {
    if (msgBox) msgBox->SetActive(false);
    needConfirmUpdate = false;
}

void CheckRes2::OnCancelDownloadPatches() {
    kiln::Application::Quit();
}

// ---- the md5 cache ----

bool CheckRes2::NeedToDownload(const std::string& p, const std::string& hash, bool isBundle) {
    // The tests run from cheap to costly: a missing file needs no hash, a cache hit skips the
    // reading, and only then is the file hashed. A hit rests on the entry alone, so code that
    // changes a bundle must keep its entry in step. With "ab12" cached and "cd34" wanted, the
    // cache misses and the file's real md5 decides.
    if (!std::filesystem::exists(p)) return true;
    if (isBundle && IsInCache(p, hash)) {
        Log::KilnLine(fmt::format("[CheckRes2] md5 is in cache: {0} {1}", p, hash));
        return false;
    }
    return LuaUtils::GetFileMD5(p) != hash;
}

bool CheckRes2::IsInCache(const std::string& fileName, const std::string& hash) {
    const PatchCacheMap& cache = patchCacheMap();
    const auto found = cache.find(fileName);
    // An entry without its md5 (the file's last path alone) matches nothing.
    return found != cache.end() && !found->second.hash.empty() && found->second.hash == hash;
}

void CheckRes2::ReadPatchCacheFile() {
    PatchCacheMap& cache = patchCacheMap();
    cache.clear();
    const std::string& path = PatchCacheFilePath();
    if (!std::filesystem::exists(path)) {
        Log::KilnLine("[ReadPatchCacheFile] hash cache file not exist");
        return;
    }
    std::istringstream lines(kiln::io::ReadFile(path));
    std::string key;
    // Entries are pairs of lines, path then md5: "a/x.j" and "ab12" become one entry. Nothing
    // marks where a pair begins, so one extra or lost line shifts the pairs after it; a path given
    // twice keeps the later md5.
    while (std::getline(lines, key)) {
        if (!key.empty() && key.back() == '\r') key.pop_back();
        std::string hash;
        if (std::getline(lines, hash) && !hash.empty() && hash.back() == '\r') hash.pop_back();
        // A last path without its md5 line is kept with none, which matches no md5.
        cache[key] = PatchCacheItem{std::move(hash), std::nullopt};
    }
    Log::KilnLine(fmt::format("[ReadPatchCacheFile] hash cache file exist {0} : {1}", cache.size(), path));
}

void CheckRes2::WritePatchCacheFile() {
    const std::string& path = PatchCacheFilePath();
    // The sync must come before the cache file is written: after a power loss the cache could
    // otherwise vouch for a download whose bytes never reached the disk. It covers the file system
    // that holds the cache file, so the downloads have to lie on the same one.
    if (std::exchange(UnsyncedWrites(), false)) SyncFileSystem(std::filesystem::path(path).parent_path());
    std::string content;
    // The map has no fixed order, so neither have the lines; a path must hold no line break.
    // Inside the loop `path` is the entry's key and hides the cache file's path.
    for (const auto& [path, item] : patchCacheMap()) {
        content += path;
        content += '\n';
        content += item.hash;
        content += '\n';
    }
    kiln::io::WriteFileAtomically(path, content);
}

// ---- files ----

void CheckRes2::SaveDownload(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    // The temporary lies beside the target, "a/x.j.download" for "a/x.j", so the rename stays
    // within one folder and a reader finds either the old file or the whole new one. A leftover of
    // an interrupted run is truncated and reused.
    const std::filesystem::path temporary = target.string() + ".download";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed by hand so that a failure to write out the last buffered bytes shows in the
        // stream's state; the destructor would hide it.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::system_error(errno, std::generic_category(), "cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, target);
    UnsyncedWrites() = true;
}

void CheckRes2::MakeSureDir(const std::string& path) {
    if (!std::filesystem::is_directory(path)) std::filesystem::create_directories(path);
}

kiln::Routine CheckRes2::CopyStreamingAssetTo(std::string fileName, std::string tarPath) {
    std::shared_ptr<kiln::net::WebRequest> www =
        kiln::net::WebRequest::Get(res::ResUtils::GetStreamingAssetPath4WWW(fileName));
    www->Send();
    kiln::AsyncOperationRef wait = www;
    co_yield wait;
    // A failed read leaves an existing target untouched and sets no result flag, so a caller that
    // needs the file must look for it.
    if (!www->Error().empty()) {
        Log::KilnLine("[checkres2] CopyStreamingAssetTo read fail: " + fileName);
        co_return;
    }
    const std::filesystem::path target(tarPath);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    kiln::io::WriteFileAtomically(target, www->Text());
    Log::KilnLine("[checkres2] CopyStreamingAssetTo copy success: " + fileName + " -> " + tarPath);
}

std::string CheckRes2::GetFileInAPK(const std::string& filepath) {
    using kiln::android::AndroidJavaObject;
    const std::shared_ptr<kiln::android::JavaObject> activity = kiln::android::JavaBridge::CurrentActivity();
    if (!activity) throw kiln::android::JavaException("java.lang.NullPointerException: no current activity");
    const AndroidJavaObject assets(
        AndroidJavaObject(activity).Call<std::shared_ptr<kiln::android::JavaObject>>("getAssets"));
    const AndroidJavaObject stream(assets.Call<std::shared_ptr<kiln::android::JavaObject>>("open", filepath));
    // The stream's own count of available bytes is taken as the file's size; readNBytes rejects a
    // negative length, hence the floor at 0, which yields an empty text.
    const std::int32_t size = stream.Call<std::int32_t>("available");
    const std::vector<std::uint8_t> bytes =
        stream.Call<std::vector<std::uint8_t>>("readNBytes", std::max(size, 0));
    stream.Call("close");
    return GetUTF8String(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string CheckRes2::GetUTF8String(std::string_view data) {
    return std::string(data);
}

std::string CheckRes2::GenTimestampSuffix() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Held at 2147483647 instead of wrapping to a negative number; past that point the suffix
    // stops changing. It brings its own question mark, so the address it is added to must have no
    // query yet.
    const auto clamped =
        static_cast<std::int32_t>(std::min<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::max()));
    return "?timestamp=" + std::to_string(clamped);
}

}  // namespace hbr
