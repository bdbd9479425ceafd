#pragma once
// The build's configuration and the state that crosses scenes: branch, configuration id, platform and
// vendor names, what the boot leaves for the game scene (bootstrap record, switches, versions, script
// package list), player identity, target server, picture quality, UI adaption, scroll sensitivity, the
// running scene host, and the builders of every patch-server URL.
//
// HbrGlobal is a facade of free functions over one GlobalState; floors above add their own operations
// to the namespace. Everything here belongs to the main thread, lives for the process (a game restart
// does not reset it) and is dropped with the other process states.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"
#include "services/global/bootstrap.h"
#include "services/global/notify_host.h"
#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"
#include "services/multicast_event.h"

namespace hbr {

namespace HbrGlobal {

inline constexpr std::string_view AppBuildTime = "2021-11-18 13:19:51";
inline constexpr std::string_view AppVersion = "2";
inline constexpr std::string_view MajorVersion = "5";

/// The developer server behind the built-in patch, on-demand and bundle-patch bases, until a
/// settings file names another.
inline constexpr std::string_view DefaultDeveloperServer = "http://127.0.0.1:8000";

/// The cached UI adaption decision.
enum class NeedUIScale : std::int32_t { UNKNOWN = 0, YES = 1, NO = 2 };

/// Raised, without arguments, when the picture quality is set.
using OnPictureQualityChange = MulticastEvent<>;

}  // namespace HbrGlobal

/// The fields of HbrGlobal, with their initial values. Texts that may be absent (and whose absence a
/// reader can tell) are optional.
struct GlobalState {
    GlobalState();

