// The update routine of the start component: one pass from the first-run unpacking over the packaged
// extras and the bootstrap document to the patch mirrors, each tried in turn until one brings the
// scripts, configs, protocols and resources up to date. Every downloaded file is compared with the md5
// that its document publishes before it replaces anything, and the md5 cache learns only files whose
// content was checked.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "boot/check_res2.h"
#include "boot/init_cfg.h"
#include "boot/lang_mgr.h"
#include "boot/launch_cfg.h"
#include "boot/res_progress.h"
#include "boot/unpack_patches.h"
#include "kiln/core/application.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/io/file_writer.h"
#include "kiln/net/web_request.h"
#include "kiln/ui/text.h"
#include "platform/crash_reporter.h"
#include "platform/game_stat.h"
#include "res/helpers/android_file_util.h"
#include "res/helpers/res_utils.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/manifest/bundle_location.h"

namespace hbr {
namespace {

using LangMgr::GetLang;
using LangMgr::LangTable;
using Clock = std::chrono::steady_clock;
using State = CheckRes2::State;
using DownloadType = CheckRes2::DownloadType;

constexpr std::string_view extraCfgPath = "extra_patch/cfg/cfg.json";
constexpr std::string_view extraResPath = "extra_patch/res/res_patch_p2p.json";
constexpr std::string_view extraCfgFolder = "extra_patch/cfg";
// Lies in the patches folder, where CheckExtraPatch writes it and ReadExtraMarker reads it: the
// script version on the first line, the asset version on the second.
constexpr std::string_view extraMarkerName = "extra_patch_checked";
constexpr std::string_view dlcFolder = "extra_patch/dlc";
constexpr std::string_view downloadSizeName = "dw.txt";
/// The only published major version this build can run.
constexpr std::string_view majorVersion = "5";
/// What the shader bundle adds to the size shown before the downloads, in KB.
constexpr float shaderBundleSize = 400;

/// A boot text as the download routine keeps it.
std::string Lang(LangTable index) {
    return std::string(GetLang(index));
}

std::string_view TrueFalse(bool value) {
    return value ? "True" : "False";
}

/// The address of a packaged file for a web request.
std::string PackagedUrl(std::string_view name) {
    return res::ResUtils::GetStreamingAssetPath4WWW(name);
}

/// A sent GET request.
std::shared_ptr<kiln::net::WebRequest> Request(std::string url) {
    std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(std::move(url));
    request->Send();
    return request;
}

/// A whole number of KB as the size file and the analytics carry it: plain digits below ten million.
std::string SizeText(float kilobytes) {
    // Seven significant digits without trailing zeros: 400 gives "400" and 1536.5 gives "1536.5",
    // while 10000000 would switch to the exponent form "1E+07".
    return fmt::format("{:.7G}", kilobytes);
}

/// The elapsed time as hours, minutes and seconds with a seven-digit fraction: 00:01:02.5000000.
std::string ElapsedText(Clock::duration elapsed) {
    // One tick is 100 nanoseconds, which gives the seven digits. 62.5 seconds are 625000000 ticks:
    // 62 whole seconds, shown as 00:01:02, and a rest of 5000000. Hours are not wrapped into days.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(elapsed);
    const long long total = ticks.count();
    const long long seconds = total / 10000000;
    return fmt::format("{:02}:{:02}:{:02}.{:07}", seconds / 3600, seconds / 60 % 60, seconds % 60,
                       total % 10000000);
}

/// The channel configuration: a flat object of texts.
std::unordered_map<std::string, std::string> ParseChannelCfg(std::string_view text) {
    const nlohmann::json document = nlohmann::json::parse(text);
    if (!document.is_object()) throw std::runtime_error("channel_cfg.json: the document is no JSON object");
    std::unordered_map<std::string, std::string> values;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string())
            throw std::runtime_error("channel_cfg.json: \"" + key + "\" is " + value.type_name() +
                                     ", not a text");
        values[key] = value.get<std::string>();
    }
    return values;
}

/// The extra patch marker: the script and asset versions of the packaged extras last copied. A file of
/// fewer than two lines, or whose lines are not decimal integers, counts as 0 and 0, so the extras are
/// copied again rather than never.
std::pair<int, int> ReadExtraMarker(const std::string& path) {
    const std::string text = kiln::io::ReadFile(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stops after two lines, so anything further in the file is ignored. A last line without a
    // line break still counts.
    while (start < text.size() && lines.size() < 2) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.size() < 2) return {0, 0};
    int versions[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        const char* first = line.data();
        const char* last = first + line.size();
        // std::from_chars refuses a leading plus sign, so it is stepped over.
        if (first != last && *first == '+') ++first;
        const auto [end, error] = std::from_chars(first, last, versions[i]);
        // The whole line has to be the number: "12a" gives 0 and 0, and so does a good first line
        // followed by a bad second one.
        if (first == last || error != std::errc() || end != last) return {0, 0};
    }
    return {versions[0], versions[1]};
}

/// Everything one run of the update routine keeps. It lives in the routine's frame and goes with it,
/// also when a retry stops the routine midway.
struct UpdatePass {
    explicit UpdatePass(CheckRes2& start) : self(start) {}

    /// How a mirror attempt ended.
    enum class Outcome {
        NextMirror,  ///< A download failed: try the next mirror.
        Stop,        ///< A box was shown; the pass ends, its button starts a new one.
        Success,
    };

    /// What one mirror attempt selects and fetches; made afresh for each mirror.
    struct Attempt {
        LaunchCfg cfg;
        // Parallel to cfg.script; set while selecting and read back by DownloadScripts.
        std::vector<bool> scriptDirty;
        // Parallel to cfg.cw in the same way.
        std::vector<bool> cwDirty;
        float totalSize = 0;  ///< KB.
        // Counts script packages and not configs or resources; the closing analytics event reports
        // it.
        int dirtyScripts = 0;
        std::shared_ptr<SerPatchBundles> patchCfg;
        std::vector<CheckRes2::DirtyItem> dirtyPatches;
        // Cache entries gathered by this attempt. They reach the real cache in Succeed, so an
        // attempt that fails leaves the cache as it was.
        CheckRes2::PatchCacheMap newPatchItem;
        bool isShaderDirty = false;
        // Kept apart from `downloaded`, because DownloadShader sets that flag anew and a failed
        // resource would be forgotten.
        bool resFailed = false;
    };

