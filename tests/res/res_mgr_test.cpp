// ResMgr's objects, books, sweeps and caches, over the development loader and real files.

#include "res/res_mgr.h"

#include "kiln/anim/clip.h"
#include "kiln/core/scene.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "res/res_loader.h"
#include "res_fixture.h"
#include "services/global/hbr_global.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

class Books : public ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        ResMgr::Init();
    }
    res::ILoader& Loader() { return *ResMgr::GetLoader(); }
    ResMgr::State& State() { return ResMgr::Get(); }
    /// Preloads the keys and waits for their batch.
    void Preload(const std::vector<std::string>& keys) {
        ResMgr::PreloadAssetsAsync(1, keys, false);
        ASSERT_TRUE(FramesUntil([] { return !EventCenter::State().LABEvents.empty(); }));
        // Clears the event queue after the wait, since a leftover event would end the next wait at
        // once.
        TakeAssetEvents();
    }
    /// `count` keys "k0", "k1", ... each with one recorded instance, destroyed when `dead`.
    void Record(int count, bool dead) {
        for (int i = 0; i < count; ++i) {
            kiln::Ref<kiln::Sceno> object = kiln::New<kiln::Sceno>("copy");
            ResMgr::AddToBooks("k" + std::to_string(i), *object);
            // The key stays in the books after its instance is destroyed; it is dead until a sweep
            // takes it out.
            if (dead) kiln::DestroyImmediate(object);
        }
    }
};

TEST_F(Books, AnInstanceIsACopyOfTheTemplateThatTheBooksFollowUntilItGoes) {
    PutTemplate("ui/panel", "Panel");
    Preload({"ui/panel"});
    kiln::Ref<kiln::Sceno> copy = ResMgr::GetSceno("UI/Panel", false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, Loader().GetSceno("ui/panel"));
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_TRUE(ResMgr::IsResInUse("ui/panel"));
    EXPECT_TRUE(ResMgr::IsAssetAlive("ui/panel"));

    kiln::Ref<kiln::Sceno> kept = ResMgr::GetSceno("ui/panel", true);
    EXPECT_EQ(kept->sceneHandle(), kiln::Scenes::KeptSceneHandle());
    kiln::DestroyImmediate(copy);
    EXPECT_TRUE(ResMgr::IsAssetAlive("ui/panel"));
    kiln::DestroyImmediate(kept);
    // IsAssetAlive turns false as soon as the last instance is gone. The books follow with the
    // sweep: after gc() the key is no longer in use and stands in deathAssets.
    EXPECT_FALSE(ResMgr::IsAssetAlive("ui/panel"));
    ResMgr::gc();
    EXPECT_FALSE(ResMgr::IsResInUse("ui/panel"));
    EXPECT_TRUE(State().deathAssets.contains("ui/panel"));
    EXPECT_FALSE(ResMgr::GetSceno("ui/nothing", false));
}

TEST_F(Books, AUiPanelIsActiveFacesTheUiCameraAndKeepsItsChildrenOffTheEdgesWhereTheDeviceNeedsIt) {
    // The template is inactive, so the active check below proves that GetUI switches the panel on.
    // Body and FullBackground are there to compare a child that is adapted with one that is
    // exempt.
    Put("resources/ui/bag.template", R"({ "name": "BagPanel", "active": false, "rect": {},
        "components": [ { "type": "Canvas", "renderMode": 0 } ],
        "children": [ { "name": "Body", "rect": {}, "components": [ { "type": "ScrollRect" } ] },
                      { "name": "FullBackground", "rect": {} } ] })");
    // Every device model holds the empty tag.
    HbrGlobal::SetUiAdaptionInfo({""}, {"Shop"}, {"Full"});
    kiln::Ref<kiln::Camera> camera = kiln::New<kiln::Sceno>("UICamera")->AddComponent<kiln::Camera>();
    State().UICam = camera;
    ResMgr::LoadSync("ui/bag");
    kiln::Ref<kiln::Sceno> panel = ResMgr::GetUI("UI/Bag");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->sceneHandle(), kiln::Scenes::KeptSceneHandle());
    const auto* canvas = panel->GetComponent<kiln::ui::Canvas>();
    EXPECT_EQ(canvas->planeDistance(), 300);
    EXPECT_EQ(canvas->worldCamera(), camera.Raw());
    const GlobalState& global = HbrGlobal::State();
    const auto* body = panel->transform().Find("Body")->Owner()->rectTransform();
    EXPECT_EQ(body->offsetMin(), global.AdaptOffsetMin);
    EXPECT_EQ(body->offsetMax(), global.AdaptOffsetMax);
    const auto* background = panel->transform().Find("FullBackground")->Owner()->rectTransform();
    // The entry "Full" matches FullBackground by a part of its name, so this child keeps offsets
    // of its own.
    EXPECT_NE(background->offsetMin(), global.AdaptOffsetMin) << "an inner black-listed child";
    EXPECT_EQ(panel->GetComponentInChildren<kiln::ui::ScrollRect>()->scrollSensitivity,
              global.ScrollSensitivity);
    EXPECT_TRUE(ResMgr::IsResInUse("ui/bag"));
}

