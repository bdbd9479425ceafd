#pragma once
// CheckRes2: the production start component. It takes the app from the start scene "CheckRes" to the
// game scene "StageMgr" in two halves:
//
// - A state machine (check_res2_state.cpp) in one process-wide state, advanced by the per-frame step, two
// wait routines and
//   the app's resume: it waits for the vendor's start-up, runs the store expansion-file step, waits for
//   the permission helper, prepares the start screen, runs the update routine once and loads the game
//   scene. The state outlives the start scene, so that a game restart with update (StartUpdate) sends
//   the start component of the restart scene down the chain again.
// - The update routine CheckEnterGame (update_pass.cpp), one long routine run under the nested routine
//   runner CheckResUtil::Throwable, so that any error inside it ends in the retry box.
//
// The boot's downloads, the message box, the md5 cache and the patch cache file, and the small file
// operations that the update pass shares (boot_downloads.cpp) are members here too. Everything runs on
// the main thread.
//
// The start scene holds the component, the loading screen "StartQuinode" with its ResProgress and the
// children "Panel/Text", "Panel/MsgTitle" and "Panel/MsgContent"; the built-in resources hold the
// templates "Start/EventSystem" and "Start/MsgBox" (children "Text", "Confirm", "Confirm2" and
// "Cancel", each button with a "Text" label).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "services/manifest/patch_manifest.h"

namespace kiln {
class Sceno;
namespace ui {
class Text;
}
namespace net {
class WebRequest;
}
}  // namespace kiln

namespace hbr {

namespace res {
class ResProgress;
}

/// A binary patch that cannot be carried out: a segment outside its source, an output of 2 GiB or more.
/// The text names the output and the segment.
class PatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CheckRes2 final : public kiln::ScriptComponent {
public:
    enum class State : std::int32_t {
        None = 0,                  ///< Waiting for the vendor's start-up.
        PlatformUtilInitDone = 1,  ///< The permission helper is ready; the next frame prepares the screen.
        InitChecker = 2,           ///< The next frame starts the update routine.
        VendorInitDone = 3,        ///< The next frame runs the expansion-file step.
        FetchingOBB = 4,           ///< The store's download screen is open; waiting for the resume.
        FetchingOBBDone = 5,       ///< The next frame starts the permission wait.
        PlatformUtilIniting = 6,   ///< Waiting for the permission helper.
        GetCfg = 7,                ///< The update routine runs.
        FetchPatch = 8,            ///< The update routine downloads resource files.
        CheckRes = 9,              ///< Nothing leads here.
        EnterScene = 10,           ///< The pass succeeded; the next frame loads the game scene.
        Done = 11,                 ///< The game scene has been asked for.
    };

    /// The kind of the running download, shown as the code of the connection-failure box.
    enum class DownloadType : std::int32_t {
        Bootstrap = 0,
        Md5Data = 1,  ///< Never set.
        CfgJson = 2,
        ResJson = 3,
        Script = 4,
        Spb = 5,
        Res = 6,
    };

    /// An entry of the md5 cache. Only `hash` is compared.
    struct PatchCacheItem {
        std::string hash;                     ///< Lower-case hex md5 of the file.
        std::optional<std::string> fileName;  ///< Where a selection step made the entry; none from the file.
    };
    /// Full path of a local file → what its content was checked to be.
    using PatchCacheMap = std::unordered_map<std::string, PatchCacheItem>;

    // The files that the update pass copies into the patches folder.
    static constexpr std::string_view BASE_SCRIPT = "luascript.0.gnb";
    static constexpr std::string_view PACK_SCRIPT = "luascript.0.1.gnb";
    static constexpr std::string_view SHADER_BUNDLE = "shader.j";
    static constexpr std::string_view CONFIG_NAME = "config.cw";

    static void Describe(kiln::TypeBuilder<CheckRes2>& type);

    // ---- the process-wide state (survives scene loads) ----

    static State CurState();
    static void SetCurState(State state);
    /// "patchCache.txt" in the patches folder; set when a component starts.
    static const std::string& PatchCacheFilePath();
    /// The md5 cache: empty at first, reloaded from the patch cache file at every bootstrap step, and
    /// extended only with entries whose files were checked.
    static PatchCacheMap& patchCacheMap();

    /// Sends a running start component down the chain again from the expansion-file step (the game
    /// restart with update, once "GameOver" is loaded).
    static void StartUpdate();

    // ---- the state machine ----

    /// Starts the update routine under the runner, with the retry box as its error handler.
    void RunCheckEnterGame();
    /// Finds the start screen and makes sure the UI event dispatcher exists.
    void Initialize();
    /// Hands over to the game scene.
    void LoadFirstScene();
    kiln::Routine WaitVendorInitDone();
    kiln::Routine WaitPlatformUtilInitDone();