    // The steps, in order.
    void Begin();
    kiln::Routine UnpackPackedPatches();
    kiln::Routine ReadChannelCfg();
    kiln::Routine PrepareFolders();
    kiln::Routine CheckExtraPatch();
    kiln::Routine CopyBaseFiles();
    kiln::Routine FetchBootstrap();
    kiln::Routine TryMirror();
    void Fail();

    // The mirror's own steps.
    kiln::Routine FetchLaunchCfg(Attempt& attempt);
    kiln::Routine ReadBundleManifest();
    kiln::Routine CopyPackagedDlc();
    void SelectScriptsAndConfigs(Attempt& attempt);
    kiln::Routine FetchPatchManifest(Attempt& attempt);
    kiln::Routine SelectResources(Attempt& attempt);
    kiln::Routine ConfirmMobileData(Attempt& attempt);
    kiln::Routine DownloadScripts(Attempt& attempt);
    kiln::Routine DownloadConfigs(Attempt& attempt);
    kiln::Routine DownloadProtocols(Attempt& attempt);
    kiln::Routine DownloadResources(Attempt& attempt);
    kiln::Routine PatchAndRefetch(Attempt& attempt);
    kiln::Routine DownloadShader(Attempt& attempt);
    void Succeed(Attempt& attempt);

    /// Runs the download routine on `url`, with the md5 that the body must have when one is published;
    /// leaves the body in `body` on success.
    kiln::Routine Download(std::string url, std::string msg, std::string fileName, bool isLastTry,
                           int baseProgress, int progressAdvance, std::string md5 = {});
    std::string InPatches(std::string_view name) const { return res::JoinPath(patchPath, name); }

    // The component behind the screen. Box callbacks capture its address and not the pass, because
    // the pass is gone by the time a button is pressed.
    CheckRes2& self;
    Clock::time_point began;
    std::string patchPath;
    std::string bundlePatchPath;

    // The packaged extras.
    int extraScriptVersion = 0;
    int extraAssetVersion = 0;
    bool extraCfgFound = false;
    bool extraResFound = false;

    // The mirror loop.
    bool bootstrapDone = false;
    bool isLastTry = false;
    // TryMirror resets this to NextMirror, so a step that simply returns after a failed download
    // moves the loop on to the next mirror.
    Outcome outcome = Outcome::NextMirror;

    // A phase that may have nothing to fetch sets this to true first; otherwise the result of an
    // earlier download would decide for it.
    bool downloaded = false;  ///< Result of the last Download.
    std::string body;         ///< Its body.
};

void UpdatePass::Begin() {
    began = Clock::now();
    CheckRes2::SetCurState(State::GetCfg);
    // A pass that was stopped while waiting for the mobile data answer can leave this flag set.
    self.needConfirmUpdate = false;
    Log::Init();
    // The node is kept in the component, so a repeated pass does not search for it again.
    if (!self.startQuinode) self.startQuinode = kiln::Sceno::Find("StartQuinode");
    if (self.startQuinode) {
        const kiln::Transform& screen = self.startQuinode->transform();
        // Gives null for a missing child or a child without a text component, which is why the
        // titles are tested before use below.
        const auto line = [&screen](std::string_view path) -> kiln::ui::Text* {
            kiln::Transform* found = screen.Find(path);
            return found ? found->Owner()->GetComponent<kiln::ui::Text>() : nullptr;
        };
        self.text = line("Panel/Text");
        self.MsgTitle = line("Panel/MsgTitle");
        self.MsgContent = line("Panel/MsgContent");
    }
    if (self.MsgTitle) self.MsgTitle->SetText(GetLang(LangTable::MsgTitle));
    if (self.MsgContent) self.MsgContent->SetText(GetLang(LangTable::MsgContent));
    patchPath = res::BundleLoaderPaths::Get().PatchPath;
    bundlePatchPath = res::BundleLoaderPaths::Get().BundlePatchPath;
}

// Runs the unpacking with the component's progress bar and tips line attached through hooks.
kiln::Routine UpdatePass::UnpackPackedPatches() {
    Log::KilnLine("[checkres2] begin check lzma packed patches");
    self.SetProgressVal(0);
    {
        // The hooks point at this component: they go when the unpacking ends, also by an error.
        struct Hooks {
            explicit Hooks(CheckRes2* start) {
                res::UnpackPatches::OnUnpackProgress() = [start](int value) { start->SetProgressVal(value); };
                res::UnpackPatches::OnUnpackTips() = [start](std::string_view tips) {
                    start->SetTipsText(tips);
                };
            }
            ~Hooks() {
                res::UnpackPatches::OnUnpackProgress() = nullptr;
                res::UnpackPatches::OnUnpackTips() = nullptr;
            }
        };
        // Lives until the inner block ends. If the routine is destroyed while it waits for the
        // unpacking, the destructor still runs and no hook keeps a pointer to the component.
        const Hooks hooks(&self);
        std::filesystem::create_directories(patchPath);
        kiln::Routine unpack = res::UnpackPatches::Unpack(patchPath);
        co_yield std::move(unpack);
    }
    // The unpacking used the whole bar from 0 to 100; the update starts it over.
    self.SetProgressVal(0);
    // The same map object: what the pass adds or drops, the pack reader sees too.
    self.patchName2hashEx = res::UnpackPatches::Patch2hash();
}

// A request that fails is tolerated, but a document that arrives malformed throws from
// ParseChannelCfg and leaves the routine as an exception.
kiln::Routine UpdatePass::ReadChannelCfg() {
    std::shared_ptr<kiln::net::WebRequest> request = Request(PackagedUrl("channel_cfg.json"));
    kiln::AsyncOperationRef wait = request;
    co_yield wait;
    // Without it the pass goes on; the box that says so offers a new pass.
    if (!self.CheckHttpError(*request, "Failed Open channel_cfg.json", true))
        HbrGlobal::State().channelCfg = ParseChannelCfg(CheckRes2::GetUTF8String(request->Text()));
    PlatformUtil::CrashReporter::Init();
    co_yield nullptr;
}