TEST_F(Books, APreloadedTemplateIsCopiedWithoutAskingTheLoader) {
    kiln::Ref<kiln::Sceno> holder = kiln::New<kiln::Sceno>("Holder");
    kiln::Ref<kiln::Sceno> hero = kiln::New<kiln::Sceno>("Hero");
    // AddPreloadRes takes the child of the object it is given, under its lower-case name: Hero is
    // found as "hero".
    hero->transform().SetParent(&holder->transform());
    ResMgr::AddPreloadRes(*holder);
    kiln::Ref<kiln::Sceno> copy = ResMgr::GetSceno("hero", false);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(Loader().Cache().contains("hero"));
    EXPECT_TRUE(ResMgr::IsAssetAlive("hero"));
}

TEST_F(Books, AFullSweepTakesAtMost256DeadKeysAndTheNextTakesTheRest) {
    Record(300, true);
    Record(1, false);  // "k0" again, alive: it stays.
    // Of 300 keys 299 are dead. The first sweep moves 256 of them and leaves 300 - 256 = 44; the
    // second moves the other 43, which makes 299.
    ResMgr::gc();
    EXPECT_EQ(State().deathAssets.size(), 256u);
    EXPECT_EQ(State().aliveGOKeys.size(), 44u);
    ResMgr::gc();
    EXPECT_EQ(State().deathAssets.size(), 299u);
    EXPECT_EQ(State().aliveGOKeys, std::vector<std::string>{"k0"});
    EXPECT_TRUE(ResMgr::IsResInUse("k0"));
    EXPECT_FALSE(ResMgr::IsResInUse("k1"));
}

TEST_F(Books, AStepSweepVisitsAHundredKeysAndGoesOnWhereItStopped) {
    Record(150, false);
    // Each step visits up to 100 entries from gcIterator on: 0 to 99 first, then 100 to 149, where
    // the end of the list sets the cursor back to 0.
    ResMgr::GCOneStep();
    EXPECT_EQ(State().gcIterator, 100);
    ResMgr::GCOneStep();
    EXPECT_EQ(State().gcIterator, 0) << "the end of the list wraps";
    EXPECT_TRUE(State().deathAssets.empty());

    // Dead keys in the visited stretch go; the cursor stays where the walk ended.
    for (const auto& [key, list] : State().aliveScenos)
        if (key == "k3" || key == "k120") kiln::DestroyImmediate(list.front());
    ResMgr::GCOneStep();
    EXPECT_EQ(State().deathAssets, (std::set<std::string>{"k3"}));
    EXPECT_EQ(State().gcIterator, 100);
    ResMgr::GCOneStep();
    EXPECT_EQ(State().deathAssets, (std::set<std::string>{"k3", "k120"}));
    EXPECT_EQ(State().gcIterator, 0);
}

TEST_F(Books, TheTextCacheRotatesTwoGenerationsOfSixteenAndAColdHitIsNotLoadedAgain) {
    std::vector<std::string> keys;
    for (int i = 0; i < 17; ++i) {
        keys.push_back("cfg/t" + std::to_string(i));
        Put("resources/" + keys.back() + ".txt", "table " + std::to_string(i));
    }
    Preload(keys);
    std::vector<res::Bytes> first;
    for (const std::string& key : keys) first.push_back(ResMgr::GetTextAsset(key));
    ASSERT_TRUE(first[0]);
    EXPECT_EQ(*first[3], "table 3");
    // The first 16 entries filled the hot generation; the 17th made it the cold one and began a
    // new hot one, giving 1 and 16.
    EXPECT_EQ(State().hotBytes.size(), 1u);
    EXPECT_EQ(State().coldBytes.size(), 16u);
    EXPECT_EQ(State().deathAssets.size(), 17u) << "the cache holds their bytes now";

    Loader().ClearAll();
    // With the loader emptied, the bytes can only come from the cache. This cold hit moves t0 to
    // the hot side, so the sizes go from 1 and 16 to 2 and 15; t16 was hot already and changes
    // nothing.
    EXPECT_EQ(ResMgr::GetTextAsset("CFG/T0"), first[0]);
    EXPECT_EQ(ResMgr::GetTextAsset("cfg/t16"), first[16]);
    EXPECT_EQ(State().hotBytes.size(), 2u);
    EXPECT_EQ(State().coldBytes.size(), 15u);
    EXPECT_FALSE(ResMgr::GetTextAsset("cfg/none"));
    EXPECT_EQ(State().hotBytes.size(), 2u);
}

