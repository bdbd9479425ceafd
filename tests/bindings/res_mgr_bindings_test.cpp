/*
 * Drives the bound resource manager and its neighbours, the sprite atlas, audio source, image
 * loader and loading screen, from script chunks, and checks the native state behind them. Most
 * tests either write small assets into a temporary package and run frames until loading is done,
 * or put in a recording loader that shows which paths the binding passed on. Loading and unloading
 * finish over several frames, so results are polled with a time limit. Asset keys are matched
 * without regard to case.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/res/registrations.h"
#include "boot/register_types.h"
#include "boot/res_progress.h"
#include "kiln/assets/worker_pool.h"
#include "kiln/audio/audio.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/engine.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/image.h"
#include "kiln/ui/text.h"
#include "res/audio/audio_mgr.h"
#include "res/res_mgr.h"
#include "res_script_fixture.h"
#include "temp_folder.h"
#include "ui/controls/k_progress_bar.h"
#include "ui/register_types.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

/// Takes no part in loading; notes the chunks that OnPreloadDone is handed.
class ChunkLoader final : public res::ILoader {
public:
    void LoadLevelAsync(std::int32_t, const std::string&, bool) override {}
    // Copies the entries, so they can still be compared after the call has returned.
    void PreloadAssetsAsync(std::int32_t, res::PathList list, bool) override {
        preloaded.assign(list.begin(), list.end());
    }
    // Keeps the size of each chunk but the paths of the latest one alone. Just the first cnt
    // entries count, so cnt must not exceed the list's length.
    void OnPreloadDone(res::PathList assets, std::int32_t cnt) override {
        chunks.push_back(cnt);
        last.assign(assets.begin(), assets.begin() + cnt);
    }
    void PreloadAsset(const std::string&, res::LoadedCallback) override {}
    void LoadSync(const std::string&) override {}
    bool IsTampletExist(const std::string&) override { return false; }
    bool IsFileExist(const std::string&, const std::string&) override { return false; }

    std::vector<std::string> preloaded;
    // Grows with each call until a test clears it, unlike the two path lists, which are replaced.
    std::vector<int> chunks;
    std::vector<std::string> last;
};

// Serves assets from a temporary package folder and gives the scripts the short name R for the
// resource manager. R.Init() is left to the tests, since those that put in their own loader do
// without it.
class ResMgrBinding : public ResScriptTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // Silent: time moves with the frames.
        ResScriptTest::SetUp();
        bindings::BindAudio(L);
        bindings::Lua_SpriteAtlasProxy::reg(L);
        bindings::Lua_hbr_ui_SpriteAtlas::reg(L);
        bindings::Lua_hbr_ui_ImageLoader2::reg(L);
        std::filesystem::create_directories(folder / "assets/resources");
        kiln::io::SetPackage(folder.Path());
        // Lets network requests make progress while the tests run frames.
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        Run("R = hbr.res.ResMgr");
    }
    void TearDown() override {
        ScriptTest::TearDown();
        // The environment belongs to the whole process, so later tests would otherwise inherit the
        // driver name.
        unsetenv("SDL_AUDIODRIVER");
    }
    // The path is relative to the package's assets folder, and missing folders are made on the
    // way. Binary mode and the string's own length keep zero bytes intact, and the file is closed
    // when the statement ends.
    void Put(const std::string& path, const std::string& bytes) {
        const auto file = folder.Path() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // For the key hero and the name Hero this writes assets/resources/hero.template with the text
    // { "name": "Hero" }. The name goes in unescaped, so it must not hold quotes or backslashes.
    void PutTemplate(const std::string& key, const std::string& name) {
        Put("resources/" + key + ".template", R"({ "name": ")" + name + R"(" })");
    }
    /// Runs frames until the chunk returns true, for at most five seconds.
    bool FramesUntil(const std::string& chunk) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < limit) {
            // The chunk is tried before a frame is run, so a condition that already holds costs
            // none. It must return a single true: Run joins several results with spaces, and those
            // would not match.
            if (Run(chunk) == "true") return true;
            Frames(1);
            // Gives work on other threads some time between the frames.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    // Replaces the real loader, so no files are needed. The test keeps a share of the loader and
    // reads from it what the binding passed on.
    std::shared_ptr<ChunkLoader> UseChunkLoader() {
        auto loader = std::make_shared<ChunkLoader>();
        ResMgr::SetLoader(loader);
        return loader;
    }
    TempFolder folder;
};

TEST_F(ResMgrBinding, AScriptPreloadsInstancesAndReleasesAnAssetOfTheResourcesFolder) {
    PutTemplate("ui/panel", "Panel");
    // The id 5 comes back in the event that reports the preload, and the count 0 stands for the
    // whole list.
    Run("R.Init() R.PreloadAssetsAsync(5, {'ui/panel'}, 0, false) events = {}");
    ASSERT_TRUE(FramesUntil("local n1, n2 = hbr.EventCenter.GetResEvent(events) "
                            "return n2 == 1 and events[1] == 5"));
    // The asset was preloaded as ui/panel and is found as UI/Panel. The instance's name gains the
    // suffix " (Clone)".
    EXPECT_EQ(Run("go = R.GetSceno('UI/Panel', false) return go.name, R.IsAssetAlive('ui/panel'), "
                  "R.IsResInUse('ui/panel')"),
              "Panel (Clone) true true");
    EXPECT_EQ(Run("return R.TryUnloadAsset('ui/panel')"), "nil");
    Run("KilnEngine.Object.Destroy(go)");
    // Destroy takes effect with the frame, and gc should find the asset without a living instance.
    Frames(1);
    // gc writes the dead keys into the table it is given and returns how many it found.
    EXPECT_EQ(Run("dead = {} local n = R.gc(dead) return n, dead[1]"), "1 ui/panel");
    // The second sweep finds nothing new and leaves the table alone, so the old key is still in
    // it: go by the count, not by the table's contents.
    EXPECT_EQ(Run("return R.gc(dead), dead[1]"), "0 ui/panel") << "only keys found dead since";
    // Uses the key still standing in dead, with the count 1. The unload is not immediate, hence
    // the polling that follows.
    Run("R.OnPreloadDone({'ui/panel'}, 0) R.UnloadAssets(dead, 1)");
    ASSERT_TRUE(FramesUntil("return not R.IsAssetLoaded('ui/panel')"));
}

TEST_F(ResMgrBinding, ScriptsSetTheLoadingThreadsPriorityAndRunTheCollector) {
    Run("R.SetLoaderThreadPriority(0)");
    // The script's numbers map to the pool's levels: 0 is Low and, below, 2 is Normal.
    EXPECT_EQ(kiln::WorkerPool::CurrentPriority(), kiln::WorkerPool::Low);
    Run("R.SetLoaderThreadPriority(2)");
    EXPECT_EQ(kiln::WorkerPool::CurrentPriority(), kiln::WorkerPool::Normal);
    // The automatic collector is stopped first, so R.GcCollect() alone can clear the weak entry.
    // Nothing else refers to the empty table, which must be gone afterwards.
    EXPECT_EQ(Run("collectgarbage('stop') weak = setmetatable({}, { __mode = 'v' }) weak[1] = {} "
                  "R.GcCollect() collectgarbage('restart') return weak[1] == nil"),
              "true");
}

TEST_F(ResMgrBinding, PathListsTakeTheirCountOrTheirLengthAndReportBadEntries) {
    auto loader = UseChunkLoader();
    // The count 2 cuts the list short; the calls below pass 0 and get its full length.
    Run("R.PreloadAssetsAsync(7, {'a', 'b', 'c'}, 2, false)");
    EXPECT_EQ(loader->preloaded, (std::vector<std::string>{"a", "b"}));
    // A number is taken as its text, so 12 arrives as "12".
    Run("R.PreloadAssetsAsync(7, {'a', 12, 'c'}, 0, false)");
    EXPECT_EQ(loader->preloaded, (std::vector<std::string>{"a", "12", "c"}));
    // A table cannot be a path. It becomes an empty string and is not left out, so the entries
    // after it keep their places.
    Run("R.PreloadAssetsAsync(7, {'a', {}, 'c'}, 0, false)");
    EXPECT_EQ(loader->preloaded, (std::vector<std::string>{"a", "", "c"}));

    // Paths are handed on in chunks of at most 256: 600 = 256 + 256 + 88.
    Run("local t = {} for i = 1, 600 do t[i] = 'k' .. i end R.OnPreloadDone(t, 0)");
    EXPECT_EQ(loader->chunks, (std::vector<int>{256, 256, 88}));
    EXPECT_EQ(loader->last.back(), "k600");
    loader->chunks.clear();
    // The count holds across chunks: of 300 entries 257 are read, 256 and then 1, so the last
    // chunk is k257 alone.
    Run("local t = {} for i = 1, 300 do t[i] = 'k' .. i end R.OnPreloadDone(t, 257)");
    EXPECT_EQ(loader->chunks, (std::vector<int>{256, 1}));
    EXPECT_EQ(loader->last, std::vector<std::string>{"k257"});
    EXPECT_EQ(Logged("error:1"), 1);
}

TEST_F(ResMgrBinding, ACountBeyondTheListIsReportedOnceAndReadAsItsLength) {
    // Entry by entry, math.maxinteger missing entries would be reported for ever.
    auto loader = UseChunkLoader();
    // Three counts that are too large: the greatest integer for two entries, a float far beyond
    // the integer range for one entry, and 5 for no list at all.
    Run("R.OnPreloadDone({'x', 'y'}, math.maxinteger) R.PreloadAssetsAsync(7, {'a'}, 1e300, false)"
        " R.OnPreloadDone(nil, 5)");
    // One chunk of two entries; the nil list has length 0 and does not reach the loader.
    EXPECT_EQ(loader->chunks, std::vector<int>{2});
    EXPECT_EQ(loader->preloaded, std::vector<std::string>{"a"});
    const std::string log = capture.Text();
    EXPECT_NE(log.find("beyond the list's 2 entries"), std::string::npos) << log;
    EXPECT_NE(log.find("the count 5 is beyond the list's 0 entries"), std::string::npos) << log;
}

TEST_F(ResMgrBinding, UnloadAssetsTakesTheWholeListOrItsCountWithItsForce) {
    UseChunkLoader();
    const auto inUse = [&] { return Run("return R.IsResInUse('a'), R.IsResInUse('b'), R.IsResInUse('c')"); };
    // RefResName marks a key as in use. mark is a global function because later chunks have to set
    // the marks again.
    Run("t = {'a', 'b', 'c'} function mark() for _, k in ipairs(t) do R.RefResName(k) end end mark()");
    Run("R.UnloadAssets(t, 0)");
    EXPECT_EQ(inUse(), "true true true");
    // With the count 2 and force, a and b lose their marks; c lies beyond the count and keeps its
    // own.
    Run("R.UnloadAssets(t, 2, true)");
    EXPECT_EQ(inUse(), "false false true");
    // All three are marked again first, as two marks are already gone. Given the table alone, the
    // call drops every mark in it.
    Run("mark() R.UnloadAssets(t)");
    EXPECT_EQ(inUse(), "false false false");
    Run("R.RefResName('a') R.UnloadAsset('a')");
    EXPECT_EQ(inUse(), "false false false");
}

TEST_F(ResMgrBinding, RecordedInstancesDrainWithNilForTheDestroyedOnes) {
    PutTemplate("hero", "Hero");
    // Recording is switched on before the two instances are made, so both are noted, including the
    // one destroyed right after.
    Run("R.Init() R.LoadSync('hero') R.SetMonitorInstance(true) "
        "first = R.GetSceno('hero', false) second = R.GetSceno('hero', true) "
        "KilnEngine.Object.Destroy(first)");
    Frames(1);
    // The destroyed instance still holds its place: the count is 2, t[1] is nil and the living one
    // is t[2]. Scripts must loop to the returned count, because the length of a table with a gap
    // is not reliable.
    EXPECT_EQ(Run("local t = {} local n = R.GetInstanceObjs(t) return n, t[1], t[2].name"),
              "2 nil Hero (Clone)");
    // The call above emptied the record, so a second one finds nothing.
    EXPECT_EQ(Run("local t = {} return R.GetInstanceObjs(t)"), "0");
    // A script's own copy is an instance like any other.
    EXPECT_EQ(Run("local copy = KilnEngine.Object.Instantiate(second) local t = {} "
                  "local n = R.GetInstanceObjs(t) return n, t[1] == copy"),
              "1 true");
}

TEST_F(ResMgrBinding, ObjectsAreParkedUnderTheRecycleBinAndTakenOutAgain) {
    // With false the object is moved under the bin but stays active. Its position of (3, 4, 5) is
    // reset to zero, as checked below.
    Run("R.Init() go = KilnEngine.Sceno.Create('Parked') go:SetPos(3, 4, 5) R.DeactivateGo(go, false)");
    kiln::Sceno* parked = kiln::Sceno::Find("Parked");
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->transform().parent(), ResMgr::Get().RecycleBin.Raw());
    EXPECT_TRUE(parked->activeSelf());
    EXPECT_EQ(parked->transform().localPosition(), kiln::Vector3(0));
    // Taking it out leaves it without a parent, not under the one it may have had before.
    Run("R.ActivateGo(go, false)");
    EXPECT_EQ(parked->transform().parent(), nullptr);
    // With true the object is also switched off while it is parked.
    Run("R.DeactivateGo(go, true)");
    EXPECT_FALSE(parked->activeSelf());
    // ActivateGo switches the object on again even with false, and a nil object is accepted.
    Run("R.ActivateGo(go, false) R.AttachUICam(go) R.ActivateGo(nil, true)");
    EXPECT_TRUE(parked->activeSelf());
    EXPECT_EQ(Run("return R.RecycleBin.name"), "_RecycleBin");
    // The class cannot be constructed from a script: the call returns no value and logs one line.
    EXPECT_EQ(Run("return select('#', R())"), "0");
    EXPECT_EQ(Logged("Can't new this object"), 1);
}

TEST_F(ResMgrBinding, TextAssetsAndStreamedFilesComeBackAsStringsWithTheirZeroBytes) {
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    Put("resources/cfg/items.bytes", std::string("a\0b", 3));
    Put("data/table.bin", std::string("x\0yz", 4));
    Run("R.Init() R.LoadSync('cfg/items')");
    // The doubled backslash leaves the escape for the script, which turns it into a zero byte.
    EXPECT_EQ(Run("local s = R.GetTextAsset('CFG/Items') return #s, s == 'a\\0b'"), "3 true");
    EXPECT_EQ(Run("return R.GetTextAsset('cfg/none')"), "nil");
    EXPECT_EQ(Run("return #hbr.Utils.read_json_file('cfg/items')"), "3");
    // A missing file gives no value at all here, while GetTextAsset above returns nil for one;
    // select tells the two apart.
    EXPECT_EQ(Run("return select('#', hbr.Utils.read_json_file('cfg/none'))"), "0");
    // Before the first streamed file is loaded there is nothing to return, not even nil.
    EXPECT_EQ(Run("return select('#', R.GetLastStreamingAsset())"), "0");
    Run("R.LoadStreamingAsset('data/table.bin')");
    ASSERT_TRUE(FramesUntil("return hbr.EventCenter.IsSyncLoadDone()"));
    EXPECT_EQ(Run("local s = R.GetLastStreamingAsset() return #s, s == 'x\\0yz'"), "4 true");
    // A blob that ends too early is reported in the log and does not raise an error in the script.
    EXPECT_EQ(Run("return select('#', R.InitWithScript('\\4main\\9\\0'))"), "0");
    EXPECT_EQ(Logged("InitWithScript: the blob ends inside the length of the entry at byte 0"), 1);
}

TEST_F(ResMgrBinding, ScriptsShowAtlasSpritesAndReadTheAtlasProxy) {
    // The picture is four pixels wide and two high, and the sprites below are its halves: red
    // starts at x 0, green at x 2, both 2 by 2.
    kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(4, 2);
    Put("resources/texturepack/icons/icons.png", picture->EncodeToPNG());
    const std::string sprites =
        R"([ { "type": "Sprite", "name": "red", "texture": { "asset": "resources/texturepack/icons/icons.png" }, "rect": [0, 0, 2, 2] },
        { "type": "Sprite", "name": "green", "texture": { "asset": "resources/texturepack/icons/icons.png" }, "rect": [2, 0, 2, 2] } ])";
    Put("resources/texturepack/icons/icons.asset",
        R"({ "type": "SpriteAtlasProxy", "tex": { "asset": "resources/texturepack/icons/icons.png" }, "sprs": )" +
            sprites + " }");
    // This proxy names no texture of its own, for the GetTex check that expects nil further down.
    Put("resources/texturepack/bare/bare.asset",
        R"({ "type": "SpriteAtlasProxy", "sprs": )" + sprites + " }");
    auto* sized = (new kiln::Sceno("Sized", true))->AddComponent<kiln::ui::Image>();
    auto* kept = (new kiln::Sceno("Kept", true))->AddComponent<kiln::ui::Image>();
    // The scripts pass the object that carries the image, not the image component.
    Global("sized", &sized->sceno());
    Global("kept", &kept->sceno());
    // The last text is the category that UnloadCategory takes later on. The extra false keeps the
    // image at its own size of 100 by 100.
    Run("R.Init() S = hbr.ui.SpriteAtlas S.ChangeSprite(sized, 'icons', 'red', 'bag') "
        "S.ChangeSprite(kept, 'icons', 'green', 'bag', false)");
    ASSERT_TRUE(FramesUntil("return R.IsResInUse('texturepack/icons/icons')"));
    EXPECT_EQ(sized->rectTransform().sizeDelta(), kiln::Vector2(2, 2)) << "four arguments size it";
    EXPECT_EQ(kept->rectTransform().sizeDelta(), kiln::Vector2(100, 100));
    // The atlas name is used for both the folder and the file, with its case kept. Showing a
    // sprite has also tagged the object DymIcon.
    EXPECT_EQ(Run("return S.GetRealSprPath('Icons'), kept.tag"), "texturepack/Icons/Icons DymIcon");

    Run("R.LoadSprAtlas('TexturePack/Bare/Bare')");
    ASSERT_TRUE(FramesUntil("return R.IsAssetLoaded('texturepack/bare/bare')"));
    // An unknown sprite name gives nil, and so does the texture of the proxy that has none.
    EXPECT_EQ(Run("local p = R.GetCommonAsset('texturepack/icons/icons') "
                  "return p:GetSpr('green').name, p:GetSpr('blue'), p:GetTex() ~= nil, "
                  "R.GetCommonAsset('texturepack/bare/bare'):GetTex()"),
              "green nil true nil");
    // Both sweeps are one; the objects that show the atlas keep it.
    Run("S.GC(-1) S.SpriteGc(-1) S.ClearSprite(kept)");
    // The sweep's unloads need some frames before they show.
    Frames(4);
    // kept was cleared, but sized still shows a sprite from icons, so that atlas stays. No object
    // shows bare, and it goes.
    EXPECT_EQ(
        Run("return R.IsAssetLoaded('texturepack/icons/icons'), R.IsAssetLoaded('texturepack/bare/bare')"),
        "true false");
    // Dropping the category releases the atlas that sized was holding. Unlike the resource
    // manager, this class can be constructed from a script.
    EXPECT_EQ(Run("S.UnloadCategory('bag') return hbr.ui.SpriteAtlas() ~= nil"), "true");
    ASSERT_TRUE(FramesUntil("return not R.IsAssetLoaded('texturepack/icons/icons')"));
}

TEST_F(ResMgrBinding, AnAudioSourcePlaysMusicAndCuesByPathThroughTheAudioManager) {
    // 22050 samples on one channel at 22050 a second make a clip of one second.
    kiln::Ref<kiln::AudioClip> clip =
        kiln::AudioClip::Create("theme", std::vector<float>(22050, 0.25f), 1, 22050);
    auto* source = (new kiln::Sceno("Speaker"))->AddComponent<kiln::AudioSource>();
    Global("src", source);
    Run("R.Init()");
    // The chunk still returns its 1, so a slot out of range is logged and does not stop the
    // script.
    EXPECT_EQ(Run("src:Play('sound/theme', 5) return 1"), "1");
    EXPECT_EQ(Logged("music slot 5 is outside 0 to 4"), 1);
    EXPECT_TRUE(res::AudioMgr::Get().bgmQueue.empty());
    // The queue is keyed by the path in lower case and keeps the slot number.
    Run("src:Play('Sound/Theme', 2)");
    EXPECT_EQ(res::AudioMgr::Get().bgmQueue.at("sound/theme").idx, 2);
    Run("src:Stop(2)");
    EXPECT_TRUE(res::AudioMgr::Get().bgmQueue.empty()) << "the waiting start is cancelled";
    // While muted, a cue is not even queued, so it cannot sound late once the mute is lifted.
    Run("KilnEngine.AudioSource.Mute(true) src:PlayOneShot('sound/click', 1)");
    EXPECT_TRUE(res::AudioMgr::Get().muted);
    EXPECT_TRUE(res::AudioMgr::Get().cueQueue.empty());
    // The cue is still waiting after the collecting step, with the volume it was asked for.
    Run("KilnEngine.AudioSource.Mute(false) src:PlayOneShot('sound/click', 0.5) R.AudioGcOneStep()");
    EXPECT_EQ(res::AudioMgr::Get().cueQueue.at("sound/click").vol, 0.5f);
    // The clip is set and started from native code, so that RealStop has a playing source to stop.
    source->SetClip(clip);
    source->Play();
    EXPECT_EQ(Run("src:RealStop() return src.isPlaying"), "false");
}

TEST_F(ResMgrBinding, ImagesAskedForWithoutAStageManagerAreRefusedAndScriptTexturesShowWhole) {
    auto* image = (new kiln::Sceno("Picture", true))->AddComponent<kiln::ui::Image>();
    Global("img", image);
    const kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(6, 3);
    Global("tex", texture.Raw());
    // The request is turned down before anything is sent, so no server has to listen at this
    // address.
    Run("L2 = hbr.ui.ImageLoader2 L2.SetAsyncImage(img, 'http://127.0.0.1:9/a.png', 'bag')");
    EXPECT_EQ(Logged("no stage manager runs: the picture http://127.0.0.1:9/a.png is not loaded"), 1);
    // The texture is wrapped in a sprite as wide as the texture itself, 6 pixels.
    Run("L2.SetTex(img, tex)");
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->texture()->width(), 6);
    // Unloading destroys the texture although this test still holds a reference; after a frame
    // that reference tests as false.
    Run("L2.UnloadTex(tex) L2.UnloadAll('bag')");
    Frames(1);
    EXPECT_FALSE(texture);
}

TEST_F(ResMgrBinding, AScriptDrivesTheLoadingScreensBarTextsAndVisibility) {
    // The types must be known before the template is built, because it names them as components.
    RegisterBootTypes();
    RegisterUiTypes();
    bindings::Lua_hbr_res_ResProgress::reg(L);
    std::ifstream file(std::filesystem::path(HBR_CONTENT_DIR) /
                       "start/resources/Start/LoadingScreen.template");
    kiln::Sceno* screen = kiln::Scenes::InstantiateTemplate(
        std::string(std::istreambuf_iterator<char>(file), {}), "Start/LoadingScreen");
    ASSERT_TRUE(screen);
    // Set by hand here; R.GetProgressUI() then gives the script this object.
    ResMgr::Get().progressUI = screen->GetComponent<res::ResProgress>();
    Frames(1);  // The screen finds its parts when it starts.
    const auto part = [&](const char* path) { return screen->transform().Find(path)->Owner(); };
    const ui::KProgressBar* bar = part("Panel/ProgressBar_lol")->GetComponent<ui::KProgressBar>();
    const auto text = [&](const char* path) { return part(path)->GetComponent<kiln::ui::Text>()->text(); };

    // With true the bar jumps to 40 at once. The chunk returns nothing, which shows as nil, and p
    // stays a global for the chunks that follow.
    EXPECT_EQ(Run("p = R.GetProgressUI() p:SetProgress(40, true) p:SetTipsContent('標題', '內文')"), "nil");
    EXPECT_EQ(bar->Percent(), 40);
    EXPECT_EQ(text("Panel/MsgTitle"), "標題");
    EXPECT_EQ(text("Panel/MsgContent"), "內文");
    // With false the bar moves one step a frame: from 40 to 43 takes the three frames run next.
    Run("p:SetProgress(43, false)");
    Frames(3);
    EXPECT_EQ(bar->Percent(), 43) << "a step a frame";
    // This call sets the value directly, with no frame between, and can also move the bar back.
    Run("p:_SetProgress(7)");
    EXPECT_EQ(bar->Percent(), 7);
    // Disabling the progress component switches off the whole screen object.
    Run("p:SetEnable(false)");
    EXPECT_FALSE(screen->activeSelf());
}

}  // namespace
}  // namespace hbr::test