kiln::Routine UpdatePass::PrepareFolders() {
    self.SetProgressVal(1);
    Log::KilnLine("[checkres2] patch path " + patchPath);
    // The folders are made before the steps that store files in them, beginning with the extras
    // and their marker.
    CheckRes2::MakeSureDir(patchPath);
    Log::KilnLine("[checkres2] bundle_patch path: " + bundlePatchPath);
    CheckRes2::MakeSureDir(bundlePatchPath);
    self.SetTipsText(GetLang(LangTable::Init));
    res::AndroidFileUtil::Init();
    Log::KilnLine("[checkres2] inited done");
    co_return;
}

// Registers the packaged extras' md5s and copies the script and config packages when the package
// brings a newer script version than the marker records. Both documents are optional: one that
// cannot be read leaves its found flag false and its version 0.
kiln::Routine UpdatePass::CheckExtraPatch() {
    // Belongs to the component and survives a retry, so names from an earlier pass are dropped
    // here.
    self.extraP2PBundle.clear();
    Log::KilnLine("[checkres2] will begin check extra_patch");

    std::shared_ptr<kiln::net::WebRequest> cfgRequest = Request(PackagedUrl(extraCfgPath));
    kiln::AsyncOperationRef waitCfg = cfgRequest;
    co_yield waitCfg;
    if (cfgRequest->Error().empty()) {
        const LaunchCfg extra =
            LaunchCfg::FromJson(CheckRes2::GetUTF8String(cfgRequest->Text()), extraCfgPath);
        extraCfgFound = true;
        extraScriptVersion = extra.version;
        Log::KilnLine("[checkres2] extra_patch found: " + std::string(extraCfgPath) +
                      " version:" + std::to_string(extraScriptVersion));
    }

    std::shared_ptr<kiln::net::WebRequest> resRequest = Request(PackagedUrl(extraResPath));
    kiln::AsyncOperationRef waitRes = resRequest;
    co_yield waitRes;
    if (resRequest->Error().empty()) {
        const SerPatchBundles extra =
            SerPatchBundles::FromJson(CheckRes2::GetUTF8String(resRequest->Text()), extraResPath);
        extraResFound = true;
        extraAssetVersion = extra.version;
        Log::KilnLine("[checkres2] extra_patch found: " + std::string(extraResPath) +
                      " version:" + std::to_string(extraAssetVersion));
        if (!self.patchName2hashEx)
            self.patchName2hashEx = std::make_shared<std::unordered_map<std::string, std::string>>();
        // Nodes marked isUsePPatch are skipped, as Unpack does for the pack set manifest.
        for (const SerPatchNode& node : extra.nodes)
            if (!node.isUsePPatch) (*self.patchName2hashEx)[node.name] = node.hash;
        // Patches are entered under the name and md5 of the file they produce, not of the patch
        // itself. They come after the nodes, so they win for an equal name.
        for (const SerPatchPatchNode& patch : extra.patchs) {
            self.extraP2PBundle.insert(patch.dstFileName);
            (*self.patchName2hashEx)[patch.dstFileName] = patch.dstFileMd5;
        }
    }

    const std::string marker = InPatches(extraMarkerName);
    bool copyExtras = false;
    if (std::filesystem::exists(marker)) {
        const auto [markedScript, markedAsset] = ReadExtraMarker(marker);
        Log::KilnLine("[checkres2] extra_patch_check_file version:" + std::to_string(markedScript) + "/" +
                      std::to_string(markedAsset));
        // Just the script version decides: marker 12 and package 12 copy nothing, package 13
        // copies. The asset version is recorded and logged.
        copyExtras = extraCfgFound && markedScript < extraScriptVersion;
    } else {
        Log::KilnLine("[checkres2] extra_patch_check_file not found");
        copyExtras = extraCfgFound;
    }
    if (copyExtras) {
        constexpr std::array<std::string_view, 2> names{CheckRes2::PACK_SCRIPT, "patch.cw"};
        // Each package is optional; one that cannot be read is logged and the other is still
        // handled.
        for (std::string_view name : names) {
            const std::string packaged = res::JoinPath(extraCfgFolder, name);
            std::shared_ptr<kiln::net::WebRequest> copy = Request(PackagedUrl(packaged));
            kiln::AsyncOperationRef waitCopy = copy;
            co_yield waitCopy;
            if (copy->Error().empty()) {
                // Synced before the marker that says it was copied.
                kiln::io::WriteFileAtomically(InPatches(name), copy->Text());
                Log::KilnLine("[checkres2] cp extra_patch: " + packaged);
            } else {
                Log::KilnLine("[checkres2] extra_patch no found: " + copy->Url());
            }
        }
    }
    // Rewritten on each pass that gets this far, copied or not. An extra that was not found is
    // recorded as 0, so a later package with script version 1 or higher is copied. Being the last
    // write, it is not updated by a pass that stops during the copying.
    kiln::io::WriteFileAtomically(marker, std::to_string(extraCfgFound ? extraScriptVersion : 0) + "\n" +
                                              std::to_string(extraResFound ? extraAssetVersion : 0) + "\n");
    Log::KilnLine("[checkres2] extra_patch done");
}

// Fills the patches folder from the package where a file is absent. An existing file is left as it
// is, whatever its content; the hash checks of the mirror steps deal with outdated ones.
kiln::Routine UpdatePass::CopyBaseFiles() {
    const std::string baseScript = InPatches(CheckRes2::BASE_SCRIPT);
    Log::KilnLine("[checkres2] baseLuaScriptPath:\t" + baseScript);
    if (!std::filesystem::exists(baseScript)) {
        kiln::Routine copy = CheckRes2::CopyStreamingAssetTo(std::string(CheckRes2::BASE_SCRIPT), baseScript);
        co_yield std::move(copy);
    }
    Log::KilnLine("[checkres2] cp script done,will copy config.cw");
    const std::string config = InPatches(CheckRes2::CONFIG_NAME);
    if (!std::filesystem::exists(config)) {
        kiln::Routine copy = CheckRes2::CopyStreamingAssetTo(std::string(CheckRes2::CONFIG_NAME), config);
        co_yield std::move(copy);
    }
    // DownloadShader saves to this same path, so a file already here may be newer than the
    // packaged one.
    const std::string shader = InPatches(CheckRes2::SHADER_BUNDLE);
    if (!std::filesystem::exists(shader)) {
        kiln::Routine copy =
            CheckRes2::CopyStreamingAssetTo(res::JoinPath("bundles", CheckRes2::SHADER_BUNDLE), shader);
        co_yield std::move(copy);
    }
}

