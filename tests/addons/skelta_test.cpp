// Skelta: skeletons read from our JSON form, posed by their animations and drawn from an atlas, read back
// in pixels; cross-fades, events, skins, and files that cannot be read.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "addons/register_types.h"
#include "addons/skelta/skelta_animation.h"
#include "kiln/core/time.h"
#include "kiln/render/mesh.h"
#include "render_fixture.h"

namespace {

using namespace hbr::addons::skelta;
using kiln::Color;
using test::ExpectColor;

// An 8 x 4 picture: red, green and blue 2 x 2 squares side by side, bottom row, and white above them.
constexpr const char* atlasFile = R"({"pages": [{"texture": "skelta/hero.png",
    "regions": {"red": [0, 0, 2, 2], "green": [2, 0, 2, 2], "blue": [4, 0, 2, 2]}}]})";

// A body at the root and a hand 15 units out along the arm; "raise" turns the arm up over a second.
constexpr const char* heroFile = R"({
  "atlases": ["skelta/hero.atlas"],
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "hand", "bone": "arm", "attachment": "hand"}],
  "skins": {
    "default": {"body": {"body": {"region": "red", "size": [8, 8]}},
                "hand": {"hand": {"region": "green", "position": [15, 0], "size": [6, 6]}}},
    "blue": {"body": {"body": {"region": "blue", "size": [8, 8]}}}
  },
  "events": {"ping": {"int": 7, "string": "hello"}},
  "animations": {
    "raise": {"bones": {"arm": {"angle": [[0, 0], [1, 90]]}}},
    "lower": {"bones": {"arm": {"angle": [[0, -90]]}}, "duration": 1},
    "blink": {"slots": {"body": {"attachment": [[0, "body"], [0.5, null]],
                                 "color": [[0, 1, 1, 1, 1, "step"], [0.5, 0, 0, 0, 1]]}},
              "events": [[0.5, "ping"], [0.95, "ping", {"int": 9}]], "duration": 1}
  }
})";

class SkeltaTest : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        hbr::addons::RegisterTypes();
        kiln::Time::SetFixedFrameTime(0.1f);
        kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                picture->SetPixel(x, y,
                                  y >= 2 || x >= 6 ? Color{1, 1, 1, 1}
                                  : x < 2          ? Color{1, 0, 0, 1}
                                  : x < 4          ? Color{0, 1, 0, 1}
                                                   : Color{0, 0, 1, 1});
        Put("skelta/hero.png", picture->EncodeToPNG());
        Put("skelta/hero.atlas", atlasFile);
        Put("skelta/hero.skelta.json", heroFile);
        // One world unit a pixel, the origin at the middle of the 64 x 48 screen.
        kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
        camera->orthographic = true;
        camera->orthographicSize = height / 2.0f;
    }

    SkeltaAnimation* MakeHero(const std::string& animation = "", float mix = 0) {
        auto* object = new kiln::Sceno("hero");
        auto* hero = object->AddComponent<SkeltaAnimation>();
        hero->animationName = animation;
        hero->defaultMix = mix;
        hero->skeletonDataAsset = SkeltaDataAsset::Load("skelta/hero.skelta.json");
        hero->Initialize(false);
        return hero;
    }
    static Color At(float x, float y) {
        kiln::Graphics::DrawCameras();
        return Pixel(static_cast<int>(width / 2 + x), static_cast<int>(height / 2 + y));
    }
};