    // ---- the update routine (update_pass.cpp) ----

    /// One pass: unpacking, packaged extras, bootstrap document, the mirror loop, hand-over.
    kiln::Routine CheckEnterGame();

    // ---- resource patch selection and application (patch_selection.cpp) ----
    //
    // The routines run in place under the update routine's runner; the lists and maps they are given
    // belong to the caller, which keeps them alive until the routine ends.

    /// Where a selected resource file comes from and where it is kept.
    enum class DirtyType : std::int32_t {
        patch = 0,   ///< The patch server's res folder, into the patches folder.
        bundle = 1,  ///< The bundle-patch server, into the bundle-patches folder.
    };
    /// A resource file to fetch whole.
    struct DirtyItem {
        std::string fileName;  ///< As the manifest writes it.
        DirtyType type = DirtyType::patch;
        std::string hash;  ///< The manifest's md5: a download of other bytes is a failed download.
    };

    /// Selects the bundle-patch files of `resCfg` that are missing or differ, sets
    /// needDownloadBundleSize and, when the manifest has any, HbrGlobal's bundle-patch map.
    kiln::Routine CollectBundlePatch(const SerBundles& resCfg, std::vector<DirtyItem>& dirtyPatches,
                                     PatchCacheMap& newPatchItem);
    /// Selects the patch bundles and plain files of `patchCfg` that the package does not supply and the
    /// patches folder lacks, sets needDownloadAssetSize, and rebuilds from the package the base files of
    /// binary patches whose outputs the packaged extras ship.
    kiln::Routine CollectSerPatch(const SerPatchBundles& patchCfg, std::vector<DirtyItem>& dityPatches,
                                  PatchCacheMap& newPatchItem);
    /// Whether the package supplies `patchName` with the md5 `hash`; an entry of another md5 is dropped
    /// from the packaged-extras map, so the file is taken from elsewhere from now on.
    bool HasExtraPatch(const std::string& patchName, const std::string& hash);
    /// Whether the base file of `node` must be rebuilt from the package; leaves an empty placeholder
    /// base, so that the rebuild is tried once.
    bool IsNeedLoadP2PData(const SerPatchPatchNode& node);
    /// Copies the packaged newer file and its reverse patch into the patches folder.
    kiln::Routine TryLoadP2PData(SerPatchPatchNode node);
    /// Rebuilds the base file of `node` by its reverse patch and removes the reverse patch's files.
    void TryPatchP2PData(const SerPatchPatchNode& node);
    /// Applies the binary patches of `patchCfg` whose outputs are missing or differ, one a frame. An
    /// output replaces its file only with the md5 the manifest gives, and then joins `newPatchItem`; a
    /// patch that fails adds its output to `errFileList`.
    kiln::Routine HandleBundlePatchPatch(const SerPatchBundles& patchCfg, PatchCacheMap& newPatchItem,
                                         std::vector<DirtyItem>& errFileList);
    /// Downloads the files of `fileList` whole from the res folder into the patches folder, in order,
    /// each checked against its md5; appends each file kept to `sucList` and stops at the first failure.
    kiln::Routine DownloadFileList(const std::vector<DirtyItem>& fileList, std::vector<std::string>& sucList,
                                   bool isLastTry);

    // ---- binary patches (check_res2.cpp) ----

    /// Builds `tar_path` from the base file `bn1` and the patch file `bn2` (names that
    /// UnpackPatches::ReadP2PItem resolves: a pack item while one is registered, else a file of the
    /// patches folder): the segments of `patchInfo` in list order, each `size` bytes from `offset` of the
    /// patch file (`isPatch`) or of the base file. Every segment is checked against its source before
    /// anything is copied, and the output appears whole (written beside the target, then renamed over
    /// it), so a failure leaves an existing output as it was. The output's md5 is the callers' to check.
    /// Throws PatchError, or the reader's error for an input that cannot be read; the output stays.
    static void ApplyPatch(const std::string& bn1, const std::string& bn2,
                           const std::vector<BDPatchInfo>& patchInfo, const std::string& tar_path);

    // ---- downloads and the message box (boot_downloads.cpp) ----