// Gets the bootstrap record, which the mirror steps depend on. The early returns leave
// bootstrapDone false, and CheckEnterGame then ends the pass.
kiln::Routine UpdatePass::FetchBootstrap() {
    HbrGlobal::GetVendor().gameEventLog("patchStart", R"({"patch_type": "Patch", "login_platform":"1:3"})");
    self.SetProgressVal(1);
    self.SetTipsText(GetLang(LangTable::InitRes));
    self.SetTipsText(GetLang(LangTable::InitDown));
    Log::KilnLine("[checkres2] prepare done, will check update");
    self.curDownloadingType = DownloadType::Bootstrap;

    // This packaged document lists the addresses; the one downloaded below under the same name is
    // the record itself.
    const InitCfg urls = InitCfg::FromJson(CheckRes2::GetFileInAPK("bootstrap.json"));
    HbrGlobal::State().bootstrapUrls = urls.bootstrap;
    downloaded = false;
    // Ends at the first address that answers, or after the last one.
    for (std::size_t i = 0; i < urls.bootstrap.size() && !downloaded; ++i) {
        const std::string url = urls.bootstrap[i] + CheckRes2::GenTimestampSuffix();
        Log::KilnLine("!!>>>>> [CheckRes]: boot cfg path:\t" + url);
        const bool last = i + 1 == urls.bootstrap.size();
        kiln::Routine download = Download(url, Lang(LangTable::InfoMsg2), "bootstrap.json", last, 5, 3);
        co_yield std::move(download);
    }
    if (!downloaded) {
        // The last address has shown its box, whose button starts a new pass.
        Log::KilnLine("[checkres2] download bootstrap.json failed!");
        co_return;
    }
    Log::KilnLine("[checkres2] download bootstrap.json done");
    std::shared_ptr<const Bootstrap> record;
    // A record that cannot be parsed is logged with its text and leaves `record` null. No further
    // address is tried then; the box below offers a new pass.
    try {
        record =
            std::make_shared<const Bootstrap>(Bootstrap::CreateFromJson(body, kiln::Application::version()));
    } catch (const std::exception& error) {
        Log::LineError("parse bootstrap error:" + body);
        Log::KilnError(error.what());
    }
    if (!record) {
        self.ShowMsg(
            std::string(GetLang(LangTable::ErrMsg3)) + " bootstrap.json",
            [start = &self] { start->Restart(); }, GetLang(LangTable::TryAgain));
        co_return;
    }
    // Has to come before the mirror loop, which asks how many patch URLs the record holds.
    HbrGlobal::SetBootCfg(record);
    Log::KilnLine("[checkres2] parse bootstrap.json done, will begin check update");
    // The stored md5 cache is loaded ahead of the mirror steps; Succeed adds to it and writes it
    // back.
    CheckRes2::ReadPatchCacheFile();
    bootstrapDone = true;
}

// Takes its texts by value, since the routine runs after the call expression, and its temporaries,
// have ended.
kiln::Routine UpdatePass::Download(std::string url, std::string msg, std::string fileName, bool isLastTry,
                                   int baseProgress, int progressAdvance, std::string md5) {
    std::shared_ptr<kiln::net::WebRequest> request = Request(std::move(url));
    // The request is shared and not handed over, because its text is read here once the download
    // routine is done.
    kiln::Routine download = self.WWWDownloading(request, std::move(msg), std::move(fileName), isLastTry,
                                                 baseProgress, progressAdvance, std::move(md5));
    co_yield std::move(download);
    // The component's flag is copied into the pass, where the steps test it. On failure the body
    // is emptied, so text of an earlier file cannot be taken for this one.
    downloaded = self.wwwDownloadingSucceed;
    body = downloaded ? CheckRes2::GetUTF8String(request->Text()) : std::string();
}

// ---- one mirror ----

kiln::Routine UpdatePass::TryMirror() {
    // A fresh record, so neither dirty flags nor sizes of an earlier mirror carry over.
    Attempt attempt;
    outcome = Outcome::NextMirror;

    kiln::Routine cfg = FetchLaunchCfg(attempt);
    co_yield std::move(cfg);
    // Two different ends: a failed download goes on to the next mirror, while a wrong major
    // version stops the pass.
    if (!downloaded || outcome == Outcome::Stop) co_return;

    kiln::Routine bundles = ReadBundleManifest();
    co_yield std::move(bundles);
    if (outcome == Outcome::Stop) co_return;
    kiln::Routine dlc = CopyPackagedDlc();
    co_yield std::move(dlc);

    SelectScriptsAndConfigs(attempt);
    kiln::Routine manifest = FetchPatchManifest(attempt);
    co_yield std::move(manifest);
    if (!downloaded) co_return;
    kiln::Routine select = SelectResources(attempt);
    co_yield std::move(select);
    kiln::Routine confirm = ConfirmMobileData(attempt);
    co_yield std::move(confirm);

    // Each download phase stops at its first failure and leaves `downloaded` false.
    kiln::Routine scripts = DownloadScripts(attempt);
    co_yield std::move(scripts);
    if (!downloaded) co_return;
    kiln::Routine configs = DownloadConfigs(attempt);
    co_yield std::move(configs);
    if (!downloaded) co_return;
    kiln::Routine protocols = DownloadProtocols(attempt);
    co_yield std::move(protocols);
    if (!downloaded) co_return;
    // A failed resource file leaves the rest for the next mirror, but what did arrive is patched.
    kiln::Routine resources = DownloadResources(attempt);
    co_yield std::move(resources);
    kiln::Routine patches = PatchAndRefetch(attempt);
    co_yield std::move(patches);
    kiln::Routine shader = DownloadShader(attempt);
    co_yield std::move(shader);
    // This judges the shader alone, because DownloadShader sets `downloaded` anew. Resource
    // failures are judged by resFailed below, after the shader has had its turn.
    if (!downloaded) co_return;
    if (self.loadingProgress) self.loadingProgress->SetProgress(99, false);
    co_yield nullptr;
    if (attempt.resFailed) co_return;
    Succeed(attempt);
}

