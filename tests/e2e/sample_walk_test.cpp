// The sample game played by the real player from a fresh install, as a newcomer sees it with ./run: the
// logo, the update over HTTP, the game scene and its scripts, the guest login, the field played every
// way and its menu: the bag, a photo, the on-demand gift area and a restart.
//
// Frames: with the fixed step the boot's requests and its unpacking take whole frames, so the game
// scene starts near frame 145 in every build, a little later on a busy machine. Input for the game's
// own stages starts after frame 200, and the walk's frames leave the last stage some 60 frames more.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "disk_audio.h"
#include "kiln/io/file_writer.h"
#include "kiln/render/texture.h"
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

/// What the sample's game scene shows once its field is up and nothing has moved: the follow camera
/// behind the hero, on the meadow, looking north past the crate and the block.
const std::vector<Pixel> gameScene = {
    {"the camera's background, top middle", 800, 690, {0.12f, 0.14f, 0.2f, 1}},
    {"the clay crate's face", 590, 460, {0.85f, 0.55f, 0.3f, 1}, true},
    {"the slate block's face", 700, 470, {0.35f, 0.5f, 0.75f, 1}, true},
    {"the hero's back", 640, 280, {0.3f, 0.5f, 0.95f, 1}, true},
    {"the meadow in front", 640, 100, {0.42f, 0.62f, 0.34f, 1}, true},
    {"the hero's full health bar", 640, 383, {0.35f, 0.85f, 0.4f, 1}},
};

/// The update of a fresh install: one script package, a bundle and a binary patch.
Stage TheUpdate() {
    return {.name = "the update",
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
            .events = {"patch_end\tPatch\t1\t"}};
}

Walk FirstStart() {
    Walk walk{.frames = 330, .stages = {TapTheLogo(), BootStarts(true), TheUpdate()}, .pixels = gameScene};
    for (Stage& stage : GamePlays()) walk.stages.push_back(std::move(stage));
    return walk;
}

/// The field played every way: the keys walk the hero past the block, J and then the skill stick (pushed
/// up) cast at the dummy straight ahead, the shrine plays its cut-scene, the on-screen stick walks the
/// hero west and a tap beside the dummy walks it there.
Walk FieldPlayed() {
    std::vector<Stage> game = GamePlays();
    Walk walk{.frames = 700, .stages = {TapTheLogo(), BootStarts(true), TheUpdate(), game.front()}};
    const std::vector<Stage> field = {
        {.name = "the guest login and the field",
         .log = {"sample logged in as    guest-desktop-", "field ready at frame"}},
        {.name = "the hero walks by the keys",
         .input = {{200, "key down D"}, {220, "key up D"}, {220, "key down W"}, {275, "key up W"}},
         .log = {"field walk starts", "field walk ends at    2.9 1.3"}},
        {.name = "a bolt cast by J",
         .input = {{290, "key down J"}, {310, "key up J"}},
         .log = {"field aims", "field casts", "field hit at frame    *    0.75"}},
        {.name = "a bolt cast by the skill stick",
         .input = {{335, "touch down 0 1107 173"},
                   {337, "touch move 0 1107 200"},
                   {338, "touch move 0 1107 240"},
                   {342, "touch move 0 1107 241"},
                   {345, "touch up 0 1107 241"}},
         .log = {"field aims", "field casts", "field hit at frame    *    0.50"}},
        {.name = "the shrine's cut-scene",
         .input = {{360, "key down D"}, {400, "key up D"}, {400, "key down W"}, {440, "key up W"}},
         .log = {"field walk starts", "field cut-scene starts at frame", "field walk ends at",
                 "field cut-scene ends at frame"}},
        {.name = "the on-screen stick",
         .input = {{570, "touch down 0 173 173"},
                   {571, "touch move 0 120 173"},
                   {572, "touch move 0 110 175"},
                   {590, "touch up 0 110 175"}},
         .log = {"field walk starts", "field walk ends at    6.0 4.7"}},
        {.name = "a walk to a tapped point",
         .input = {{600, "touch down 0 300 280"}, {601, "touch up 0 300 280"}},
         .log = {"field path of    2    points to    1.3 5.9", "field path walked to    1.3 5.9"}},
    };
    walk.stages.insert(walk.stages.end(), field.begin(), field.end());
    walk.stages.push_back(game.back());
    // Beside the dummy: the hero's bar full, the dummy's half red and half its dark back.
    walk.pixels = {{"the hero's full health bar", 640, 383, {0.35f, 0.85f, 0.4f, 1}},
                   {"the dummy's health, left of its middle", 760, 439, {0.9f, 0.3f, 0.25f, 1}},
                   {"the dummy's lost health, right of its middle", 790, 439, {0.141f, 0.137f, 0.149f, 1}}};
    return walk;
}

