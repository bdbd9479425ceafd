/*
 * Runs script chunks against hbr.Global and checks both what they return and what changes in
 * HbrGlobal::State(), the engine's clock, the shader LOD limit or the log. Run gives a chunk's
 * results as one text with spaces between them, or a text starting with "error:". Where nothing at
 * all should come back, the chunk counts its results with select('#', ...), since a lone nil would
 * count as one. Statements within a test build on the state left by those before them, so their
 * order matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/time.h"
#include "kiln/render/shader.h"
#include "script_fixture.h"
#include "services/global/hbr_global.h"

namespace hbr::test {
namespace {

using GlobalSettings = ScriptTest;
using Texts = std::vector<std::string>;

TEST_F(GlobalSettings, ValuesAreTheBuildsAndTheConfigurationsAndCannotBeAssigned) {
    // This refers to the live state, so the two assignments below are what the scripts read back
    // as CfgVersion and CheckUpdate.
    GlobalState& global = HbrGlobal::State();
    global.CfgVersion = 12;
    global.checkUpdate = false;
    const std::pair<const char*, const char*> cases[] = {
        {"MajorVersion", "5"},
        {"BuildTime", "2021-11-18 13:19:51"},
        {"CfgID", "release"},
        {"InEditor", "false"},
        {"CheckUpdate", "false"},
        {"IsPackedScript", "false"},
        {"Vendor", "marvolt"},
        {"NeedCheckDataServer", "false"},
        {"Platform", "android"},
        {"iOSDevice", "0"},
        {"LuaDebuggerEnabled", "false"},
        {"Branch", "tw"},
        {"CfgVersion", "12"},
        {"ResCfgVersion", "0"},
    };
    // The texts pin kinds as well as values: a boolean prints as "false", whereas iOSDevice prints
    // as "0" and so is no boolean.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Run(std::string("return hbr.Global.") + name), expected) << name;
    EXPECT_EQ(Run("return type(hbr.Global.NeedUIAdaption)"), "boolean");
    // A chunk's own source is its chunk name, which is why the whole statement appears in the
    // message before line number 1.
    EXPECT_EQ(Run("hbr.Global.Platform = 'pc'"), "error: [string \"hbr.Global.Platform = 'pc'\"]:1: property "
                                                 "Platform is read only");

    // This has to follow the table above, whose IsPackedScript row expects "false".
    Run("hbr.Global.SetPackedScript()");
    EXPECT_EQ(Run("return hbr.Global.IsPackedScript"), "true");
}

TEST_F(GlobalSettings, SettersStoreTheirValuesWithinTheirLimits) {
    // A rate outside 1 to 100 falls back to 60 and is not moved to the nearest limit: 101 gives
    // 60, not 100.
    const std::pair<int, int> rates[] = {{100, 100}, {1, 1}, {0, 60}, {-5, 60}, {101, 60}};
    for (const auto& [given, kept] : rates) {
        Run("hbr.Global.SetTargetFrameRate(" + std::to_string(given) + ")");
        EXPECT_EQ(kiln::Time::targetFrameRate(), kept) << given;
        EXPECT_EQ(Run("return hbr.Global.GetTargetFrameRate()"), std::to_string(kept));
    }
    // Unlike the frame rate, the sensitivity is clamped to the nearest limit: 0 becomes 1 and 1000
    // becomes 500. 30.5 has an exact binary form, so comparing with == works.
    const std::pair<const char*, float> sensitivities[] = {{"0", 1}, {"1000", 500}, {"30.5", 30.5f}};
    for (const auto& [given, kept] : sensitivities) {
        Run(std::string("hbr.Global.SetScrollSensitivity(") + given + ")");
        EXPECT_EQ(HbrGlobal::State().ScrollSensitivity, kept) << given;
    }

    int raised = 0;
    HbrGlobal::PictureQualityEvent().Add([&] { ++raised; });
    EXPECT_EQ(Run("return select('#', hbr.Global.SetPictureQuality(2))"), "0");
    EXPECT_EQ(HbrGlobal::GetPictureQuality(), 2);
    EXPECT_EQ(raised, 1);

    // The same root is added twice on purpose: the list keeps duplicates, so DymRootName must hold
    // "a" two times.
    Run("hbr.Global.SetPlayerInfo('u-1', 'Ann') hbr.Global.SetScriptID('s9') hbr.Global.SetResLoaderTest() "
        "hbr.Global.SetUseDymMeshCombiner(true) hbr.Global.SetDymHideOutOfView(true) "
        "hbr.Global.AddDymMeshCombinerRoot('a') hbr.Global.AddDymMeshCombinerRoot('a')");
    // Being a reference, this also shows the later clearing of DymRootName without being fetched
    // again.
    const GlobalState& global = HbrGlobal::State();
    EXPECT_EQ(global.UUID, "u-1");
    EXPECT_EQ(global.playerName, "Ann");
    EXPECT_EQ(global.scriptID, "s9");
    EXPECT_TRUE(global.ResLoaderTest);
    EXPECT_TRUE(global.DymHideOutOfView);
    EXPECT_EQ(global.DymRootName, (Texts{"a", "a"}));
    EXPECT_EQ(Run("return hbr.Global.IsUseDymMeshCombiner()"), "true");
    Run("hbr.Global.ClearDymMeshCombinerRoot()");
    EXPECT_TRUE(global.DymRootName.empty());

    Run("hbr.Global.SetShaderLod(200)");
    EXPECT_EQ(kiln::Shader::globalMaximumLOD(), 200);
    EXPECT_EQ(Run("return select('#', hbr.Global.Vibrate())"), "0");
}

TEST_F(GlobalSettings, QualityLevelsAreNamedLowestFirstAndLimitTheShaders) {
    // Script tables count from 1 but levels from 0, so t[1], "Low", is level 0 and t[3], "High",
    // is level 2.
    EXPECT_EQ(Run("local t = hbr.Global.GetQualityLevelNames() return #t, t[1], t[3]"), "3 Low High");
    EXPECT_EQ(Run("return hbr.Global.GetQualityLevel()"), "2") << "the highest at start";
    // Levels are clamped to 0 to 2, and the shader limit follows the level kept, not the one asked
    // for: 9 gives level 2 and a maximum LOD of -1.
    const struct {
        int asked, level, maximumLOD;
    } cases[] = {{0, 0, 100}, {1, 1, 200}, {2, 2, -1}, {9, 2, -1}, {-3, 0, 100}};
    // The rows share one state, so -3 arrives while the level is 2. Its result of 0 shows that a
    // low value is clamped rather than ignored.
    for (const auto& c : cases) {
        Run("hbr.Global.SetQualityLevel(" + std::to_string(c.asked) + ")");
        EXPECT_EQ(Run("return hbr.Global.GetQualityLevel()"), std::to_string(c.level)) << c.asked;
        EXPECT_EQ(kiln::Shader::globalMaximumLOD(), c.maximumLOD) << c.asked;
    }
}

TEST_F(GlobalSettings, TheBootstrapRecordsItemsReachTheScriptsAsNewTables) {
    // Without a record the script still gets an empty table, not nil, so it can take the length or
    // loop without a check.
    EXPECT_EQ(Run("local t = hbr.Global.GetAnnoUrl() return type(t), #t"), "table 0") << "no record";
    EXPECT_EQ(Run("return hbr.Global.GetProductId(), hbr.Global.IsReview(), hbr.Global.GetPatchUrlCnt()"),
              "P9 false 1");
    HbrGlobal::SetBootCfg(std::make_shared<const Bootstrap>(Bootstrap::CreateFromJson(
        R"({"patch_url": ["http://a", "http://b"], "anno_url": ["n1", "n2"], "product_id": "x"})", "1.0")));
    EXPECT_EQ(Run("local t = hbr.Global.GetAnnoUrl() return #t, t[1], t[2]"), "2 n1 n2");
    EXPECT_EQ(Run("return hbr.Global.GetProductId(), hbr.Global.GetPatchUrlCnt()"), "x 2");

    // This must be a copy: a reference would follow any change of patchSvr and make the comparison
    // below pass regardless.
    const std::string selected = HbrGlobal::State().patchSvr;
    // Mirrors count from 0, so 1 picks the second patch_url. The path then carries the branch,
    // configuration and platform values that the first test reads.
    EXPECT_EQ(Run("return hbr.Global.GetCfgURL(1)"), "http://b/tw/release/android/cfg/cfg.json");
    EXPECT_EQ(HbrGlobal::State().patchSvr, selected) << "the selected mirror stays";
    EXPECT_EQ(Run("return select('#', hbr.Global.GetCfgURL(2))"), "0") << "a mirror past the list";

    // A missing server configuration is nil, while the missing channel type below is an empty
    // text. Once set, the configuration comes back as the text given, not as a table.
    EXPECT_EQ(Run("return hbr.Global.GetServerScriptCfg()"), "nil");
    HbrGlobal::SetServerScriptCfg("{\"major_ver\": \"5\"}");
    EXPECT_EQ(Run("return hbr.Global.GetServerScriptCfg()"), "{\"major_ver\": \"5\"}");
    EXPECT_EQ(Run("return hbr.Global.GetChannelType()"), "");
    EXPECT_EQ(Run("return select('#', hbr.Global.ISInputFocus())"), "0") << "no stage manager runs";
    // The failures of GetCfgURL(2) and ISInputFocus do not stop the script; they show only as a
    // missing result and one log line each.
    EXPECT_EQ(Logged("out_of_range"), 1) << "the failure is reported";
    EXPECT_EQ(Logged("no stage manager runs"), 1);
}

TEST_F(GlobalSettings, UiAdaptionListsReportBadItemsAndKeepThem) {
    // The old entry proves that the call replaces a list: an empty table must leave it empty.
    HbrGlobal::State().UiAdaptionBlackList = {"old"};
    Run("hbr.Global.SetUiAdaptionInfo({'mi 9', ''}, {}, {})");
    const GlobalState& global = HbrGlobal::State();
    EXPECT_EQ(global.NeedAdaptionDevicesTags, (Texts{"mi 9", ""}));
    EXPECT_TRUE(global.UiAdaptionBlackList.empty());
    EXPECT_TRUE(global.UiAdaptionInnerBlackList.empty());

    // The nil third list does not stop the first two from being stored. In the second, 7 becomes
    // "7", and the table, which has no text, keeps its place as "".
    Run("hbr.Global.SetUiAdaptionInfo({'a'}, {'b', 7, {}}, nil)");
    EXPECT_EQ(global.UiAdaptionBlackList, (Texts{"b", "7", ""})) << "a number is its text";

    // The first list is valid here, yet {'c'} is not stored because the second is no table. The
    // tags therefore still hold "a" from the call before.
    Run("hbr.Global.SetUiAdaptionInfo({'c'}, 5, {})");
    EXPECT_EQ(global.NeedAdaptionDevicesTags, (Texts{"a"})) << "a list that is no table changes nothing";

    // Item numbers in the log count from 1: the empty text was item 2 of the devices list, the
    // table item 3 of the black list.
    EXPECT_EQ(Logged("error reading devices list:2"), 1);
    EXPECT_EQ(Logged("error reading ui black list:3"), 1);
    EXPECT_EQ(Logged("ui black list is no table but LUA_TNUMBER"), 1);
    EXPECT_GE(Logged("stack traceback"), 3);
}

TEST_F(GlobalSettings, PatchResourceRecordsAreReadByIndexUntilTheManifestEnds) {
    EXPECT_EQ(Run("return select('#', hbr.Global.GetPatchResMsgByIdx(0))"), "0") << "no manifest yet";
    auto manifest = std::make_shared<SerPatchBundles>();
    for (const char* path : {"ui/main", "map/field", "role/hero"})
        manifest->infos.push_back({path, 0, ".j", ""});
    HbrGlobal::State().patchCfg = manifest;
    // Records count from 0, so 2 is the third and last one. Two values come back, the path and the
    // ".j" field.
    EXPECT_EQ(Run("return hbr.Global.GetPatchResMsgByIdx(2)"), "role/hero .j");
    // One past the end returns nothing, which lets a script loop until no result comes.
    EXPECT_EQ(Run("return select('#', hbr.Global.GetPatchResMsgByIdx(3))"), "0");
    EXPECT_EQ(Run("return select('#', hbr.Global.GetPatchResMsgByIdx(-1))"), "0");
    EXPECT_EQ(Logged("no patch resource record -1"), 1) << "a negative index is reported";
}

TEST_F(GlobalSettings, ABootstrapRefreshWithNoPublishedCopyFailsAtOnce) {
    // No frame runs between the call and the check, so the failure must come within the call
    // itself.
    EXPECT_EQ(Run("return select('#', hbr.Global.UpdateBootstrap())"), "0");
    EXPECT_EQ(Logged("Request Update Bootstrap"), 1);
}

}  // namespace
}  // namespace hbr::test