kiln::Routine UpdatePass::FetchLaunchCfg(Attempt& attempt) {
    self.curDownloadingType = DownloadType::CfgJson;
    const std::string url = HbrGlobal::GetCfgURL();
    Log::KilnLine("!!>>>>> [CheckRes]: cfg url path:" + url);
    self.SetTipsText(GetLang(LangTable::CheckUpdate));
    kiln::Routine download = Download(url, Lang(LangTable::InfoMsg4), "cfg.json", isLastTry, 8, 2);
    co_yield std::move(download);
    if (!downloaded) co_return;

    Log::KilnLine("!!>>>>> [CheckRes]: get cfg done");
    Log::KilnLine("[checkres2] get cfg.json done");
    // Takes the raw text, before the parsed form is used for anything.
    HbrGlobal::SetServerScriptCfg(body);
    attempt.cfg = LaunchCfg::FromJson(body, "cfg.json");
    HbrGlobal::State().closeRes2Bundle = attempt.cfg.closeRes2Bundle;
    HbrGlobal::State().closeP2PUpdate = attempt.cfg.closeP2PUpdate;
    Log::KilnLine(std::string("!!>>>>> [CheckRes]: closeRes2Bundle\t") +
                  std::string(TrueFalse(attempt.cfg.closeRes2Bundle)));
    Log::KilnLine(std::string("!!>>>>> [CheckRes]: closeP2PUpdate\t") +
                  std::string(TrueFalse(attempt.cfg.closeP2PUpdate)));
    Log::KilnLine("!!>>>>> [CheckRes]: check major version:" + attempt.cfg.major_ver + "\t" +
                  std::string(majorVersion));
    // Compared as text, so "5" matches and "5.0" does not.
    if (attempt.cfg.major_ver != majorVersion) {
        // Another mirror publishes the same release: the app itself must be updated.
        self.ShowMsg(
            fmt::format(fmt::runtime(GetLang(LangTable::ErrMsg4)), attempt.cfg.major_ver, majorVersion),
            [start = &self] { start->Restart(); });
        self.SetTipsText(GetLang(LangTable::DownloadNewVersion));
        outcome = Outcome::Stop;
    }
}

kiln::Routine UpdatePass::ReadBundleManifest() {
    Log::KilnLine("[checkres2] cp cofnig done, will copy res_cfg.json");
    const std::string url = PackagedUrl(HbrGlobal::GetResCfgPath());
    Log::KilnLine("[checkres2] res_cfg.json path:\t" + url);
    // Passed as the last try whichever mirror is current, since no other mirror could give a
    // different answer.
    kiln::Routine download = Download(url, Lang(LangTable::InfoMsg1), "res_cfg.json", true, 1, 4);
    co_yield std::move(download);
    if (!downloaded) {
        // Every mirror reads the same packaged file: nothing to try elsewhere.
        outcome = Outcome::Stop;
        co_return;
    }
    HbrGlobal::State().bundleCfg = std::make_shared<SerBundles>(SerBundles::FromJson(body, "res_cfg.json"));
    // The text has been parsed and can be large, so it is not held through the steps that follow.
    body = std::string();
}

kiln::Routine UpdatePass::CopyPackagedDlc() {
    // The manifest serves as a sign that the package carries such files; its content is not read.
    // The names come from the DLCList of the bundle manifest.
    std::shared_ptr<kiln::net::WebRequest> manifest =
        Request(PackagedUrl(res::JoinPath(dlcFolder, "dlc.manifest")));
    kiln::AsyncOperationRef wait = manifest;
    co_yield wait;
    if (!manifest->Error().empty()) co_return;
    Log::KilnLine("[checkres2] check extra dlc path: " + res::ResUtils::GetStreamingAssetPath(dlcFolder));
    // Holding the pointer keeps the list alive while the routine waits between copies.
    const std::shared_ptr<SerBundles> bundles = HbrGlobal::State().bundleCfg;
    for (const DLCBundles& dlc : bundles->DLCList) {
        const std::string target = InPatches(dlc.name);
        // The step runs again for each further mirror; files that are already there make the
        // repeat cheap and are not replaced.
        if (std::filesystem::exists(target)) continue;
        const std::string packaged = res::JoinPath(dlcFolder, dlc.name);
        kiln::Routine copy = CheckRes2::CopyStreamingAssetTo(packaged, target);
        co_yield std::move(copy);
        Log::KilnLine("[checkres2] cp extra_dlc: " + packaged);
        self.SetTipsText("拷贝dlc： " + packaged);
        co_yield nullptr;
    }
}

// Marks what differs from the published hashes and adds up its size; nothing is fetched yet. The
// name, hash and size lists are read with one index, so they must be equally long.
void UpdatePass::SelectScriptsAndConfigs(Attempt& attempt) {
    const LaunchCfg& cfg = attempt.cfg;
    HbrGlobal::State().CfgVersion = cfg.version;
    attempt.scriptDirty.assign(cfg.script.size(), false);
    for (std::size_t i = 0; i < cfg.script.size(); ++i) {
        if (!CheckRes2::NeedToDownload(InPatches(cfg.script[i]), cfg.script_hash[i], false)) continue;
        attempt.scriptDirty[i] = true;
        // Sizes are in KB and go into the sum that is later shown to the user.
        attempt.totalSize += static_cast<float>(cfg.script_sz[i]);
        ++attempt.dirtyScripts;
    }
    Log::KilnLine("[checkres2] check script dirty done" + SizeText(attempt.totalSize));
    attempt.cwDirty.assign(cfg.cw.size(), false);
    for (std::size_t i = 0; i < cfg.cw.size(); ++i) {
        if (!CheckRes2::NeedToDownload(InPatches(cfg.cw[i]), cfg.cw_hash[i], false)) continue;
        attempt.cwDirty[i] = true;
        attempt.totalSize += static_cast<float>(cfg.cw_sz[i]);
    }
    Log::KilnLine("[checkres2] check cofnig dirty done" + SizeText(attempt.totalSize));
}

