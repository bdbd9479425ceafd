/*
 * Joins bases, branch, configuration id and platform from one GlobalState into the patch,
 * configuration, bundle-patch and on-demand URLs, and keeps run settings and cached device facts
 * beside them. SetDeveloperServer lays down the built-in bases, SetBootCfg then keeps a record and
 * rebuilds the patch and bundle bases from it, and SetPatchesUrlIdx moves the patch base to
 * another mirror. The URL getters read the resulting bases, so their answer depends on which of
 * these ran last. Branch, CfgID and Platform are baked into patchSvr at that moment, so set them
 * before SetBootCfg; GetDlcUrl instead reads Branch and Platform at each call.
 */
#include "services/global/hbr_global.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/render/shader.h"

namespace hbr {
namespace {

// The built-in bases below the developer server; only these paths are fixed.
std::string BuiltInPatchSvr(const GlobalState& state) {
    return state.developerServer + "/patches/trunk/debug/pc";
}
std::string BuiltInDlcSvr(const GlobalState& state) {
    return state.developerServer + "/dlc/trunk/pc";
}
std::string BuiltInBundlePatchSvr(const GlobalState& state) {
    return state.developerServer + "/patches/bundle/trunk/debug/pc";
}

// With the initial field values a mirror "M" becomes "M/tw/release/android". The fields are read
// now, so a later change to one of them does not show until the base is rebuilt.
std::string PatchServer(const GlobalState& state, std::string_view url) {
    return std::string(url) + "/" + state.Branch + "/" + state.CfgID + "/" + state.Platform;
}

/// The patch-server base of the configuration URLs: with the target server when one is set.
std::string Base(const GlobalState& state) {
    // With patchSvr "M/tw/release/android" and target server "s1" the result is
    // "M/tw/release/android/s1". Resource URLs use patchSvr directly, so they are shared by the
    // target servers.
    return state.targetServer.empty() ? state.patchSvr : state.patchSvr + "/" + state.targetServer;
}

/// The record's item, or an empty list without a record or item.
std::vector<std::string> ListOrEmpty(const BootstrapInfo::Texts& (Bootstrap::*item)() const) {
    // The item is an accessor of Bootstrap, not a field, so the choice between review, formal and
    // top-level sections still applies. The list is returned as a copy and outlives a replaced
    // record.
    const GlobalState& state = HbrGlobal::State();
    if (!state.bootCfg) return {};
    const auto& list = ((*state.bootCfg).*item)();
    return list ? *list : std::vector<std::string>{};
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        // Maps ASCII letters alone, whatever the locale; bytes of multi-byte characters pass
        // unchanged.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

[[noreturn]] void OutOfRange(std::string_view what, int idx, int count) {
    throw std::out_of_range(std::string(what) + " index " + std::to_string(idx) + " is outside the " +
                            std::to_string(count) + " the bootstrap record gives");
}

/// The record's patch URLs, or none when it lists none: an empty list leaves the boot one mirror, CfgSvr.
const std::vector<std::string>* ListedPatchUrls(const GlobalState& state) {
    // The result points into the record that bootCfg holds, so it must not be kept across a
    // SetBootCfg.
    if (!state.bootCfg || !state.bootCfg->PatchUrls() || state.bootCfg->PatchUrls()->empty()) return nullptr;
    return &*state.bootCfg->PatchUrls();
}

}  // namespace

GlobalState::GlobalState() {
    // Here rather than beside the fields: the developer server is declared after them.
    patchSvr = BuiltInPatchSvr(*this);
    dlcSvr = BuiltInDlcSvr(*this);
    bundlePatchSvr = BuiltInBundlePatchSvr(*this);
    bundlePatchBase = bundlePatchSvr;
    // Reserves capacity only; the list still starts empty.
    scriptData.reserve(8);
}

namespace HbrGlobal {

GlobalState& State() {
    return kiln::ProcessState<GlobalState>::Get();
}

void SetDeveloperServer(std::string base) {
    // Trailing slashes go because the builders add their own: "host//" becomes "host". A text made
    // of slashes alone ends up empty and so selects the default.
    GlobalState& state = State();
    while (!base.empty() && base.back() == '/') base.pop_back();
    state.developerServer = base.empty() ? std::string(DefaultDeveloperServer) : std::move(base);
    // These assignments overwrite whatever a record had put into the bases while bootCfg itself
    // stays, which is why this call belongs before SetBootCfg.
    state.patchSvr = BuiltInPatchSvr(state);
    state.dlcSvr = BuiltInDlcSvr(state);
    state.bundlePatchSvr = BuiltInBundlePatchSvr(state);
    state.bundlePatchBase = state.bundlePatchSvr;
}

void SetDevOverrideFolder(std::string folder) {
    State().DevOverrideFolder = std::move(folder);
}

std::string CfgSvr() {
    return State().developerServer + "/patches";
}

void SetBootCfg(std::shared_ptr<const Bootstrap> cfg) {
    GlobalState& state = State();
    const BootstrapInfo::Texts* patchUrls = cfg ? &cfg->PatchUrls() : nullptr;
    const BootstrapInfo::Texts* bundleUrls = cfg ? &cfg->BundleUrls() : nullptr;
    // Copied into a string of its own because CfgSvr returns a temporary. An absent and an empty
    // list both lead to CfgSvr.
    const std::string patch =
        patchUrls && *patchUrls && !(*patchUrls)->empty() ? (*patchUrls)->front() : CfgSvr();
    // Without a bundle URL the server stays the one it was built from; building on the current value
    // would stack the branch and platform once per call.
    if (bundleUrls && *bundleUrls && !(*bundleUrls)->empty()) state.bundlePatchBase = (*bundleUrls)->front();
    // The parameter is null after this move, so what depends on it is worked out above. dlcUrlIdx
    // is not reset here; GetDlcUrl checks it against the new list.
    state.bootCfg = std::move(cfg);
    // Goes back to the first mirror, even if SetPatchesUrlIdx had selected another one before.
    state.patchSvr = PatchServer(state, patch);
    // Unlike the patch base this one has no configuration id: a bundle URL "B" gives
    // "B/tw/android" with the initial values.
    state.bundlePatchSvr = state.bundlePatchBase + "/" + state.Branch + "/" + state.Platform;
    kiln::debug::Log("[SetBootCfg] patch url: " + state.patchSvr +
                     "\n bundle_patch url: " + state.bundlePatchSvr);
}

int GetPatchUrlCnt() {
    const std::vector<std::string>* urls = ListedPatchUrls(State());
    // At least 1, so index 0 is valid for SetPatchesUrlIdx with or without a record.
    return urls ? static_cast<int>(urls->size()) : 1;
}

void SetPatchesUrlIdx(int idx) {
    GlobalState& state = State();
    const int count = GetPatchUrlCnt();
    if (idx < 0 || idx >= count) OutOfRange("patch URL", idx, count);
    const std::vector<std::string>* urls = ListedPatchUrls(state);
    // Without a list the count is 1, so only index 0 gets here and it means CfgSvr. The index is
    // not stored, only the base built from it, so a caller stepping through the mirrors has to
    // count for itself.
    state.patchSvr = PatchServer(state, urls ? (*urls)[static_cast<std::size_t>(idx)] : CfgSvr());
    kiln::debug::Log("[SetPatchesUrlIdx] patch url: " + state.patchSvr);
}

std::string GetMD5URL() {
    return Base(State()) + "/cfg/lver.dat";
}

std::string GetCfgURL() {
    return Base(State()) + "/cfg/cfg.json";
}

// Selects the mirror for a moment, builds the URL as usual and puts the old base back. An index
// out of range throws before patchSvr changes, so the skipped restore loses nothing.
std::string GetCfgURL(int idx) {
    GlobalState& state = State();
    std::string previous = state.patchSvr;
    SetPatchesUrlIdx(idx);
    std::string url = GetCfgURL();
    state.patchSvr = std::move(previous);
    return url;
}

std::string GetPatchCfgURL() {
    const GlobalState& state = State();
    return state.patchSvr + (state.closeP2PUpdate ? "/res/res_patch.json" : "/res/res_patch_p2p.json");
}

std::string GetResCfgPath() {
    return "res_cfg.json";
}

std::string GetCfgPath(std::string_view p) {
    return Base(State()) + "/cfg/" + std::string(p);
}

std::string GetResPath(std::string_view p) {
    return State().patchSvr + "/res/" + std::string(p);
}

std::string GetBundlePatchUrl(std::string_view p) {
    return State().bundlePatchSvr + "/" + std::string(p);
}

int GetDlcUrlCnt() {
    const GlobalState& state = State();
    // Counts 0 where GetPatchUrlCnt counts 1: without a list there is nothing to select, so
    // SetDlcUrlIdx throws even for index 0 and GetDlcUrl works from dlcSvr.
    if (!state.bootCfg || !state.bootCfg->DlcUrls()) return 0;
    return static_cast<int>(state.bootCfg->DlcUrls()->size());
}

void SetDlcUrlIdx(int idx) {
    const int count = GetDlcUrlCnt();
    if (idx < 0 || idx >= count) OutOfRange("on-demand URL", idx, count);
    State().dlcUrlIdx = idx;
}

std::string GetDlcUrl(std::string_view name) {
    const GlobalState& state = State();
    const std::vector<std::string>* urls =
        state.bootCfg && state.bootCfg->DlcUrls() && !state.bootCfg->DlcUrls()->empty()
            ? &*state.bootCfg->DlcUrls()
            : nullptr;
    // No branch or platform is added, as the built-in base already carries its fixed path.
    if (!urls) return state.dlcSvr + "/" + std::string(name);
    // A record replaced since the index was chosen may list fewer URLs.
    const std::size_t index = static_cast<std::size_t>(state.dlcUrlIdx);
    // With index 2 kept from an earlier record and 2 URLs in the current one, this throws instead
    // of reading past the end. A negative index turns into a huge unsigned value and fails the
    // same test.
    if (index >= urls->size()) OutOfRange("on-demand URL", state.dlcUrlIdx, static_cast<int>(urls->size()));
    return (*urls)[index] + "/" + state.Branch + "/" + state.Platform + "/" + std::string(name);
}

std::string GetProductId() {
    const GlobalState& state = State();
    // Only an absent id gives the fallback; a present empty text is returned as it is.
    return state.bootCfg && state.bootCfg->ProductId() ? *state.bootCfg->ProductId() : "P9";
}

std::string GetProductEnv() {
    const GlobalState& state = State();
    return state.bootCfg && state.bootCfg->ProductEnv() ? *state.bootCfg->ProductEnv() : "product";
}

std::vector<std::string> GetAnnoUrl() {
    return ListOrEmpty(&Bootstrap::AnnoUrls);
}

std::vector<std::string> GetCampaignAnnoUrl() {
    return ListOrEmpty(&Bootstrap::CampaignAnnoUrls);
}

std::vector<std::string> GetAnnoTag() {
    return ListOrEmpty(&Bootstrap::AnnoTag);
}

std::vector<std::string> GetServerListUrl() {
    return ListOrEmpty(&Bootstrap::ServerLists);
}

bool IsReview() {
    const GlobalState& state = State();
    return state.bootCfg && state.bootCfg->IsReview();
}

void SetServerScriptCfg(std::string text) {
    State().serverScriptCfg = std::move(text);
}

const std::optional<std::string>& GetServerScriptCfg() {
    return State().serverScriptCfg;
}

void SetTargetServer(std::string name) {
    State().targetServer = std::move(name);
}

std::string GetTargetServer() {
    const GlobalState& state = State();
    // "local" is only an answer for callers. Base tests the field itself, so the word does not get
    // into a URL unless it was set as the target server.
    return state.targetServer.empty() ? "local" : state.targetServer;
}

std::string GetChannelType() {
    const GlobalState& state = State();
    const auto found = state.channelCfg.find("channel");
    return found == state.channelCfg.end() ? "" : found->second;
}

void InitLuaEnv() {
    GlobalState& state = State();
    // Cleared first, so a repeated call does not keep a path whose folder has gone since.
    state.LuaScriptDataPath.reset();
    state.CfgDataPath.reset();
    state.SpbPath.reset();
    const std::filesystem::path folder = state.DevOverrideFolder;
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder count as false instead of
    // throwing.
    if (std::filesystem::is_directory(folder / "LuaScript", error))
        state.LuaScriptDataPath = (folder / "LuaScript").string();
    // Here the override folder itself is stored, not the sub-folder tested: with "dev" the script
    // path is "dev/LuaScript", but the config and protocol paths are both "dev".
    if (std::filesystem::is_directory(folder / "data", error)) state.CfgDataPath = folder.string();
    if (std::filesystem::is_directory(folder / "spb", error)) state.SpbPath = folder.string();
}

int GetPictureQuality() {
    return State().pictureQuality;
}

void SetPictureQuality(int q) {
    GlobalState& state = State();
    state.pictureQuality = q;
    // Raised after the level is stored, so a handler that calls GetPictureQuality reads the new
    // one. Setting the same level again raises it too.
    if (state.picQualityEvent.HasHandler()) state.picQualityEvent.Raise();
}

OnPictureQualityChange& PictureQualityEvent() {
    return State().picQualityEvent;
}

void SetPlayerInfo(std::string uuid, std::string name) {
    GlobalState& state = State();
    state.UUID = std::move(uuid);
    state.playerName = std::move(name);
}

// Refers to the stored text, so a kept reference shows the new name after the next SetPlayerInfo.
const std::string& GetPlayerName() {
    return State().playerName;
}

const std::string& GetPlayerUUID() {
    return State().UUID;
}

// Leaves needUIScale alone, so the tags must be here before the first NeedUIAdaption; later ones
// do not change its answer.
void SetUiAdaptionInfo(std::vector<std::string> devices, std::vector<std::string> uiBlacks,
                       std::vector<std::string> uiInnerBlacks) {
    GlobalState& state = State();
    state.NeedAdaptionDevicesTags = std::move(devices);
    state.UiAdaptionBlackList = std::move(uiBlacks);
    state.UiAdaptionInnerBlackList = std::move(uiInnerBlacks);
}

bool NeedUIAdaption() {
    GlobalState& state = State();
    if (state.needUIScale == NeedUIScale::UNKNOWN) {
        const std::string model = Lower(kiln::SystemInfo::deviceModel());
        // Tag "Pad" matches model "XPAD 7", since both sides are lowered. An empty tag is found in
        // any model, and an empty tag list gives NO, which is then cached.
        const bool hit =
            std::any_of(state.NeedAdaptionDevicesTags.begin(), state.NeedAdaptionDevicesTags.end(),
                        [&](const std::string& tag) { return model.find(Lower(tag)) != std::string::npos; });
        state.needUIScale = hit ? NeedUIScale::YES : NeedUIScale::NO;
    }
    return state.needUIScale == NeedUIScale::YES;
}

int DeviceScreenWidth() {
    GlobalState& state = State();
    // Width and height are cached separately, each at its own first read, so a screen change
    // between the two reads would leave a mixed pair.
    if (state.originalScreenWidth < 1) state.originalScreenWidth = kiln::Screen::width();
    return state.originalScreenWidth;
}

int DeviceScreenHeight() {
    GlobalState& state = State();
    if (state.originalScreenHeight < 1) state.originalScreenHeight = kiln::Screen::height();
    return state.originalScreenHeight;
}

void SetMaxShaderLod(int lod) {
    kiln::Shader::SetGlobalMaximumLOD(lod);
}

void SetScrollSensitivity(float v) {
    // A NaN lies in no range and would pass the clamp, moving every new panel's content to nowhere.
    if (std::isnan(v)) return;
    // 0.2 becomes 1 and 900 becomes 500; positive infinity is not a NaN and becomes 500 as well.
    State().ScrollSensitivity = std::clamp(v, 1.0f, 500.0f);
}

std::string GetIpAddress() {
    char name[256] = {};
    // The buffer starts zeroed and its last byte is withheld from the call, so the name stays
    // terminated even when it is cut short.
    if (gethostname(name, sizeof name - 1) != 0) throw std::runtime_error("this host has no name");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Fixing the socket type keeps the resolver from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(name, nullptr, &hints, &found); error != 0)
        throw std::runtime_error(std::string("cannot resolve ") + name + ": " + gai_strerror(error));
    // Takes ownership only after the lookup succeeded, and frees the list on the throwing path
    // below as well.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, freeaddrinfo);
    std::string last;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        // The address lies at a different offset in the two socket structures, so the family
        // decides which one to read.
        const void* address =
            entry->ai_family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr)
                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
        // Each converted address replaces the one before, so the last wins; a failed conversion
        // leaves the earlier text in place.
        if (inet_ntop(entry->ai_family, address, text, sizeof text)) last = text;
    }
    if (last.empty()) throw std::runtime_error(std::string(name) + " resolves to no address");
    return last;
}

}  // namespace HbrGlobal
}  // namespace hbr