TEST_F(SkeltaTest, AnAnimationPlayedByNameMovesTheAttachmentsInThePixels) {
    SkeltaAnimation* hero = MakeHero("raise");
    ASSERT_TRUE(hero->valid());
    EXPECT_EQ(hero->AnimationName(), "raise");
    ExpectColor(At(0, 0), {1, 0, 0});   // the body
    ExpectColor(At(15, 0), {0, 1, 0});  // the hand, out to the right
    ExpectColor(At(0, 15), {0, 0, 0});
    Frames(5);  // Half way: the arm at 45 degrees.
    EXPECT_NEAR(hero->skeleton()->FindBone("arm")->angle, 45, 0.01);
    ExpectColor(At(10.6f, 10.6f), {0, 1, 0});
    ExpectColor(At(15, 0), {0, 0, 0});
    Frames(4);  // 0.9 s: 81 degrees, the hand nearly straight up.
    ExpectColor(At(2.3f, 14.8f), {0, 1, 0});
    ExpectColor(At(15, 0), {0, 0, 0});
    // Looping: past the end it starts over.
    Frames(2);
    EXPECT_NEAR(hero->skeleton()->FindBone("arm")->angle, 9, 0.01);
    // Not looping: held at the end.
    hero->loop = false;
    hero->SetAnimationName("raise");
    Frames(15);
    EXPECT_NEAR(hero->skeleton()->FindBone("arm")->angle, 90, 0.01);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SkeltaTest, AnotherAnimationCrossFadesOverTheMixTimeAndAStillPoseWritesNothing) {
    SkeltaAnimation* hero = MakeHero("lower", 0.4f);
    Frames(2);
    EXPECT_NEAR(hero->skeleton()->FindBone("arm")->angle, -90, 0.01);
    // A pose that stays put leaves the mesh alone.
    const std::uint32_t version = hero->mesh()->version();
    Frames(3);
    EXPECT_EQ(hero->mesh()->version(), version);
    // From -90 towards "raise" (0 at its start, 20 a frame later...) over 0.4 s: a quarter of the way a
    // frame, the short way round.
    hero->SetAnimationName("raise");
    Frames(1);
    const float raised = 9;  // "raise" at 0.1 s
    EXPECT_NEAR(hero->skeleton()->FindBone("arm")->angle, -90 + (raised + 90) * 0.25f, 0.05);
    Frames(3);
    EXPECT_NEAR(hero->skeleton()->FindBone("arm")->angle, 36, 0.05);  // done: "raise" alone at 0.4 s
    EXPECT_NE(hero->mesh()->version(), version);
}

TEST_F(SkeltaTest, SlotTimelinesHideAndTintAndEventsComeOncePerPass) {
    SkeltaAnimation* hero = MakeHero("blink");
    std::vector<std::pair<int, float>> raised;
    int completions = 0;
    hero->state()->onEvent = [&](const TrackEntry&, const Event& event) {
        EXPECT_EQ(event.data->name, "ping");
        EXPECT_EQ(event.stringValue, "hello");
        raised.push_back({event.intValue, event.time});
    };
    hero->state()->onComplete = [&](const TrackEntry&) { ++completions; };
    Frames(3);
    ExpectColor(At(0, 0), {1, 0, 0});
    EXPECT_TRUE(raised.empty());
    Frames(3);  // 0.6 s: the body hidden, the event raised once
    ExpectColor(At(0, 0), {0, 0, 0});
    ExpectColor(At(15, 0), {0, 1, 0});
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, 7);
    Frames(5);  // 1.1 s: the second event (with its own value), a completion, and the body back
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[1].first, 9);
    EXPECT_EQ(completions, 1);
    ExpectColor(At(0, 0), {1, 0, 0});
    // A long update raises the events of a few passes, not of every one.
    hero->state()->Update(1000);
    EXPECT_LE(raised.size(), 2u + 2u * 5u);
}

TEST_F(SkeltaTest, ASkinReplacesItsAttachmentsAndFallsBackOnTheDefaultSkin) {
    SkeltaAnimation* hero = MakeHero();
    EXPECT_TRUE(hero->skeleton()->SetSkin("blue"));
    Frames(1);
    ExpectColor(At(0, 0), {0, 0, 1});
    ExpectColor(At(15, 0), {0, 1, 0});  // "blue" has no hand: the default skin's
    EXPECT_FALSE(hero->skeleton()->SetSkin("gold"));
    EXPECT_EQ(hero->skeleton()->skin()->name, "blue");
    // Set on initialising by name.
    hero->initialSkinName = "blue";
    hero->Initialize(true);
    EXPECT_EQ(hero->skeleton()->skin()->name, "blue");
    const auto data = hero->skeletonDataAsset->GetSkeletonData();
    EXPECT_FLOAT_EQ(data->FindAnimation("blink")->duration, 1);
    EXPECT_FLOAT_EQ(data->FindAnimation("raise")->duration, 1);
    EXPECT_EQ(data->FindAnimation("walk"), nullptr);
    // Clearing the asset drops its data, not the skeleton's.
    hero->skeletonDataAsset->Clear();
    Frames(1);
    ExpectColor(At(0, 0), {0, 0, 1});
}