kiln::Routine UpdatePass::FetchPatchManifest(Attempt& attempt) {
    self.curDownloadingType = DownloadType::ResJson;
    const std::string url = HbrGlobal::GetPatchCfgURL();
    Log::KilnLine("!!>>>>> [CheckRes]: get patch cfg path:\t" + url);
    kiln::Routine download = Download(url, Lang(LangTable::InfoMsg5), "res_patch", isLastTry, 10, 2);
    co_yield std::move(download);
    if (!downloaded) co_return;
    Log::KilnLine("!!>>>>> [CheckRes]: res_patch done");
    // Shared, because Succeed hands the same object to the global state.
    attempt.patchCfg = std::make_shared<SerPatchBundles>(SerPatchBundles::FromJson(body, "res_patch"));
    body = std::string();
    self.SetTipsText(GetLang(LangTable::CheckResUpdate));
    Log::KilnLine("!!>>>>> [CheckRes]: check patches need to download");
}

// Both collectors fill the same dirty list and the same set of new cache entries, bundles first.
// DownloadResources then works through the list in that order.
kiln::Routine UpdatePass::SelectResources(Attempt& attempt) {
    const std::shared_ptr<SerBundles> bundles = HbrGlobal::State().bundleCfg;
    kiln::Routine collectBundles =
        self.CollectBundlePatch(*bundles, attempt.dirtyPatches, attempt.newPatchItem);
    co_yield std::move(collectBundles);
    // Read after the collecting routine has ended, since the size is left in a member of the
    // component.
    attempt.totalSize += static_cast<float>(self.needDownloadBundleSize);
    kiln::Routine collectPatches =
        self.CollectSerPatch(*attempt.patchCfg, attempt.dirtyPatches, attempt.newPatchItem);
    co_yield std::move(collectPatches);
    attempt.totalSize += static_cast<float>(self.needDownloadAssetSize);
    Log::KilnLine("[CheckRes]: check res dirty done:" + SizeText(attempt.totalSize));

    const std::string& shaderHash = attempt.patchCfg->shaderHash;
    // A manifest without a shader hash publishes no shader, so there is nothing to compare and
    // nothing to fetch.
    attempt.isShaderDirty = !shaderHash.empty() &&
                            CheckRes2::NeedToDownload(InPatches(CheckRes2::SHADER_BUNDLE), shaderHash, false);
    if (attempt.isShaderDirty) attempt.totalSize += shaderBundleSize;
    Log::KilnLine("[CheckRes]: check  shader dirty done: isShaderDirty->" +
                  std::string(TrueFalse(attempt.isShaderDirty)));
}

// Asks before a download over carrier data, and just when there is something to fetch. On other
// connections the flag stays false and the waiting loop ends at once.
kiln::Routine UpdatePass::ConfirmMobileData(Attempt& attempt) {
    if (kiln::Application::internetReachability() ==
            kiln::NetworkReachability::ReachableViaCarrierDataNetwork &&
        attempt.totalSize > 0) {
        self.needConfirmUpdate = true;
        // Above 1024 KB the size is shown in MB: 1536 gives "1.5 MB", while exactly 1024 still
        // gives "1024 KB".
        const std::string size = attempt.totalSize > 1024 ? fmt::format("{:.1f} MB", attempt.totalSize / 1024)
                                                          : SizeText(attempt.totalSize) + " KB";
        CheckRes2* start = &self;
        self.ShowMsg(
            fmt::format(fmt::runtime(GetLang(LangTable::ShowMsg1)), size),
            [start] { start->OnConfirmDownloadPatches(); }, GetLang(LangTable::BeginDownload),
            [start] { start->OnCancelDownloadPatches(); }, GetLang(LangTable::Cancel));
    }
    // The loop after this yields until needConfirmUpdate is cleared from outside this routine; the
    // box's buttons lead to the component's confirm and cancel handlers.
    self.SetProgressVal(12);
    while (self.needConfirmUpdate) co_yield nullptr;

    const std::string size = SizeText(attempt.totalSize);
    // Written on each attempt that gets here, also when nothing is to be fetched; the file then
    // reads "0KB".
    kiln::io::WriteFileAtomically(res::ResUtils::GetGoodPathForWrite(downloadSizeName), size + "KB");
    Log::KilnLine("[CheckRes]: write dw.txt: " + size + "KB");
    co_yield nullptr;
}

kiln::Routine UpdatePass::DownloadScripts(Attempt& attempt) {
    const LaunchCfg& cfg = attempt.cfg;
    self.curDownloadingType = DownloadType::Script;
    Log::KilnLine("!!>>>>> [CheckRes]: downloading lua script");
    self.SetTipsText(GetLang(LangTable::DownloadingScript));
    std::vector<std::string>& scriptData = HbrGlobal::State().scriptData;
    // An earlier mirror or pass may have left paths here; without the clearing, packages would be
    // listed twice.
    scriptData.clear();
    // The newest package comes first in the list and is loaded last.
    const int count = static_cast<int>(cfg.script.size());
    // Three packages give cnt 2 and advance 5, so indexes 2, 1 and 0 start at 7, 12 and 17, and
    // the last one ends at 22, where the configs begin. The max keeps the division valid for one
    // package or none.
    const int cnt = std::max(1, count - 1);
    const int advance = 10 / cnt;
    // When no package is dirty the loop downloads nothing, and TryMirror must still see success.
    downloaded = true;
    for (int i = count - 1; i >= 0; --i) {
        const std::string& name = cfg.script[static_cast<std::size_t>(i)];
        const std::string path = InPatches(name);
        if (attempt.scriptDirty[static_cast<std::size_t>(i)]) {
            self.SetTipsText(std::string(GetLang(LangTable::DownloadingScript)) + name);
            const std::string url = HbrGlobal::GetCfgPath(name);
            Log::KilnLine("begin download lua Patch URL:\t" + url);
            kiln::Routine download =
                Download(url, Lang(LangTable::DownloadingScript), name, isLastTry,
                         (cnt - 1 - i) * advance + 12, advance, cfg.script_hash[static_cast<std::size_t>(i)]);
            co_yield std::move(download);
            if (!downloaded) co_return;
            // Reached after a download that was given the published hash, so a failed one does not
            // touch the existing file.
            CheckRes2::SaveDownload(path, body);
            Log::KilnLine("!!>>>>> [CheckRes]: Done downloading script: " + name);
        }
        // Unchanged packages are listed too; the list names the complete set in loading order, not
        // just what was fetched.
        scriptData.push_back(path);
    }
}

