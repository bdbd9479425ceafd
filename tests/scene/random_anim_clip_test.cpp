// Props that animate by themselves: weighted idle clips, taps, shakes and linked objects cutting in, and
// one clip replayed after random pauses; run by real frames.

#include "scene/anim/random_anim_clip.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "kiln/audio/audio.h"
#include "kiln/input/input.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "res/audio/audio_mgr.h"
#include "scene_fixture.h"

namespace hbr::test {
namespace {

// Builds props that stay inactive, so a test can add its script and fill in the fields before
// SetActive(true) starts it. A frame lasts 0.1 s here: a clip of one second takes about ten frames
// and one of half a second about five.
class RandomAnimClipTest : public SceneTest {
protected:
    /// A second-long clip of the root's x named `name`, `length` seconds long.
    static std::string Named(const std::string& name, float length = 1) {
        // The curve runs from 0 at the start to 1 at `length`; for 0.5 the last key reads
        // [0.500000, 1]. That key is what gives the clip its length.
        return R"({"name": ")" + name +
               R"(", "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [)" +
               std::to_string(length) + ", 1]]}]}";
    }
    /// An inactive prop whose player holds the named clips (the first as its default clip).
    kiln::Animation& Prop(const char* name, std::vector<std::string> clips) {
        auto* object = new kiln::Sceno(name);
        object->SetActive(false);
        auto* player = object->AddComponent<kiln::Animation>();
        player->playAutomatically = false;
        for (const std::string& json : clips) player->clips.push_back(Clip(json));
        // At least one clip is required, as front() has no meaning on an empty list.
        player->clip = player->clips.front();
        return *player;
    }
    /// The clip with the largest weight, as the eye sees it.
    static std::string Showing(const kiln::Animation& player) {
        std::string best;
        // Starting from zero with a strict comparison means that a player with nothing enabled, or
        // with no weight on anything, yields an empty name, and that the first of two equal
        // weights wins.
        float weight = 0;
        for (const auto& state : player.States())
            if (state->enabled() && state->weight() > weight) best = state->name(), weight = state->weight();
        return best;
    }
};

TEST_F(RandomAnimClipTest, WeightsAreMendedAndDrawsFallInTheirRanges) {
    kiln::Animation& player = Prop("prop", {Named("A"), Named("B"), Named("C")});
    player.sceno().SetActive(true);
    // Weights are rising upper bounds, not shares. All zeros or a wrong count are rebuilt in steps
    // of 5, and a bound below its predecessor becomes that one plus 5, so {10, 4} turns into {10,
    // 15}. An unknown clip has its name blanked but keeps its place, so that names and weights
    // stay paired by index.
    const struct {
        std::vector<std::string> names;
        std::vector<std::int32_t> weights;
        std::vector<std::string> namesAfter;
        std::vector<std::int32_t> weightsAfter;
    } cases[] = {
        {{"A", "B", "C"}, {0, 0, 0}, {"A", "B", "C"}, {5, 10, 15}},
        {{"A", "B", "C"}, {3, 7}, {"A", "B", "C"}, {5, 10, 15}},
        {{"A", "B"}, {10, 4}, {"A", "B"}, {10, 15}},
        {{"A", "Z", "C"}, {5, 10, 20}, {"A", "", "C"}, {5, 10, 20}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // Copies, because CheckClipList mends both lists in place.
        auto names = c.names;
        auto weights = c.weights;
        RandomAnimClip::CheckClipList(player, names, weights);
        EXPECT_EQ(names, c.namesAfter);
        EXPECT_EQ(weights, c.weightsAfter);
    }
    const std::vector<std::string> abc{"A", "B", "C"};
    const std::vector<std::int32_t> ranges{5, 10, 20};
    // A bound belongs to its own clip: with 5, 10 and 20 the draws 0 to 5 give A, 6 to 10 give B
    // and 11 to 19 give C.
    for (std::int32_t r = 0; r < 20; ++r)
        EXPECT_EQ(RandomAnimClip::PickClip(abc, ranges, "idle", r), r <= 5 ? "A" : r <= 10 ? "B" : "C") << r;
    EXPECT_EQ(RandomAnimClip::PickClip({"", ""}, {5, 10}, "idle", 3), "idle") << "every name dropped";
    // Without weights there is no range to fall into, so the default is returned here too.
    EXPECT_EQ(RandomAnimClip::PickClip(abc, {}, "idle", 0), "idle");
}

TEST_F(RandomAnimClipTest, AShakeOrALinkCutsInAndTheIdleCycleResumesAfterIt) {
    kiln::Animation& player = Prop("dog", {Named("sit"), Named("idle"), Named("bark", 0.5f), Named("wag")});
    kiln::Animation& friendPlayer = Prop("cat", {Named("sit"), Named("idle"), Named("bark", 0.5f)});
    auto* dog = player.sceno().AddComponent<RandomAnimClip>();
    dog->randomClipName = {"idle"};
    dog->shakeClipName = {"bark"};
    // Names the linked partner's clips that this one must not answer. The dog holds a sit clip
    // itself, so without this entry it would have something to follow the sitting cat with; the
    // cat's entry for idle does the same the other way round.
    dog->invalidLinkAnimName = {"sit"};
    auto* cat = friendPlayer.sceno().AddComponent<RandomAnimClip>();
    cat->randomClipName = {"sit"};
    cat->invalidLinkAnimName = {"idle"};
    dog->interact = kiln::Ref<RandomAnimClip>(cat);
    // The link runs both ways, so an answer could set off another answer. The bark below shows
    // that it does not.
    cat->interact = kiln::Ref<RandomAnimClip>(dog);
    friendPlayer.sceno().SetActive(true);
    player.sceno().SetActive(true);
    Frames(4);
    EXPECT_EQ(Showing(player), "idle");
    EXPECT_EQ(Showing(friendPlayer), "sit") << "each ignores the other's idle";
    // The weights were left empty and have been mended at the start to one bound of 5 for the
    // single clip.
    EXPECT_EQ(dog->randomClipWeight, std::vector<std::int32_t>{5});

    dog->OnShake();
    EXPECT_EQ(dog->curShakeName, "bark");
    Frames(2);
    EXPECT_EQ(Showing(player), "bark") << "the shake plays at once";
    EXPECT_EQ(Showing(friendPlayer), "bark") << "and the linked cat answers, without echo";
    dog->OnShake();  // while it barks: nothing
    // Together with the two frames before, 0.7 s have passed since the shake. The bark of 0.5 s is
    // over, its name is cleared and both animals are back in their own idle clips.
    Frames(5);
    EXPECT_EQ(dog->curShakeName, "");
    EXPECT_EQ(Showing(player), "idle");
    EXPECT_EQ(Showing(friendPlayer), "sit");
}

TEST_F(RandomAnimClipTest, ATapOnTheObjectPlaysAClickClipOnce) {
    kiln::RegisterRenderTypes();
    // The size of the picture decides where taps land: its centre is at (32, 24), and the eye at z
    // = -5 looks straight through it at the bird in the origin.
    kiln::Graphics::Open(kiln::DeviceMode::Headless, 64, 48);
    auto* eye = new kiln::Sceno("eye");
    eye->transform().SetPosition({0, 0, -5});
    auto* camera = eye->AddComponent<kiln::Camera>();
    kiln::Animation& player = Prop("bird", {Named("perch"), Named("flap", 0.5f)});
    player.sceno().AddComponent<kiln::BoxCollider>();
    auto* bird = player.sceno().AddComponent<RandomAnimClip>();
    bird->cam = kiln::Ref<kiln::Camera>(camera);
    bird->clickClipName = {"flap"};
    // No random clips are given, so this is the clip that shows before the tap and again after it.
    bird->defaultAnimName = "perch";
    player.sceno().SetActive(true);
    Frames(2);
    EXPECT_EQ(Showing(player), "perch");

    // A frame in which the mouse button went down and up at (x, y).
    auto tap = [](float x, float y) {
        // Press and release are both applied before the frame runs, so the script sees them
        // together in one frame.
        kiln::Input::Apply(
            {kiln::InputEvent::Kind::MouseDown, kiln::KeyCode::None, 0, kiln::Vector4(x, y, 0, 0)});
        kiln::Input::Apply(
            {kiln::InputEvent::Kind::MouseUp, kiln::KeyCode::None, 0, kiln::Vector4(x, y, 0, 0)});
        Frames(1);
        // Ends the input frame, so that the press and release do not count again in the frames
        // that follow.
        kiln::Input::NextFrame();
    };
    tap(2, 2);  // beside the bird
    EXPECT_EQ(bird->curClickName, "");
    tap(32, 24);
    EXPECT_EQ(bird->curClickName, "flap");
    Frames(2);
    EXPECT_EQ(Showing(player), "flap");
    // The next tap runs one frame. Had it restarted the clip, the time would have dropped back
    // instead of growing past this value.
    const float time = player.State("flap")->time();
    tap(32, 24);  // while it flaps: nothing
    EXPECT_GT(player.State("flap")->time(), time);
    Frames(5);
    EXPECT_EQ(bird->curClickName, "");
    EXPECT_EQ(Showing(player), "perch");
    kiln::Graphics::Close();
}

TEST_F(RandomAnimClipTest, OneClipReplaysAfterRandomPauses) {
    kiln::Animation& player = Prop("flag", {Named("flutter")});
    auto* ctrl = player.sceno().AddComponent<RandomAnimCtrl>();
    ctrl->animName = "flutter";
    player.sceno().SetActive(true);
    // Activation does not play at once but draws a first pause of 0 to 2 s.
    EXPECT_FALSE(player.isPlaying());
    EXPECT_GE(ctrl->curRandomStopTime, 0);
    EXPECT_LE(ctrl->curRandomStopTime, 2);
    // The speed is drawn as well: between 0.9 and 1.1 the one-second clip lasts about 0.91 to 1.11
    // s, which the tolerance of 0.25 s below allows for.
    const float speed = player.State("flutter")->speed;
    EXPECT_GE(speed, 0.9f);
    EXPECT_LE(speed, 1.1f);

    std::vector<float> starts, stops;
    bool was = false;
    // Thirty seconds of frames. Even with the longest pauses a round takes a little over 6 s, so
    // at least three starts fit in.
    for (int frame = 1; frame <= 300; ++frame) {
        Frames(1);
        const bool now = player.isPlaying();
        // Starts and stops are noted when the playing state changes from one frame to the next, so
        // each time is exact only to a frame of 0.1 s.
        if (now && !was) starts.push_back(static_cast<float>(frame) * 0.1f);
        if (!now && was) stops.push_back(static_cast<float>(frame) * 0.1f);
        was = now;
    }
    ASSERT_GE(starts.size(), 3u);
    EXPECT_LE(starts[0], 2.15f);
    // The run may end in the middle of a clip or a pause, so a start counts only if it has both a
    // stop and a following start.
    for (std::size_t i = 0; i + 1 < starts.size() && i < stops.size(); ++i) {
        EXPECT_NEAR(stops[i] - starts[i], 1, 0.25f) << "plays the clip once";
        // Later pauses last 2 to 5 s, unlike the first one; the bounds add 0.15 s on either side
        // for times read in whole frames.
        EXPECT_GE(starts[i + 1] - stops[i], 1.85f) << i;
        EXPECT_LE(starts[i + 1] - stops[i], 5.15f) << i;
    }

    // Without a clip of that name it switches itself off.
    kiln::Animation& bare = Prop("pole", {Named("sway")});
    auto* idle = bare.sceno().AddComponent<RandomAnimCtrl>();
    idle->animName = "flutter";
    bare.sceno().SetActive(true);
    // No frame has run yet: the missing clip is noticed during activation.
    EXPECT_FALSE(idle->enabled());
}

TEST_F(RandomAnimClipTest, AClipWithASoundPlaysItsCueThroughTheAudioManager) {
    // A driver name that SDL does not know keeps it from opening a real sound device, so the test
    // also runs on machines without one. It has to be set before audio is first used and is taken
    // back at the end for the tests that follow.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    UseResources({{"sound/chirp.wav", ::test::SteadyWav(22050, 2205, 100)}});

    kiln::Animation& player = Prop("bird", {Named("perch"), Named("sing")});
    auto* source = player.sceno().AddComponent<kiln::AudioSource>();
    auto* bird = player.sceno().AddComponent<RandomAnimClip>();
    bird->randomClipName = {"sing"};
    bird->needAudioAnimName = {"sing"};
    // Stands at the same index as the clip it belongs to. The cue is looked up in lower case and
    // without the file's extension, hence sound/chirp below.
    bird->animAudio = {"Sound/Chirp"};
    player.sceno().SetActive(true);
    EXPECT_TRUE(res::AudioMgr::Get().cueQueue.contains("sound/chirp")) << "asked for as it starts singing";
    // The cue may need several frames to get from the queue to the loaded ones. The loop stops as
    // soon as it is there and gives up after 20 frames, so a cue that never loads fails the next
    // check instead of hanging the test.
    for (int frame = 0; frame < 20 && !res::AudioMgr::Get().cueHot.contains("sound/chirp"); ++frame)
        Frames(1);
    EXPECT_TRUE(res::AudioMgr::Get().cueHot.contains("sound/chirp"));
    EXPECT_TRUE(source->isPlaying());
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace hbr::test