    std::string Branch = "tw";  ///< Second path segment of the patch, bundle-patch and on-demand URLs.
    std::optional<std::string> scriptID;           ///< Set by the scripts; carried by error reports.
    bool ResLoaderTest = false;                    ///< Set by the scripts; read by no host component.
    std::optional<std::string> LuaScriptDataPath;  ///< Developer script folder.
    std::optional<std::string> CfgDataPath;        ///< Developer config folder (GAME_ENV.config_path).
    bool closeP2PUpdate = false;                   ///< Chooses the patch manifest's name.
    std::optional<std::string> SpbPath;            ///< Developer protocol-file folder (GAME_ENV.spb_path).
    std::string CfgID = "release";                 ///< Third path segment of the patch server.
    bool checkUpdate = true;
    bool useDymMeshCombiner = false;
    bool DymHideOutOfView = false;
    std::vector<std::string> DymRootName;  ///< Roots the mesh combiner works on; duplicates kept.
    bool closeRes2Bundle = false;
    std::string Platform = "android";  ///< "pc" and "editor" in desktop and editor builds.
    bool InEditor = false;
    std::string Vendor = "marvolt";  ///< "marvolt" or "inhouse".
    std::string APP_ABS_PATH;
    std::string patchSvr;        ///< Patch-server base; rebuilt by SetBootCfg and SetPatchesUrlIdx.
    std::string dlcSvr;          ///< Base of on-demand files when the record lists no on-demand URL.
    std::string bundlePatchSvr;  ///< Bundle-patch server base; rebuilt by SetBootCfg.
    /// What bundlePatchSvr was built from: the last record's first bundle URL, or the built-in base. A
    /// record without bundle URLs rebuilds from it, so the branch and platform are never stacked.
    std::string bundlePatchBase;
    /// The current record; replaced whole, so a reader that keeps it sees one document throughout.
    std::shared_ptr<const Bootstrap> bootCfg;
    std::optional<std::string> serverScriptCfg;  ///< The launch configuration text, for the scripts.
    std::vector<std::string> bootstrapUrls;      ///< Where the bootstrap document is published.
    std::int32_t dlcUrlIdx = 0;                  ///< The on-demand URL in use.
    std::vector<std::string> scriptData;         ///< Local script package paths, in loading order.
    /// Extra-patch file name → md5, from the boot; absent until the boot sets it. Shared with the boot's
    /// own map, which may still drop entries.
    std::shared_ptr<std::unordered_map<std::string, std::string>> patch2hashEx;
    /// The bundle manifest, from the boot; absent until read. The bundle loader's index splits its asset
    /// records into directory and name in place, which every later index takes as it finds it.
    std::shared_ptr<SerBundles> bundleCfg;
    /// The patch manifest, from the boot; absent when there is none.
    std::shared_ptr<const SerPatchBundles> patchCfg;
    /// Bundles that the bundle-patch server delivers into "bundle_patches", by name; written by the boot.
    std::shared_ptr<std::unordered_map<std::string, SerNode>> bundlePatchMap;
    /// The running scene host; its routines and notify lists serve every service.
    kiln::Ref<NotifyHost> stageMgr;
    std::string ProductID = "p9";  ///< Not used by the host; GetProductId has its own fallback.
    std::string playerName = "Unkonwn";
    std::string UUID = "unknown";
    std::string targetServer;  ///< Appended to the patch server for configuration URLs when not empty.
    HbrGlobal::OnPictureQualityChange picQualityEvent;
    std::int32_t pictureQuality = 1;
    bool IsPackedScript = false;  ///< Scripts come from the packages of scriptData.
    bool CheckForDataServer = false;
    bool LuaDebuggerEnabled = false;
    float HorizontalMarginPoint = 44;
    float VerticalMarginPoint = 44;
    kiln::Vector2 AdaptOffsetMin{2 * HorizontalMarginPoint, 0 * VerticalMarginPoint};
    kiln::Vector2 AdaptOffsetMax{-2 * HorizontalMarginPoint, 0};
    std::vector<std::string> UiAdaptionBlackList;       ///< Panels whose name contains one are not adapted.
    std::vector<std::string> UiAdaptionInnerBlackList;  ///< Children whose name contains one are not adapted.
    std::vector<std::string> NeedAdaptionDevicesTags;   ///< Device-model tags that need UI adaption.
    HbrGlobal::NeedUIScale needUIScale = HbrGlobal::NeedUIScale::UNKNOWN;
    std::int32_t originalScreenWidth = 0;
    std::int32_t originalScreenHeight = 0;
    std::int32_t CfgVersion = 0;
    std::int32_t ResCfgVersion = 0;
    /// The channel configuration (flat texts); empty until the boot reads it.
    std::unordered_map<std::string, std::string> channelCfg;
    float ScrollSensitivity = 25;  ///< Given to every scroll rect of a new UI panel.