kiln::Routine UpdatePass::DownloadConfigs(Attempt& attempt) {
    const LaunchCfg& cfg = attempt.cfg;
    Log::KilnLine("!!>>>>> [CheckRes]: get all script done");
    Log::KilnLine("!!>>>>> [CheckRes]: downloading patch.cw");
    const int cnt = std::max(1, static_cast<int>(cfg.cw.size()) - 1);
    // Three configs give cnt 2 and advance 6, with starting points 22, 28 and 34. A clean config
    // is skipped but keeps its share of the bar.
    const int advance = 13 / cnt;
    downloaded = true;
    for (std::size_t i = 0; i < cfg.cw.size(); ++i) {
        if (!attempt.cwDirty[i]) continue;
        self.SetTipsText(std::string(GetLang(LangTable::DownloadingCfg)) + cfg.cw[i]);
        const std::string url = HbrGlobal::GetCfgPath(cfg.cw[i]);
        Log::KilnLine("begin download patch.cw url:\t" + url);
        kiln::Routine download = Download(url, Lang(LangTable::DownloadingCfg), cfg.cw[i], isLastTry,
                                          22 + static_cast<int>(i) * advance, advance, cfg.cw_hash[i]);
        co_yield std::move(download);
        if (!downloaded) co_return;
        CheckRes2::SaveDownload(InPatches(cfg.cw[i]), body);
    }
    Log::KilnLine("!!>>>>> [CheckRes]: get all cw done,will begin spb");
    // Sets the bar to the start of the protocols, whatever the rounding or the skipped files left.
    self.SetProgressVal(35);
    co_yield nullptr;
}

kiln::Routine UpdatePass::DownloadProtocols(Attempt& attempt) {
    const LaunchCfg& cfg = attempt.cfg;
    self.curDownloadingType = DownloadType::Spb;
    const std::string folder = res::ResUtils::GetGoodPathForWrite("spb");
    CheckRes2::MakeSureDir(folder);
    const int cnt = std::max(1, static_cast<int>(cfg.spb.size()));
    // Two files get 2 points each and start at 35 and 37; with more than five files the share is 0
    // and the bar waits for the 40 at the end.
    const int advance = 5 / cnt;
    downloaded = true;
    for (std::size_t i = 0; i < cfg.spb.size(); ++i) {
        const std::string target = res::JoinPath(folder, cfg.spb[i]);
        // The packaged copy is put in place first, so that the hash check below can accept it and
        // save the download.
        if (!std::filesystem::exists(target)) {
            kiln::Routine copy = CheckRes2::CopyStreamingAssetTo(res::JoinPath("spb", cfg.spb[i]), target);
            co_yield std::move(copy);
        }
        // Protocol files are examined here and not while selecting, so their sizes are not part of
        // the total that the user was shown.
        if (!CheckRes2::NeedToDownload(target, cfg.spb_hash[i], false)) continue;
        self.SetTipsText(std::string(GetLang(LangTable::DownloadingSproto)) + cfg.spb[i]);
        Log::KilnLine("[CheckRes]: begin downloading spb: " + cfg.spb[i]);
        const std::string url = HbrGlobal::GetCfgPath(cfg.spb[i]);
        kiln::Routine download = Download(url, Lang(LangTable::DownloadingSproto), cfg.spb[i], isLastTry,
                                          35 + static_cast<int>(i) * advance, advance, cfg.spb_hash[i]);
        co_yield std::move(download);
        if (!downloaded) co_return;
        CheckRes2::SaveDownload(target, body);
        Log::KilnLine("[CheckRes]: Done downloading spb: " + cfg.spb[i]);
    }
    Log::KilnLine("!!>>>>> [CheckRes]: get spb done");
    self.SetProgressVal(40);
    co_yield nullptr;
}

// Fetches the dirty bundles and assets one after the other and stops at the first failure. What
// was saved before that stays on disk.
kiln::Routine UpdatePass::DownloadResources(Attempt& attempt) {
    CheckRes2::SetCurState(State::FetchPatch);
    self.curDownloadingType = DownloadType::Res;
    const int cnt = std::max(1, static_cast<int>(attempt.dirtyPatches.size()));
    // The phase owns the bar from 40 to 88: ten files get 4 points each and the last starts at 76.
    // With more than 48 files the share is 0, and the percentage in the text shows the movement.
    const int advance = 48 / cnt;
    int index = 0;
    for (const CheckRes2::DirtyItem& item : attempt.dirtyPatches) {
        const std::string_view downloading = GetLang(LangTable::DownloadingResPkg);
        self.SetTipsText(std::string(downloading) + item.fileName);
        const bool bundle = item.type == CheckRes2::DirtyType::bundle;
        // Bundles and other resources have separate folders and separate address getters, so the
        // type has to decide both.
        const std::string target = res::JoinPath(bundle ? bundlePatchPath : patchPath, item.fileName);
        std::string url =
            bundle ? HbrGlobal::GetBundlePatchUrl(item.fileName) : HbrGlobal::GetResPath(item.fileName);
        Log::KilnLine("!!>>>>> [CheckRes]: downloading res patch: " + url);
        // Counts finished files, so the third of four is announced as 50.0%(2/4).
        const std::string msg = fmt::format("{0} {1:.1f}%({2})\n", downloading, 100.0 * index / cnt,
                                            std::to_string(index) + "/" + std::to_string(cnt));
        kiln::Routine download =
            Download(std::move(url), msg, item.fileName, isLastTry, 40 + index * advance, advance, item.hash);
        co_yield std::move(download);
        if (!downloaded) {
            // Recorded apart from `downloaded`, because TryMirror continues with the patching step
            // after this return.
            attempt.resFailed = true;
            co_return;
        }
        // Stored as soon as it arrives, so a failure further down the list does not lose it.
        CheckRes2::SaveDownload(target, body);
        body = std::string();
        Log::KilnLine(fmt::format("!!>>>>> [CheckRes]: Done downloading patch: {0}", target));
        ++index;
    }
}