TEST_F(SkeltaTest, AFileThatCannotBeReadIsAnErrorNamingTheFileAndThePlace) {
    const std::vector<kiln::Ref<SkeltaAtlas>> atlases = {SkeltaAtlas::Parse(atlasFile, "skelta/hero.atlas")};
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "not JSON"},
        {"[]", "an object is expected"},
        {R"({"bones": []})", "bones: a skeleton has at least one bone"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "bones[0].parent: no earlier bone"},
        {R"({"bones": [{"name": "a", "position": [1]}]})", "bones[0].position: a list of 2 numbers"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "slots[0].bone"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": {"default": {"s": {"x": {"region": "gold"}}}}})",
         "skins.default.s.x: no atlas has the region \"gold\""},
        {R"({"bones": [{"name": "a"}], "animations": {"w": {"bones": {"a": {"angle": [[1, 0], [0.5, 1]]}}}}})",
         "animations.w.bones.a.angle[1]: keys go in order of time"},
        {R"({"bones": [{"name": "a"}], "animations": {"w": {"bones": {"a": {"spin": [[0, 1]]}}}}})",
         "not \"spin\""},
        {R"({"bones": [{"name": "a"}], "animations": {"w": {"events": [[0, "nope"]]}}})",
         "no event \"nope\""},
        {R"({"bones": [{"name": "a", "angle": 1e40}]})", "bones[0].angle: the number is out of range"},
        {R"({"bones": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})", "nested"},
    };
    for (const auto& c : cases) {
        try {
            SkeletonData::Parse(c.text, "broken.skelta.json", atlases);
            ADD_FAILURE() << c.text;
        } catch (const SkeltaError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.rfind("broken.skelta.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    // Through the asset: logged, no data, and a component left empty.
    Put("skelta/broken.skelta.json", R"({"atlases": ["skelta/hero.atlas"], "bones": 3})");
    kiln::Ref<SkeltaDataAsset> asset = SkeltaDataAsset::Load("skelta/broken.skelta.json");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetSkeletonData(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("skelta/broken.skelta.json: bones: a list is expected"), std::string::npos);
    auto* object = new kiln::Sceno("broken");
    auto* broken = object->AddComponent<SkeltaAnimation>();
    broken->skeletonDataAsset = asset;
    broken->Initialize(true);
    EXPECT_FALSE(broken->valid());
    Frames(1);
    // An atlas rectangle outside its picture, and no file at all.
    EXPECT_THROW(
        SkeltaAtlas::Parse(R"({"pages": [{"texture": "skelta/hero.png", "regions": {"r": [6, 0, 4, 2]}}]})",
                           "wide.atlas"),
        SkeltaError);
    EXPECT_FALSE(SkeltaDataAsset::Load("skelta/none.skelta.json"));
}

TEST_F(SkeltaTest, SizesOfZeroAndTimesThatAreNotNumbersNeverGiveVerticesThatAreNotNumbers) {
    Put("skelta/flat.skelta.json", R"({"atlases": ["skelta/hero.atlas"],
      "bones": [{"name": "root", "scale": [0, 1]}, {"name": "tip", "parent": "root", "position": [3, 0]}],
      "slots": [{"name": "a", "bone": "root", "attachment": "red"}, {"name": "b", "bone": "tip", "attachment": "dot"}],
      "skins": {"default": {"a": {"red": {}}, "b": {"dot": {"region": "green", "size": [0, 0]}}}},
      "animations": {"still": {"duration": 0}, "spin": {"bones": {"tip": {"angle": [[0, 0], [0, 90]]}}}}})");
    auto* object = new kiln::Sceno("flat");
    auto* flat = object->AddComponent<SkeltaAnimation>();
    flat->skeletonDataAsset = SkeltaDataAsset::Load("skelta/flat.skelta.json");
    flat->animationName = "still";
    flat->Initialize(false);
    ASSERT_TRUE(flat->valid());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    flat->timeScale = nan;
    Frames(2);
    flat->timeScale = 1;
    flat->state()->timeScale = std::numeric_limits<float>::infinity();
    Frames(2);
    flat->state()->timeScale = 1;
    flat->state()->Update(nan);
    flat->SetAnimationName("spin");
    Frames(3);
    flat->zSpacing = nan;
    flat->UpdateMesh();
    for (const kiln::Vector3& vertex : flat->mesh()->vertices())
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z));
    EXPECT_EQ(flat->mesh()->vertexCount(), 8);
    EXPECT_TRUE(std::isfinite(flat->skeleton()->FindBone("tip")->angle));
    ExpectColor(At(0, 0), {0, 0, 0});  // squashed to no width
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