    /// Follows the started request `www` (a web request, or a read of a packaged file) until it is done
    /// or stalls (progress under 0.01 in 20 s), moving the bar from `baseProgress` over `progressAdvance`
    /// and showing "`msg` `fileName` N%". Leaves the result in wwwDownloadingSucceed; the caller then
    /// reads the body from `www`. With `md5` given, a body of another md5 is a failed download too: a
    /// caller never keeps bytes that differ from what was published. A failure is logged and reported;
    /// on the last try it shows the connection-failure box.
    kiln::Routine WWWDownloading(std::shared_ptr<kiln::net::WebRequest> www, std::string msg,
                                 std::string fileName, bool isLastTry, int baseProgress, int progressAdvance,
                                 std::string md5 = {});
    /// Whether the download has stalled; updates the timer on progress.
    struct WWWGetTimer {
        float lastCheckTime = 0;  ///< Frame time of the last progress gain, seconds.
        float progress = 0;       ///< The request's progress then, 0 to 1.
    };
    static bool CheckWWWGetTimeOut(WWWGetTimer& timer, const kiln::net::WebRequest& www);
    /// True when the finished request failed: logged, reported and, with `showErrorMsg`, the
    /// connection-failure box.
    bool CheckHttpError(const kiln::net::WebRequest& www, std::string_view msg, bool showErrorMsg);
    /// Shows the boot message box: the two-button form when `onNoClicked` is given. Empty labels take
    /// the defaults. Dropped while a box is shown.
    void ShowMsg(std::string_view msg, std::function<void()> onYesClicked, std::string_view yesText = {},
                 std::function<void()> onNoClicked = {}, std::string_view noText = {});
    /// The retry buttons' action: hides the box, stops the pass and runs it again from its first step.
    void Restart();
    /// The mobile-data box's actions: go on with the downloads, or quit.
    void OnConfirmDownloadPatches();
    void OnCancelDownloadPatches();

    /// Whether the local file `p` must be fetched to have the md5 `hash`; with `isBundle` the md5 cache
    /// may answer without reading the file. Throws when the file exists and cannot be read.
    static bool NeedToDownload(const std::string& p, const std::string& hash, bool isBundle);
    static bool IsInCache(const std::string& fileName, const std::string& hash);
    /// Empties the md5 cache and fills it from the patch cache file.
    static void ReadPatchCacheFile();
    /// Makes every file written since the last call durable with one flush, then writes the md5 cache
    /// to the patch cache file (whole or not at all).
    static void WritePatchCacheFile();
    /// Writes a checked download to `path` under a temporary name and renames it over the target; the
    /// flush to disk waits for WritePatchCacheFile, which vouches for the file.
    static void SaveDownload(const std::string& path, std::string_view bytes);
    static void MakeSureDir(const std::string& path);
    /// Copies the packaged file `fileName` to `tarPath` (whole or not at all); a missing file is logged.
    static kiln::Routine CopyStreamingAssetTo(std::string fileName, std::string tarPath);
    /// The whole text of a packaged file, read through the platform's asset manager. Throws when missing.
    static std::string GetFileInAPK(const std::string& filepath);
    static std::string GetUTF8String(std::string_view data);
    /// "?timestamp=" and the unix time in whole seconds.
    static std::string GenTimestampSuffix();

    // ---- properties ----

    /// The last value given; setting it moves the loading bar there at once.
    int progressVal() const { return _progressVal; }
    void SetProgressVal(int value);
    /// The status line; setting it does nothing while there is none.
    std::string TipsText() const;
    void SetTipsText(std::string_view value);

    // ---- fields (the update pass and its selection steps read and write them) ----

    kiln::Ref<kiln::Sceno> msgBox;        ///< Made on first ShowMsg; destroyed at the hand-over.
    kiln::Ref<kiln::Sceno> startQuinode;  ///< The loading screen "StartQuinode".
    kiln::Ref<res::ResProgress> loadingProgress;
    kiln::Ref<kiln::ui::Text> text;  ///< The status line "Panel/Text".
    kiln::Ref<kiln::ui::Text> MsgTitle;
    kiln::Ref<kiln::ui::Text> MsgContent;
    std::int32_t needDownloadBundleSize = 0;  ///< KB, set by the bundle selection.
    std::int32_t needDownloadAssetSize = 0;   ///< KB, set by the resource selection.
    bool wwwDownloadingSucceed = true;        ///< Result of the last download routine.
    bool needConfirmUpdate = false;           ///< The mobile-data box waits for an answer.
    DownloadType curDownloadingType = DownloadType::Bootstrap;
    /// Packaged-extras file name → md5; the same map object as the unpacking's, so that both see what
    /// the pass adds.
    std::shared_ptr<std::unordered_map<std::string, std::string>> patchName2hashEx;
    std::unordered_set<std::string> extraP2PBundle;

private:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    /// The connection-failure box: the running download's kind as its code, and the retry button.
    void ShowConnectionFailure();

    std::int32_t _progressVal = 0;
};

}  // namespace hbr
