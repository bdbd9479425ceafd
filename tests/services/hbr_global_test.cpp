/*
 * Checks the URLs, settings and script notifications that go through HbrGlobal's static calls. The
 * URL tests hand in a boot record parsed from JSON, or none, and then read the results through
 * getters or through the GlobalState that State() returns. That reference is often taken once and
 * read again after later calls, so the setters must change one shared object in place. Several
 * tests begin by asserting defaults, so they hold only when nothing set by another test reaches
 * them. The host test at the end runs on the engine fixture, because it needs live scene objects
 * and frames.
 */
#include "services/global/hbr_global.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core_fixture.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "services/register_types.h"

namespace hbr {
namespace {

using Texts = std::vector<std::string>;

// Parses the JSON against client version 1.0 and wraps the result as the shared, read-only record
// that SetBootCfg takes.
std::shared_ptr<const Bootstrap> Record(const std::string& json) {
    return std::make_shared<const Bootstrap>(Bootstrap::CreateFromJson(json, "1.0"));
}

TEST(HbrGlobal, PatchMirrorsRebuildThePatchServerAndAnIndexOutsideChangesNothing) {
    HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a", "http://b"], "bundle_url": ["http://c"]})"));
    GlobalState& state = HbrGlobal::State();
    EXPECT_EQ(state.patchSvr, "http://a/tw/release/android");
    EXPECT_EQ(state.bundlePatchSvr, "http://c/tw/android");
    EXPECT_EQ(HbrGlobal::GetPatchUrlCnt(), 2);

    // A later record without bundle URLs keeps the bundle-patch server, without stacking its path.
    for (int i = 0; i < 2; ++i) {
        HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a", "http://b"]})"));
        EXPECT_EQ(state.bundlePatchSvr, "http://c/tw/android");
    }

    HbrGlobal::SetPatchesUrlIdx(1);
    EXPECT_EQ(state.patchSvr, "http://b/tw/release/android");
    // Asking for mirror 0 by index while mirror 1 is selected must only compute a URL. The next
    // check shows that the selection did not move.
    EXPECT_EQ(HbrGlobal::GetCfgURL(0), "http://a/tw/release/android/cfg/cfg.json");
    EXPECT_EQ(state.patchSvr, "http://b/tw/release/android");

    // With two mirrors, 2 is the first index past the end and -1 lies below the start. The range
    // check has to come before the state is written, so the selected server is unchanged after the
    // throw.
    for (int idx : {2, -1}) {
        EXPECT_THROW(HbrGlobal::SetPatchesUrlIdx(idx), std::out_of_range);
        EXPECT_THROW(HbrGlobal::GetCfgURL(idx), std::out_of_range);
        EXPECT_EQ(state.patchSvr, "http://b/tw/release/android");
    }
}

// The target server becomes a path segment between the platform and cfg, as in android/s1/cfg.
// Resource and bundle URLs leave it out.
TEST(HbrGlobal, TheTargetServerGoesIntoConfigurationUrlsOnly) {
    HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a"], "bundle_url": ["http://c"]})"));
    HbrGlobal::SetTargetServer("s1");
    EXPECT_EQ(HbrGlobal::GetCfgURL(), "http://a/tw/release/android/s1/cfg/cfg.json");
    EXPECT_EQ(HbrGlobal::GetCfgURL(0), "http://a/tw/release/android/s1/cfg/cfg.json");
    EXPECT_EQ(HbrGlobal::GetMD5URL(), "http://a/tw/release/android/s1/cfg/lver.dat");
    EXPECT_EQ(HbrGlobal::GetCfgPath("x/y.bytes"), "http://a/tw/release/android/s1/cfg/x/y.bytes");
    EXPECT_EQ(HbrGlobal::GetResPath("b.j"), "http://a/tw/release/android/res/b.j");
    EXPECT_EQ(HbrGlobal::GetPatchCfgURL(), "http://a/tw/release/android/res/res_patch_p2p.json");
    // The flag is set after a first call has already returned the p2p name, so the file name must
    // be chosen on each call and not cached.
    HbrGlobal::State().closeP2PUpdate = true;
    EXPECT_EQ(HbrGlobal::GetPatchCfgURL(), "http://a/tw/release/android/res/res_patch.json");
    EXPECT_EQ(HbrGlobal::GetBundlePatchUrl("b.j"), "http://c/tw/android/b.j");
    EXPECT_EQ(HbrGlobal::GetTargetServer(), "s1");

    // An empty target reads back as "local", yet that word never enters the URL: the segment
    // disappears and android/cfg follows directly.
    HbrGlobal::SetTargetServer("");
    EXPECT_EQ(HbrGlobal::GetTargetServer(), "local");
    EXPECT_EQ(HbrGlobal::GetCfgURL(), "http://a/tw/release/android/cfg/cfg.json");
}

TEST(HbrGlobal, WithoutARecordTheDeveloperServerServes) {
    EXPECT_EQ(HbrGlobal::CfgSvr(), std::string(HbrGlobal::DefaultDeveloperServer) + "/patches");
    HbrGlobal::SetDeveloperServer("");  // An empty setting keeps the default.
    EXPECT_EQ(HbrGlobal::State().dlcSvr, std::string(HbrGlobal::DefaultDeveloperServer) + "/dlc/trunk/pc");
    // The trailing slash has to be dropped before paths are joined, or the bases below would
    // contain 9000//patches.
    HbrGlobal::SetDeveloperServer("http://127.0.0.1:9000/");
    GlobalState& state = HbrGlobal::State();
    EXPECT_EQ(HbrGlobal::CfgSvr(), "http://127.0.0.1:9000/patches");
    EXPECT_EQ(state.patchSvr, "http://127.0.0.1:9000/patches/trunk/debug/pc");
    EXPECT_EQ(HbrGlobal::GetDlcUrl("d.j"), "http://127.0.0.1:9000/dlc/trunk/pc/d.j");
    // The developer server counts as one patch mirror even without a record, whereas the on-demand
    // count covers only URLs listed by a record and stays 0.
    EXPECT_EQ(HbrGlobal::GetPatchUrlCnt(), 1);
    EXPECT_EQ(HbrGlobal::GetDlcUrlCnt(), 0);

    // Setting no record twice builds the same bases: the branch and platform are not stacked.
    for (int i = 0; i < 2; ++i) {
        // A null record is valid input. It moves the patch base from patches/trunk/debug/pc to
        // patches/tw/release/android, while the bundle base keeps trunk/debug/pc and gets
        // tw/android after it.
        HbrGlobal::SetBootCfg(nullptr);
        EXPECT_EQ(state.patchSvr, "http://127.0.0.1:9000/patches/tw/release/android");
        EXPECT_EQ(state.bundlePatchSvr, "http://127.0.0.1:9000/patches/bundle/trunk/debug/pc/tw/android");
    }
    HbrGlobal::SetPatchesUrlIdx(0);
    EXPECT_EQ(state.patchSvr, "http://127.0.0.1:9000/patches/tw/release/android");
    EXPECT_THROW(HbrGlobal::SetPatchesUrlIdx(1), std::out_of_range);

    // A record without patch or bundle URLs (here: an empty list) falls back the same way, and leaves the
    // boot one mirror to try: the developer server's.
    HbrGlobal::SetBootCfg(Record(R"({"patch_url": [], "product_id": "x"})"));
    EXPECT_EQ(state.patchSvr, "http://127.0.0.1:9000/patches/tw/release/android");
    EXPECT_EQ(state.bundlePatchSvr, "http://127.0.0.1:9000/patches/bundle/trunk/debug/pc/tw/android");
    EXPECT_EQ(HbrGlobal::GetPatchUrlCnt(), 1);
    HbrGlobal::SetPatchesUrlIdx(0);
    EXPECT_EQ(HbrGlobal::GetCfgURL(), "http://127.0.0.1:9000/patches/tw/release/android/cfg/cfg.json");
    EXPECT_THROW(HbrGlobal::SetPatchesUrlIdx(1), std::out_of_range);
}

// Without a dlc_url list the name is appended to dlcSvr as it stands. With a list, the selected
// URL first gets /tw/android, so the two sources give differently shaped paths.
TEST(HbrGlobal, OnDemandUrlsComeFromTheSelectedUrlOrTheFallbackBase) {
    HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a"]})"));
    EXPECT_EQ(HbrGlobal::GetDlcUrl("d.j"), HbrGlobal::State().dlcSvr + "/d.j");

    HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a"], "dlc_url": ["http://x", "http://y"]})"));
    EXPECT_EQ(HbrGlobal::GetDlcUrlCnt(), 2);
    EXPECT_EQ(HbrGlobal::GetDlcUrl("d.j"), "http://x/tw/android/d.j");
    HbrGlobal::SetDlcUrlIdx(1);
    EXPECT_EQ(HbrGlobal::GetDlcUrl("d.j"), "http://y/tw/android/d.j");
    for (int idx : {2, -1}) {
        EXPECT_THROW(HbrGlobal::SetDlcUrlIdx(idx), std::out_of_range);
        // The failed calls must leave the earlier choice, 1, in place.
        EXPECT_EQ(HbrGlobal::State().dlcUrlIdx, 1);
    }
}

TEST(HbrGlobal, TheScriptsGetTheRecordsItemsOrTheFallbacks) {
    EXPECT_EQ(HbrGlobal::GetProductId(), "P9");
    EXPECT_EQ(HbrGlobal::GetProductEnv(), "product");
    EXPECT_EQ(HbrGlobal::GetServerListUrl(), Texts{});
    EXPECT_EQ(HbrGlobal::GetAnnoUrl(), Texts{});
    EXPECT_FALSE(HbrGlobal::IsReview());

    // This record lacks a product_id and a campaign list, so the id still falls back to P9 and the
    // list comes back empty instead of failing.
    HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a"], "anno_tag": ["t"]})"));
    EXPECT_EQ(HbrGlobal::GetProductId(), "P9");
    EXPECT_EQ(HbrGlobal::GetCampaignAnnoUrl(), Texts{});
    EXPECT_EQ(HbrGlobal::GetAnnoTag(), Texts{"t"});

    // The record is for version 1.0 but is parsed for client 1.1. That selects the review section,
    // whose values then replace the fallbacks.
    HbrGlobal::SetBootCfg(std::make_shared<const Bootstrap>(Bootstrap::CreateFromJson(
        R"({"version": "1.0", "review": {"product_id": "rid", "server_list": ["r"], "anno_url": ["a"],
            "campaign_anno_url": ["c"], "product_env": "renv"}, "patch_url": ["http://a"]})",
        "1.1")));
    EXPECT_TRUE(HbrGlobal::IsReview());
    EXPECT_EQ(HbrGlobal::GetProductId(), "rid");
    EXPECT_EQ(HbrGlobal::GetProductEnv(), "renv");
    EXPECT_EQ(HbrGlobal::GetServerListUrl(), Texts{"r"});
    EXPECT_EQ(HbrGlobal::GetAnnoUrl(), Texts{"a"});
    EXPECT_EQ(HbrGlobal::GetCampaignAnnoUrl(), Texts{"c"});
}