/// The field's menu, a button after another: the bag (a drag to its second page, a tap on an item), a
/// photo saved to the data folder, the on-demand gift area downloaded and set down, and a restart that
/// lands in the game scene again, where the keys walk the hero as before.
Walk MenuPlayed() {
    std::vector<Stage> game = GamePlays();
    Walk walk{.frames = 640, .stages = {TapTheLogo(), BootStarts(true), TheUpdate(), game.front()}};
    const std::vector<Stage> menu = {
        {.name = "the guest login and the field",
         .log = {"sample logged in as    guest-desktop-", "field ready at frame"}},
        {.name = "the bag and its pages",
         .input = {{200, "touch down 0 1156 614"},
                   {201, "touch up 0 1156 614"},
                   {210, "touch down 0 800 450"},
                   {212, "touch move 0 700 450"},
                   {214, "touch move 0 560 450"},
                   {216, "touch move 0 500 450"},
                   {217, "touch up 0 500 450"},
                   {240, "touch down 0 448 402"},
                   {241, "touch up 0 448 402"},
                   {250, "touch down 0 839 559"},
                   {251, "touch up 0 839 559"}},
         .log = {"bag opens with    12    items", "bag page    2    of    2", "bag item    Ring 戒指",
                 "bag closes"}},
        {.name = "a photo",
         .input = {{270, "touch down 0 1156 550"},
                   {271, "touch up 0 1156 550"},
                   {290, "touch down 0 959 60"},
                   {291, "touch up 0 959 60"}},
         .log = {"photo taken at frame", "photo saved as    */photo_001.jpg", "photo closes"},
         .files = {"photo_001.jpg"}},
        {.name = "the on-demand gift area",
         .input = {{310, "touch down 0 1156 486"}, {311, "touch up 0 1156 486"}},
         .log = {"area download    1    of    *    bytes", "area downloaded",
                 "area shows    Gift Grove (Clone)"},
         .requests = {"dlc/tw/pc/sample_gift.j"},
         .files = {"patches/sample_gift.j"}},
        {.name = "a restart",
         .input = {{480, "touch down 0 1156 422"}, {481, "touch up 0 1156 422"}},
         .log = {"restart asked at frame", "sample destroy after", "lua start    true",
                 "sample init    true    2", "field ready at frame"}},
        {.name = "the field after the restart",
         .input = {{560, "key down W"}, {580, "key up W"}},
         .log = {"field walk starts", "field walk ends at    0.0 -4.1"}},
    };
    walk.stages.insert(walk.stages.end(), menu.begin(), menu.end());
    walk.stages.push_back(game.back());
    // The new game scene starts its path finder again, which says so.
    walk.expectedFaults = {"[path finder:] aready inited"};
    walk.pixels = {{"the menu's bag button", 1070, 614, {0.86f, 0.69f, 0.36f, 1}},
                   {"the menu's restart button", 1070, 422, {0.72f, 0.4f, 0.32f, 1}}};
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

TEST(SampleWalk, TheFieldIsWalkedCastAtAndShownItsCutSceneAndTheHitsAreHeard) {
    const DiskAudio audio;
    SampleInstall install;
    const Walk walk = FieldPlayed();
    ExpectWalk(walk, install.Play(walk.frames, Replay(walk)));
    // The thump of the hits reached the speaker: the field plays nothing else.
    std::ifstream in(audio.Speaker(), std::ios::binary);
    int loudest = 0;
    for (std::int16_t sample = 0; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    EXPECT_GT(loudest, 3000);
}

TEST(SampleWalk, TheMenuOpensTheBagTakesAPhotoDownloadsTheGiftAreaAndRestarts) {
    SampleInstall install;
    const Walk walk = MenuPlayed();
    ExpectWalk(walk, install.Play(walk.frames, Replay(walk)));
    // The photo is the framed screen at the screen's size: the cream frame round the field's picture, here
    // its left side halfway up.
    const kiln::DecodedPicture photo =
        kiln::Texture2D::DecodePixels(kiln::io::ReadFile(install.Data() / "photo_001.jpg"), "photo_001.jpg");
    ASSERT_EQ(photo.width, 1280);
    ASSERT_EQ(photo.height, 720);
    const kiln::Color32 frame = photo.pixels[static_cast<std::size_t>(360) * photo.width + 251];
    EXPECT_GT(frame.r, 220);
    EXPECT_GT(frame.b, 190);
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