TEST_F(Books, AClipStaysInUseUntilItsLastUserReleasesIt) {
    Loader().AddAssetRef("clips/run");
    Loader().OnAssetLoaded("clips/run", kiln::New<kiln::AnimationClip>());
    // Starts the key as dead, so the check below shows that GetAnimClip takes it back into use.
    State().deathAssets.insert("clips/run");
    kiln::Ref<kiln::AnimationClip> clip = ResMgr::GetAnimClip("Clips/Run");
    ASSERT_TRUE(clip);
    EXPECT_EQ(ResMgr::GetAnimClip("clips/run"), clip);
    EXPECT_FALSE(State().deathAssets.contains("clips/run"));
    // Two GetAnimClip calls made two users, so the first release leaves the clip in use and the
    // second marks the key dead.
    ResMgr::ReleaseAnimClip(clip);
    EXPECT_TRUE(ResMgr::IsResInUse("clips/run"));
    ResMgr::ReleaseAnimClip(clip);
    EXPECT_FALSE(ResMgr::IsResInUse("clips/run"));
    EXPECT_TRUE(State().deathAssets.contains("clips/run"));
    EXPECT_TRUE(State().usedAnimClip.empty());
}

TEST_F(Books, UnloadingWaitsTwoFramesAndSparesKeysInUseReferencedOrImmortal) {
    for (const char* key : {"a", "b", "c", "d"}) PutTemplate(key, key);
    const std::vector<std::string> keys{"a", "b", "c"};
    Preload(keys);
    ResMgr::PreloadImmortalAssets(2, std::vector<std::string>{"d"});
    ASSERT_TRUE(FramesUntil([] { return !EventCenter::State().LABEvents.empty(); }));

    // Referenced: only a forced unload takes it, and never while in use.
    ResMgr::UnloadAssets(keys, 0, false);
    Frames(3);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("a"));
    // UnloadAssets unmarks its keys; one taken into use again before the job runs stays.
    ResMgr::UnloadAssets(std::vector<std::string>{"b"}, 1, true);
    // The unload job checks for use when it runs, not just when it is queued, so this mark, made
    // in between, is in time to keep b.
    ResMgr::RefResName("b");
    Frames(3);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("b")) << "b is in use";
    ResMgr::UnloadAssets(std::vector<std::string>{"a", "b"}, 1, true);
    Frames(1);
    EXPECT_TRUE(ResMgr::IsAssetLoaded("a")) << "two frames first";
    Frames(2);
    EXPECT_FALSE(ResMgr::IsAssetLoaded("a"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("b"));

    // Without references the plain unload goes through; immortal and unknown keys queue nothing.
    ResMgr::OnPreloadDone(std::vector<std::string>{"c", "d"}, 2);
    ResMgr::UnloadAssets(std::vector<std::string>{"c", "d", "unknown"}, 3, false);
    EXPECT_EQ(ResLoader::Instance()->inUnLoad, 1);
    Frames(3);
    EXPECT_FALSE(ResMgr::IsAssetLoaded("c"));
    EXPECT_TRUE(ResMgr::IsAssetLoaded("d"));
    EXPECT_EQ(Loader().ResKeys().size(), Loader().Cache().size());
    // Checks the rule that ties the two structures together: an item's keyIdx must point at its
    // own key in ResKeys(), also after removals.
    for (const auto& [key, item] : Loader().Cache()) EXPECT_EQ(Loader().ResKeys()[item->keyIdx], key);
}