    // Settings of the build, not of the run.
    std::string developerServer{HbrGlobal::DefaultDeveloperServer};
    std::string DevOverrideFolder = "dev";  ///< Relative to the working directory.
};

namespace HbrGlobal {

GlobalState& State();

// ---- settings, given by the player from the settings file ----

/// Sets the developer server (scheme, host and port) behind CfgSvr and the built-in patch, on-demand and
/// bundle-patch bases, and rebuilds those bases; an empty text means the default. Call before the boot
/// sets a record.
void SetDeveloperServer(std::string base);
/// The developer override folder that InitLuaEnv looks in.
void SetDevOverrideFolder(std::string folder);

/// The patch-server base used when no bootstrap record gives one: the developer server + "/patches".
std::string CfgSvr();

// ---- the bootstrap record and the URLs built from it ----

/// Keeps the record (null for none) and rebuilds the patch-server base from its first patch URL (or
/// CfgSvr), the branch, configuration id and platform, and the bundle-patch base from its first
/// bundle URL (or, without one, the bundle URL it was last built from), the branch and platform.
void SetBootCfg(std::shared_ptr<const Bootstrap> cfg);
/// The record's patch URLs: 1 without a record or without a list.
int GetPatchUrlCnt();
/// Builds the patch-server base from patch URL `idx` (CfgSvr without a list). An index outside
/// 0 to GetPatchUrlCnt() - 1 throws std::out_of_range and changes nothing.
void SetPatchesUrlIdx(int idx);

std::string GetMD5URL();  ///< "{base}/cfg/lver.dat"
std::string GetCfgURL();  ///< "{base}/cfg/cfg.json"
/// The configuration URL on patch mirror `idx`; the selected mirror is kept. Throws as SetPatchesUrlIdx.
std::string GetCfgURL(int idx);
/// "{patchSvr}/res/res_patch.json" with closeP2PUpdate, else ".../res_patch_p2p.json"; no target server.
std::string GetPatchCfgURL();
std::string GetResCfgPath();                        ///< "res_cfg.json"
std::string GetCfgPath(std::string_view p);         ///< "{base}/cfg/{p}"
std::string GetResPath(std::string_view p);         ///< "{patchSvr}/res/{p}"; no target server.
std::string GetBundlePatchUrl(std::string_view p);  ///< "{bundlePatchSvr}/{p}"

/// The record's on-demand URLs: 0 without a record or without a list.
int GetDlcUrlCnt();
/// Selects on-demand URL `idx`. An index outside 0 to GetDlcUrlCnt() - 1 throws std::out_of_range and
/// changes nothing.
void SetDlcUrlIdx(int idx);
/// "{dlc url}/{Branch}/{Platform}/{name}" on the selected on-demand URL, or "{dlcSvr}/{name}" when the
/// record lists none.
std::string GetDlcUrl(std::string_view name);

// The record's items for the scripts, with the fallbacks used when there is no record or no item.
std::string GetProductId();                     ///< Fallback "P9".
std::string GetProductEnv();                    ///< Fallback "product".
std::vector<std::string> GetAnnoUrl();          ///< Fallback empty.
std::vector<std::string> GetCampaignAnnoUrl();  ///< Fallback empty.
std::vector<std::string> GetAnnoTag();          ///< Fallback empty.
std::vector<std::string> GetServerListUrl();    ///< Fallback empty.
bool IsReview();                                ///< Fallback false.

void SetServerScriptCfg(std::string text);
const std::optional<std::string>& GetServerScriptCfg();

void SetTargetServer(std::string name);
/// The target server, or "local" when none is set.
std::string GetTargetServer();
/// The channel configuration's "channel", or "".
std::string GetChannelType();

/// Points the developer script, config and protocol folders at the sub-folders "LuaScript", "data" and
/// "spb" of the developer override folder that exist; the others are cleared.
void InitLuaEnv();

// ---- settings of the run ----

int GetPictureQuality();
/// Keeps the level and raises the picture-quality event.
void SetPictureQuality(int q);
OnPictureQualityChange& PictureQualityEvent();

void SetPlayerInfo(std::string uuid, std::string name);
const std::string& GetPlayerName();
const std::string& GetPlayerUUID();

/// The engine's global maximum shader level of detail: passes above it are not drawn; a negative level
/// lifts the limit.
void SetMaxShaderLod(int lod);

/// Keeps the device tags and the two black lists (in that order of arguments).
void SetUiAdaptionInfo(std::vector<std::string> devices, std::vector<std::string> uiBlacks,
                       std::vector<std::string> uiInnerBlacks);
/// Decided on the first read and never revised: whether the lower-cased device model contains a
/// lower-cased device tag.
bool NeedUIAdaption();

/// The screen's width and height in pixels, read on first use (again while below 1) and cached.
int DeviceScreenWidth();
int DeviceScreenHeight();

/// Keeps `v` clamped to 1 to 500; a NaN changes nothing.
void SetScrollSensitivity(float v);

/// The text of the last address that the system resolver gives for this host's name; throws when the
/// name does not resolve.
std::string GetIpAddress();

}  // namespace HbrGlobal
}  // namespace hbr