TEST(HbrGlobal, SettingTheRecordLogsBothBases) {
    std::vector<std::string> lines;
    // The callback gets views, so each message is copied into a string. It also holds a reference
    // to the local vector, which is why it is unsubscribed before the test ends.
    const int key = kiln::debug::Subscribe(
        [&lines](std::string_view message, std::string_view, kiln::LogType) { lines.emplace_back(message); });
    HbrGlobal::SetBootCfg(Record(R"({"patch_url": ["http://a", "http://b"], "bundle_url": ["http://c"]})"));
    HbrGlobal::SetPatchesUrlIdx(1);
    kiln::debug::Unsubscribe(key);
    // Both bases belong to a single log message with a line break inside, so the whole text is
    // compared with one entry.
    EXPECT_NE(
        std::find(
            lines.begin(), lines.end(),
            "[SetBootCfg] patch url: http://a/tw/release/android\n bundle_patch url: http://c/tw/android"),
        lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "[SetPatchesUrlIdx] patch url: http://b/tw/release/android"),
        lines.end());
}

TEST(HbrGlobal, ScrollSensitivityIsClampedToOneTo500) {
    // The order of the rows matters: the NaN row expects 500 only because the infinity row before
    // it left 500 stored. Placed after {30, 30}, it would have to expect 30.
    const struct {
        float given, kept;
    } cases[] = {{0, 1}, {1000, 500}, {-3, 1},         {30, 30},
                 {1, 1}, {500, 500},  {INFINITY, 500}, {NAN, 500}};  // A NaN leaves the value as it was.
    for (const auto& c : cases) {
        HbrGlobal::SetScrollSensitivity(c.given);
        EXPECT_EQ(HbrGlobal::State().ScrollSensitivity, c.kept) << c.given;
    }
}

TEST(HbrGlobal, SettingThePictureQualityRaisesItsEvent) {
    EXPECT_EQ(HbrGlobal::GetPictureQuality(), 1);
    HbrGlobal::SetPictureQuality(3);  // No subscriber: nothing to raise.
    int raised = 0;
    // The event is raised inside SetPictureQuality, since the counter is read straight after the
    // call. The key returned by Add is what Remove needs, and the callback refers to a local
    // counter, so it must not stay subscribed.
    const int key = HbrGlobal::PictureQualityEvent().Add([&raised] {
        ++raised;
        EXPECT_EQ(HbrGlobal::GetPictureQuality(), 2);  // Stored before the event.
    });
    HbrGlobal::SetPictureQuality(2);
    EXPECT_EQ(raised, 1);
    HbrGlobal::PictureQualityEvent().Remove(key);
    HbrGlobal::SetPictureQuality(0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(HbrGlobal::GetPictureQuality(), 0);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(HbrGlobal, UIAdaptionMatchesTheDeviceModelRegardlessOfCaseAndIsDecidedOnce) {
    const std::string model = kiln::SystemInfo::deviceModel();
    // The first tag matches nothing, so the search has to go on to the second. That one is just
    // the first two characters of the model in upper case, so a partial match in another case is
    // enough.
    HbrGlobal::SetUiAdaptionInfo({"no-such-device-tag", Upper(model.substr(0, 2))}, {"Panel"}, {"Inner"});
    EXPECT_EQ(HbrGlobal::State().UiAdaptionBlackList, Texts{"Panel"});
    EXPECT_EQ(HbrGlobal::State().UiAdaptionInnerBlackList, Texts{"Inner"});
    EXPECT_TRUE(HbrGlobal::NeedUIAdaption());
    // Clearing the tags after the first NeedUIAdaption call must not change its answer.
    HbrGlobal::SetUiAdaptionInfo({}, {}, {});
    EXPECT_TRUE(HbrGlobal::NeedUIAdaption());
}

// The first question fixes the answer, even a negative one: a tag equal to the full device model
// has no effect afterwards.
TEST(HbrGlobal, WithoutDeviceTagsNoUIIsAdaptedEvenWhenTagsComeLater) {
    EXPECT_FALSE(HbrGlobal::NeedUIAdaption());
    HbrGlobal::SetUiAdaptionInfo({kiln::SystemInfo::deviceModel()}, {}, {});
    EXPECT_FALSE(HbrGlobal::NeedUIAdaption());
}

TEST(HbrGlobal, TheScreenSizeIsReadOnceItIsKnown) {
    // A width of 0 counts as not known yet and must not be kept. The first real size, 1280 by 720,
    // is kept, and the later change to 640 by 480 is ignored.
    kiln::Screen::SetSize(0, 0);
    EXPECT_EQ(HbrGlobal::DeviceScreenWidth(), 0);
    kiln::Screen::SetSize(1280, 720);
    EXPECT_EQ(HbrGlobal::DeviceScreenWidth(), 1280);
    EXPECT_EQ(HbrGlobal::DeviceScreenHeight(), 720);
    kiln::Screen::SetSize(640, 480);
    EXPECT_EQ(HbrGlobal::DeviceScreenWidth(), 1280);
    EXPECT_EQ(HbrGlobal::DeviceScreenHeight(), 720);
}

TEST(HbrGlobal, TheChannelTypeIsTheChannelKeyOrEmpty) {
    EXPECT_EQ(HbrGlobal::GetChannelType(), "");
    HbrGlobal::State().channelCfg = {{"name", "x"}};
    EXPECT_EQ(HbrGlobal::GetChannelType(), "");
    HbrGlobal::State().channelCfg["channel"] = "gp";
    EXPECT_EQ(HbrGlobal::GetChannelType(), "gp");
}

TEST(HbrGlobal, TheDeveloperFoldersAreTheOverrideFoldersThatExist) {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // and the removal below clears what an earlier process with the same id may have left.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hbr-dev-override-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "LuaScript");
    std::filesystem::create_directories(folder / "spb");
    // A value is planted so that the nullopt below proves InitLuaEnv clears a path whose folder is
    // absent, rather than merely leaving it unset.
    HbrGlobal::State().CfgDataPath = "stale";
    HbrGlobal::SetDevOverrideFolder(folder.string());
    HbrGlobal::InitLuaEnv();
    GlobalState& state = HbrGlobal::State();
    EXPECT_EQ(state.LuaScriptDataPath, (folder / "LuaScript").string());
    EXPECT_EQ(state.CfgDataPath, std::nullopt);
    // The spb subfolder only decides whether the path is set; the value is its parent. The data
    // folder works the same way, while LuaScript is stored with its own name.
    EXPECT_EQ(state.SpbPath, folder.string());

    // Swapping which folders exist and running InitLuaEnv again shows that each run decides
    // afresh, setting one path and clearing the other.
    std::filesystem::create_directories(folder / "data");
    std::filesystem::remove_all(folder / "LuaScript");
    HbrGlobal::InitLuaEnv();
    EXPECT_EQ(state.LuaScriptDataPath, std::nullopt);
    EXPECT_EQ(state.CfgDataPath, folder.string());
    std::filesystem::remove_all(folder);
}

/// A scene host that keeps what it is told.
class ListeningHost : public NotifyHost {
public:
    // Keeps a copy, so the arguments can still be compared after the call returns.
    void Notify(const ScriptArgs& args) override { heard.push_back(args); }
    std::vector<ScriptArgs> heard;
};

class HbrGlobalHost : public test::CoreTest {
protected:
    // The service types are registered before the local host, which names NotifyHost as its base.
    void SetUp() override {
        CoreTest::SetUp();
        RegisterServicesTypes();
        kiln::Types::Register<ListeningHost, NotifyHost>();
    }
};

TEST_F(HbrGlobalHost, ServicesNotifyTheRunningHostUntilItIsDestroyed) {
    auto* object = new kiln::Sceno("StageMgr");
    auto* host = object->AddComponent<ListeningHost>();
    auto* texture = new kiln::Sceno("texture");
    HbrGlobal::State().stageMgr = host;

    // One argument of each kind a script value is built from here: enum, text, integer, float,
    // flag, bytes, object and null. 2.5 is exact in binary, so it survives widening to double, and
    // the bytes 0 and 255 would expose text handling or sign errors.
    const ScriptArgs args = {
        NotifyType::MARVOLT_EVENT,       "storageCloud", 1, 2.5f, true, ScriptValue::Bytes{0, 255},
        kiln::Ref<kiln::Sceno>(texture), nullptr};
    HbrGlobal::State().stageMgr->Notify(args);
    ASSERT_EQ(host->heard.size(), 1u);
    const ScriptArgs& heard = host->heard[0];
    EXPECT_EQ(*heard[0].Get<std::int64_t>(), 108);
    EXPECT_EQ(*heard[1].Get<std::string>(), "storageCloud");
    EXPECT_EQ(*heard[2].Get<std::int64_t>(), 1);
    EXPECT_EQ(*heard[3].Get<double>(), 2.5);
    EXPECT_TRUE(*heard[4].Get<bool>());
    EXPECT_EQ(*heard[5].Get<ScriptValue::Bytes>(), (ScriptValue::Bytes{0, 255}));
    EXPECT_EQ(heard[6].Get<kiln::Ref<kiln::Object>>()->Raw(), texture);
    EXPECT_TRUE(heard[7].IsNil());
    EXPECT_EQ(heard, args);

    // Destruction is followed by frames before the handle is tested. The handle then reads as
    // empty and throws on use instead of leading to a dead object. The heard reference above
    // points into the host and must not be used from here on.
    kiln::Destroy(object);
    Frames();
    EXPECT_FALSE(HbrGlobal::State().stageMgr);
    EXPECT_THROW(HbrGlobal::State().stageMgr->Notify(args), kiln::NullReference);
}

}  // namespace
}  // namespace hbr