TEST_F(Books, ALengthBeyondTheListIsAnErrorThatUnmarksNothing) {
    ResMgr::RefResName("a");
    const std::vector<std::string> keys{"a"};
    // The length is checked before the first key is unmarked, so a call that throws leaves "a" in
    // use. The -1 below stands for the whole list.
    EXPECT_THROW(ResMgr::UnloadAssets(keys, 2, false), std::out_of_range);
    EXPECT_TRUE(ResMgr::IsResInUse("a"));
    ResMgr::UnloadAssets(keys, -1, false);
    EXPECT_FALSE(ResMgr::IsResInUse("a"));
}

TEST_F(Books, EntriesLeaveTheKeyListInConstantTimeAndASecondLoadIsLogged) {
    res::ILoader& loader = Loader();
    for (const char* key : {"a", "b", "c"}) loader.AddAssetRef(key);
    loader.UnloadUI("c");
    EXPECT_EQ(loader.ResKeys(), (std::vector<std::string>{"a", "b"}));
    // Removing "a" from slot 0 moves "b" from slot 1 into it, so b's stored index must become 0. A
    // stale index would make a later removal strike the wrong slot.
    loader.UnloadUI("a");
    EXPECT_EQ(loader.ResKeys(), std::vector<std::string>{"b"});
    EXPECT_EQ(loader.Cache().at("b")->keyIdx, 0);
    EXPECT_EQ(loader.SpareItems(), 2u);

    kiln::Ref<kiln::Object> first = kiln::New<kiln::AnimationClip>(),
                            second = kiln::New<kiln::AnimationClip>();
    loader.OnAssetLoaded("b", first);
    loader.OnAssetLoaded("b", second);
    EXPECT_EQ(Logged("REPEAT OnAssetLoaded b"), 1);
    EXPECT_EQ(loader.GetCommonAsset("b"), second);
    loader.OnPreloadDone(std::vector<std::string>{"gone"}, 1);
    EXPECT_EQ(Logged("unref path ref failed\tgone\t"), 1);
}

TEST_F(Books, TheUnusedAssetSweepIsUnderWayFromItsCallUntilItsJobEnds) {
    EXPECT_FALSE(ResMgr::ISInUnloadUnusedAssets());
    ResMgr::UnloadUnusedAssets();
    EXPECT_TRUE(ResMgr::ISInUnloadUnusedAssets());
    Frames(5);
    EXPECT_TRUE(ResMgr::ISInUnloadUnusedAssets()) << "it waits six frames";
    ASSERT_TRUE(FramesUntil([] { return !ResMgr::ISInUnloadUnusedAssets(); }));
    EXPECT_EQ(Logged("DoUnloadUnusedRes"), 1);
    EXPECT_EQ(State().unloadUnuseCnt, 0);
}

TEST_F(Books, AScriptBlobSplitsIntoItsEntriesAndACutOffBlobChangesNothing) {
    // Builds one entry: a length byte, the name, four bytes of content length with the lowest
    // first, then the content. "main" with "print(1)" is 04, main, 08 00 00 00 and the 8
    // characters, 17 bytes in all.
    const auto entry = [](const std::string& name, const std::string& content) {
        std::string bytes(1, static_cast<char>(name.size()));
        bytes += name;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((content.size() >> shift) & 0xFF);
        return bytes + content;
    };
    // The explicit length 3 keeps the zero byte inside the content; without it the string would
    // end at "a". The second "main" replaces the first, so three entries give two scripts.
    const std::string blob =
        entry("main", "print(1)") + entry("util", std::string("a\0b", 3)) + entry("main", "x");
    ResMgr::InitWithScript(blob);
    EXPECT_EQ(State().scripts.size(), 2u);
    EXPECT_EQ(State().scripts.at("main"), (std::vector<std::uint8_t>{'x'}));
    EXPECT_EQ(State().scripts.at("util").size(), 3u);

    // The entries take 17, 12 and 10 bytes, 39 in all. A cut at 38 loses the last content byte,
    // one at 3 falls inside the first name, and one at 7 leaves two of the four length bytes.
    for (std::size_t cut : {blob.size() - 1, std::size_t{3}, std::size_t{7}})
        EXPECT_THROW(ResMgr::InitWithScript(blob.substr(0, cut)), std::invalid_argument) << cut;
    // A blob that fails to parse must not touch the stored scripts, so the old two are still
    // there; an empty blob is valid and clears them.
    EXPECT_EQ(State().scripts.size(), 2u);
    ResMgr::InitWithScript("");
    EXPECT_TRUE(State().scripts.empty());
}

}  // namespace
}  // namespace hbr::test