// Applies the downloaded patches, then fetches the items whose patching failed. It runs even after
// a failed resource download.
kiln::Routine UpdatePass::PatchAndRefetch(Attempt& attempt) {
    Log::KilnLine("!!>>>>> [CheckRes]: Done downloading patch");
    std::vector<CheckRes2::DirtyItem> failed;
    kiln::Routine patch = self.HandleBundlePatchPatch(*attempt.patchCfg, attempt.newPatchItem, failed);
    co_yield std::move(patch);
    if (failed.empty()) co_return;
    std::vector<std::string> fetched;
    kiln::Routine refetch = self.DownloadFileList(failed, fetched, isLastTry);
    co_yield std::move(refetch);
    // One item that could not be fetched is enough to deny this mirror success, but the shader
    // step still runs.
    if (fetched.size() < failed.size()) attempt.resFailed = true;
}

kiln::Routine UpdatePass::DownloadShader(Attempt& attempt) {
    // Clears a failure left by the resource phase, so that TryMirror's next test speaks for the
    // shader alone; a clean shader counts as success.
    downloaded = true;
    if (!attempt.isShaderDirty) co_return;
    const std::string name(CheckRes2::SHADER_BUNDLE);
    self.SetTipsText(std::string(GetLang(LangTable::DownloadingResPkg)) + name);
    Log::KilnLine("!!>>>>> [CheckRes]: downloading shader patch: shader.j");
    kiln::Routine download = Download(HbrGlobal::GetResPath(name), Lang(LangTable::DownloadingResPkg), name,
                                      isLastTry, 88, 3, attempt.patchCfg->shaderHash);
    co_yield std::move(download);
    if (!downloaded) co_return;
    CheckRes2::SaveDownload(InPatches(name), body);
    body = std::string();
}

// The one place where an attempt's results become lasting: the cache is merged and stored, the
// manifest and hashes are published, and the pass is marked as done.
void UpdatePass::Succeed(Attempt& attempt) {
    // Every new entry's file was checked: hashed where it lay, or downloaded or patched and compared.
    CheckRes2::PatchCacheMap& cache = CheckRes2::patchCacheMap();
    // The items are moved out, which is fine because the attempt ends right after this. An entry
    // for a path that is already cached is replaced.
    for (auto& [path, item] : attempt.newPatchItem) cache[path] = std::move(item);
    CheckRes2::WritePatchCacheFile();
    Log::KilnLine("!!>>>>> [CheckRes]: down load all patches Done");
    GlobalState& global = HbrGlobal::State();
    global.patchCfg = attempt.patchCfg;
    global.patch2hashEx = self.patchName2hashEx;
    global.ResCfgVersion = attempt.patchCfg->version;

    // Doubled braces stand for single ones in the format. Two dirty scripts and 1500 KB give
    // {"patch_type":"Patch","count":"2","size":"1500","login_platform":"1:3"}. The count covers
    // scripts, while the size covers everything selected.
    const std::string patchEnd =
        fmt::format(R"({{"patch_type":"Patch","count":"{}","size":"{}","login_platform":"1:3"}})",
                    attempt.dirtyScripts, SizeText(attempt.totalSize));
    Log::KilnLine("[checkres2] patchEnd");
    HbrGlobal::GetVendor().gameEventLog("patchEnd", patchEnd);

    self.SetTipsText(GetLang(LangTable::EnterGame));
    CheckRes2::SetCurState(State::EnterScene);
    Log::KilnLine("[CheckRes2] DONE -------------!!!");
    Log::KilnLine("[CheckRes2] DONE -------------!!!" + ElapsedText(Clock::now() - began));
    // Set last, so CheckEnterGame leaves its loop knowing that the state above is complete.
    outcome = Outcome::Success;
}

// Reached when the mirror loop runs out without success or a stop; the box's button starts a new
// pass.
void UpdatePass::Fail() {
    self.ShowMsg(
        GetLang(LangTable::ErrMsg5), [start = &self] { start->Restart(); }, GetLang(LangTable::Ok));
}

}  // namespace

// The component's entry into the update: it runs the steps of the pass one after the other, each
// as a routine that must finish before the next begins. Preparation happens once, and just the
// mirror part is repeated.
kiln::Routine CheckRes2::CheckEnterGame() {
    // Held in this routine's frame, so destroying the routine also ends the pass and releases what
    // it holds.
    UpdatePass pass(*this);
    pass.Begin();
    kiln::Routine unpack = pass.UnpackPackedPatches();
    co_yield std::move(unpack);
    kiln::Routine channel = pass.ReadChannelCfg();
    co_yield std::move(channel);
    kiln::Routine folders = pass.PrepareFolders();
    co_yield std::move(folders);
    kiln::Routine extras = pass.CheckExtraPatch();
    co_yield std::move(extras);
    kiln::Routine baseFiles = pass.CopyBaseFiles();
    co_yield std::move(baseFiles);
    kiln::Routine bootstrap = pass.FetchBootstrap();
    co_yield std::move(bootstrap);
    if (!pass.bootstrapDone) co_return;

    // Without a patch URL in the record the one mirror is the built-in patch server.
    const int mirrors = HbrGlobal::GetPatchUrlCnt();
    for (int mirror = 0; mirror < mirrors; ++mirror) {
        // The download steps pass this on, so that a failure on an earlier mirror can be handled
        // differently from one that leaves nothing more to try.
        pass.isLastTry = mirror == mirrors - 1;
        // The address getters used in TryMirror take no mirror argument, so the current one has to
        // be chosen before the attempt starts.
        HbrGlobal::SetPatchesUrlIdx(mirror);
        kiln::Routine attempt = pass.TryMirror();
        co_yield std::move(attempt);
        // Both success and a stop end the routine here; after a stop a box is already on the
        // screen, and Fail would add a second one.
        if (pass.outcome != UpdatePass::Outcome::NextMirror) co_return;
    }
    pass.Fail();
}

}  // namespace hbr
