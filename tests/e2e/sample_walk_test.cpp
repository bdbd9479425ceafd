// The sample game played by the real player from a fresh install, as a newcomer sees it with ./run: the
// logo, the update over HTTP, the game scene and its scripts. A later part of the walk is more stages.
//
// Frames: with the fixed step the boot's requests and its unpacking take whole frames, so the game
// scene starts near frame 145 in every build, a little later on a busy machine. Input for the game's
// own stages starts after frame 200, and the walk's frames leave the last stage some 60 frames more.

#include <gtest/gtest.h>

#include "sample_install.h"
#include "walk.h"

namespace hbr::test {
namespace {

// Where the sample's server tree keeps the files for its platform ("pc" in its settings).
const std::string patchRoot = "patches/tw/release/pc/";

/// A tap on the logo once its animation (36 frames) has ended: the boot starts.
Stage TapTheLogo() {
    return {.name = "a tap on the logo",
            .input = {{50, "touch down 0 640 360"}, {51, "touch up 0 640 360"}},
            .log = {"start game"}};
}

/// The boot before it asks the patch server: the packed patches are unpacked, the bootstrap document
/// is read. `unpacks` on a fresh install.
Stage BootStarts(bool unpacks) {
    Stage stage{.name = "the boot starts",
                .log = {"1.Check EventSystem Load exitst", "[checkres2] begin check lzma packed patches"},
                .requests = {"bootstrap.json"},
                .events = {"patch_start\tPatch"}};
    if (unpacks) stage.log.push_back("[UnpackPatches] DecompressOne: begin decompress:\tres_1");
    stage.log.insert(stage.log.end(),
                     {"decompress patches [[[ TOTAL ]]]", "[checkres2] download bootstrap.json done",
                      "[SetBootCfg] patch url: http://127.0.0.1:*/patches/tw/release/pc"});
    return stage;
}

/// The game scene: its start script runs and hides the loading screen, and the scripts play on until
/// the player quits.
std::vector<Stage> GamePlays() {
    return {
        {.name = "the game scene starts",
         .log = {"[CheckRes2]Start Load StageMgr Done!", "-->> LaunchLuaSrv ...", "检查完毕 耗时",
                 "luasvr start 1", "lua start    true", "sample init    true    2", "sample notify    104"}},
        {.name = "the scripts play",
         .log = {"sample read the settings", "sample frame    30", "sample marker found    true    true",
                 "sample frame    60", "sample frame    120"}},
        {.name = "the player quits",
         .log = {"sample destroy after", "Finalizing Lua State.", "Log service close"}}};
}

/// What the sample's game scene shows, wherever its scripts are.
const std::vector<Pixel> gameScene = {
    {"the camera's background, top right", 1200, 620, {0.12f, 0.14f, 0.2f, 1}},
    {"the clay crate's face", 480, 270, {0.85f, 0.55f, 0.3f, 1}, true},
    {"the slate block's face", 800, 320, {0.35f, 0.5f, 0.75f, 1}, true},
    {"the ground in front", 640, 70, {0.45f, 0.5f, 0.42f, 1}, true},
};

Walk FirstStart() {
    Walk walk{.frames = 330, .stages = {TapTheLogo(), BootStarts(true)}, .pixels = gameScene};
    walk.stages.push_back(
        {.name = "the update",
         .log = {"[CheckRes]: get cfg done", "[CheckRes]: res_patch done",
                 "[CheckRes]: check res dirty done:4", "Done downloading script: luascript.1.2.gnb",
                 "Done downloading patch: */patches/sample_ui.j",
                 "Done downloading patch: */patches/sample_materials.j.patch.json",
                 "HandleBundlePatchPatch patch suc [file,tar_md5]: sample_materials.j|",
                 "!!>>>>> [CheckRes]: down load all patches Done"},
         .requests = {patchRoot + "cfg/cfg.json", patchRoot + "res/res_patch_p2p.json",
                      patchRoot + "cfg/luascript.1.2.gnb", patchRoot + "res/sample_ui.j",
                      patchRoot + "res/sample_materials.j.patch.bytes",
                      patchRoot + "res/sample_materials.j.patch.json"},
         // One script package came; the size is in KB.
         .events = {"patch_end\tPatch\t1\t"}});
    for (Stage& stage : GamePlays()) walk.stages.push_back(std::move(stage));
    return walk;
}

Walk SecondStart() {
    Walk walk{.frames = 330, .stages = {TapTheLogo(), BootStarts(false)}, .pixels = gameScene};
    walk.stages.push_back(
        {.name = "the update finds nothing to do",
         .log = {"[ReadPatchCacheFile] hash cache file exist", "[CheckRes]: get cfg done",
                 "[checkres2] check script dirty done0", "[CheckRes]: res_patch done",
                 "[CheckRes]: check res dirty done:0", "!!>>>>> [CheckRes]: down load all patches Done"},
         .requests = {patchRoot + "cfg/cfg.json", patchRoot + "res/res_patch_p2p.json"},
         .events = {"patch_end\tPatch\t0\t0"}});
    for (Stage& stage : GamePlays()) walk.stages.push_back(std::move(stage));
    return walk;
}

TEST(SampleWalk, AFreshInstallUpdatesOverHttpAndPlaysTheGame) {
    SampleInstall install;
    const Walk walk = FirstStart();
    ExpectWalk(walk, install.Play(walk.frames, Replay(walk)));
    ExpectPublishedFilesInstalled(install);
}

TEST(SampleWalk, ASecondStartDownloadsNothingAndStillPlaysTheGame) {
    SampleInstall install;
    const Walk first = FirstStart();
    ASSERT_EQ(install.Play(first.frames, Replay(first)).status, 0);

    const Walk second = SecondStart();
    ExpectWalk(second, install.Play(second.frames, Replay(second)));
    ExpectPublishedFilesInstalled(install);
}

}  // namespace
}  // namespace hbr::test
