// Curves, clips from JSON and glTF, and the clip player run by real frames.

#include "kiln/anim/animation.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/anim/animator.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"

namespace {

using kiln::AnimationClip;
using kiln::AnimationCurve;
using kiln::Vector3;
using kiln::WrapMode;

/// Notes the clip events that reach its object.
class EventLog : public kiln::ScriptComponent {
public:
    // Clip events find their handlers by these names: "function": "OnStep" in a clip's JSON
    // reaches OnStep.
    static void Describe(kiln::TypeBuilder<EventLog>& type) {
        type.Message<&EventLog::OnStep>("OnStep").Message<&EventLog::OnEnd>("OnEnd");
    }
    // Copies the text, since a string_view does not own what it shows. The parameter "left" is
    // logged as "step left".
    void OnStep(std::string_view side) { log.push_back("step " + std::string(side)); }
    void OnEnd() { log.push_back("end"); }
    std::vector<std::string> log;
};

/// A component with a float that clips animate.
class Lamp : public kiln::Behaviour {
public:
    // The field's name here is what a curve's "property" has to spell, along with "type": "Lamp".
    static void Describe(kiln::TypeBuilder<Lamp>& type) { type.Field<&Lamp::intensity>("intensity"); }
    float intensity = 1;
};

// Gives the tests a small rig and a fixed frame step, so that a clip's time after some frames can
// be worked out exactly.
class AnimationTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterAnimationTypes();
        kiln::Types::Register<EventLog, kiln::ScriptComponent>();
        kiln::Types::Register<Lamp, kiln::Behaviour>();
        // With 0.1 s a frame, Frames(5) moves a playing clip on by 0.5 s. Tests that need larger
        // steps set their own.
        kiln::Time::SetFixedFrameTime(0.1f);
    }

    /// A root with a child "Arm", and a player on the root.
    kiln::Animation& Rig() {
        root = new kiln::Sceno("Rig");
        arm = new kiln::Sceno("Arm");
        arm->transform().SetParent(&root->transform(), false);
        return *root->AddComponent<kiln::Animation>();
    }
    // A clip whose JSON has no "name" takes it from this file name, cut at the first dot: "test".
    static kiln::Ref<AnimationClip> Clip(const std::string& json) {
        return AnimationClip::FromJson(json, "test.anim.json");
    }

    // Null until Rig() or the test itself sets them. Rig() overwrites both without destroying what
    // they pointed to, so a test that calls it again destroys the old root first.
    kiln::Sceno* root = nullptr;
    kiln::Sceno* arm = nullptr;
};

TEST(AnimationCurve, HermiteSegmentsHonourValuesTangentsAndSteps) {
    // 0 -> 1 over a second, flat at both ends: a smooth step with 0.5 in the middle.
    AnimationCurve smooth({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // A key is time, value, incoming tangent, outgoing tangent. With flat ends the segment is 3t²
    // - 2t³: at 0.25 that gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);
    // Tangents equal to the slope make a straight line; a steeper one bulges above it.
    AnimationCurve line({{0, 0, 2, 2}, {2, 4, 2, 2}});
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.0f);
    AnimationCurve bulge({{0, 0, 0, 6}, {1, 1, 0, 0}});
    // The tangent of 6 adds 6 × (t³ - 2t² + t) to the smooth step. At 0.25 that is 0.84375 +
    // 0.15625 = 1, well above the 0.25 of a straight line.
    EXPECT_GT(bulge.Evaluate(0.25f), 0.6f);
    // The slope near a key follows its tangent.
    const float h = 1e-3f;
    EXPECT_NEAR((bulge.Evaluate(h) - bulge.Evaluate(0)) / h, 6.0f, 0.05f);
    // An infinite tangent holds the value until the next key.
    const float inf = std::numeric_limits<float>::infinity();
    // Both tangents facing the segment are infinite. The value stays 3 right up to the second key
    // and is 7 at exactly that key's time.
    AnimationCurve step({{0, 3, 0, inf}, {1, 7, inf, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 3.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 7.0f);
    // A curve without keys evaluates to 0 instead of failing.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0.0f);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    // Value equals time between the keys, so each expected value is simply the wrapped time. Over
    // a length of 2, Loop takes 2.5 to 0.5 and -0.5 to 1.5; PingPong runs back from the end,
    // taking 2.5 to 4 - 2.5 = 1.5, and starts over after 4, taking 4.5 to 0.5.
    AnimationCurve curve({{0, 0, 1, 1}, {2, 2, 1, 1}});
    const struct {
        WrapMode mode;
        float time, value;
    } cases[] = {{WrapMode::Clamp, 3, 2},         {WrapMode::Clamp, -1, 0},
                 {WrapMode::ClampForever, 5, 2},  {WrapMode::Loop, 2.5f, 0.5f},
                 {WrapMode::Loop, -0.5f, 1.5f},   {WrapMode::PingPong, 2.5f, 1.5f},
                 {WrapMode::PingPong, 4.5f, 0.5f}};
    for (const auto& c : cases) {
        // Both sides get the mode because the cases fall before the first key as well as after the
        // last.
        curve.preWrapMode = curve.postWrapMode = c.mode;
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << static_cast<int>(c.mode) << " at " << c.time;
    }
    // AddKey returns the index where the key landed, here between the keys at 0 and 2. A second
    // key at the same time is refused with -1, which leaves three keys, so index 9 is out of
    // range.
    EXPECT_EQ(curve.AddKey(1, 5), 1);
    EXPECT_EQ(curve.AddKey(1, 6), -1);
    EXPECT_THROW(curve.RemoveKey(9), std::out_of_range);
}

TEST_F(AnimationTest, AClipMovesAChildTransformWhenSampled) {
    kiln::Animation& player = Rig();
    // Keys of only time and value are joined by straight lines. The third curve has no "path" and
    // so drives the player's own object, which is why the scale is read from root.
    auto clip = Clip(R"({ "name": "swing", "curves": [
        { "path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [2, 4]] },
        { "path": "Arm", "property": "localEulerAngles.y", "keys": [[0, 0], [2, 90]] },
        { "property": "localScale.y", "keys": [[0, 1], [2, 3]] } ] })");
    // No "length" is given, so it comes from the last key.
    EXPECT_FLOAT_EQ(clip->length(), 2.0f);
    kiln::AnimationState& state = player.AddClip(*clip, "swing");
    // An enabled state is enough for Sample to apply the clip in full; neither Play nor a frame is
    // needed.
    state.SetEnabled(true);
    // At 0.5 s a quarter of the clip has passed: x is 4 / 4 = 1, the yaw 90 / 4 = 22.5 and the
    // scale 1 + 2 / 4 = 1.5.
    const struct {
        float time, x, yaw, scale;
    } cases[] = {{0, 0, 0, 1}, {0.5f, 1, 22.5f, 1.5f}, {2, 4, 90, 3}};
    for (const auto& c : cases) {
        state.SetTime(c.time);
        player.Sample();
        EXPECT_NEAR(arm->transform().localPosition().x, c.x, 1e-4f) << c.time;
        EXPECT_NEAR(arm->transform().localEulerAngles().y, c.yaw, 1e-3f) << c.time;
        EXPECT_NEAR(root->transform().localScale().y, c.scale, 1e-4f) << c.time;
    }
    // Played by frames, time moves the pose.
    state.SetTime(0);
    ASSERT_TRUE(player.Play("swing"));
    // Five frames of 0.1 s reach 0.5 s, the same pose as the second sampled case.
    Frames(5);
    EXPECT_NEAR(state.time(), 0.5f, 1e-4f);
    EXPECT_NEAR(arm->transform().localPosition().x, 1.0f, 1e-3f);
}

TEST_F(AnimationTest, ComponentFloatsFollowTheirCurves) {
    kiln::Animation& player = Rig();
    Lamp* lamp = arm->AddComponent<Lamp>();
    auto clip = Clip(R"({ "curves": [ { "path": "Arm", "type": "Lamp", "property": "intensity",
                                         "keys": [[0, 1], [1, 0]] } ] })");
    EXPECT_EQ(clip->Name(), "test");
    // AddClip returns the new state, so its time can be set at once. At 0.25 s the line from 1 to
    // 0 stands at 0.75.
    player.AddClip(*clip, "dim").SetTime(0.25f);
    player.State("dim")->SetEnabled(true);
    player.Sample();
    EXPECT_NEAR(lamp->intensity, 0.75f, 1e-5f);
}

TEST_F(AnimationTest, CrossFadeMovesWeightsOverTheFadeLength) {
    kiln::Animation& player = Rig();
    // Both clips hold x constant, left at 0 and right at 10, so x shows right's share of the blend
    // directly. They last 10 s, so neither reaches its end during the test and a stop can only
    // come from the fade.
    auto left = Clip(
        R"({ "curves": [ { "path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [10, 0]] } ] })");
    auto right = Clip(
        R"({ "curves": [ { "path": "Arm", "property": "localPosition.x", "keys": [[0, 10], [10, 10]] } ] })");
    player.AddClip(*left, "left");
    player.AddClip(*right, "right");
    player.Play("left");
    Frames(1);
    player.CrossFade("right", 0.4f);
    Frames(1);  // A quarter of the way.
    // One frame is 0.1 of 0.4 s, so the weights are 0.25 and 0.75 and x is 0.25 × 10 + 0.75 × 0 =
    // 2.5.
    EXPECT_NEAR(player.State("right")->weight(), 0.25f, 1e-4f);
    EXPECT_NEAR(player.State("left")->weight(), 0.75f, 1e-4f);
    EXPECT_NEAR(arm->transform().localPosition().x, 2.5f, 1e-3f);
    // Makes four frames since CrossFade, the full 0.4 s.
    Frames(3);
    EXPECT_NEAR(player.State("right")->weight(), 1.0f, 1e-4f);
    EXPECT_FALSE(player.IsPlaying("left")) << "the faded-out clip stops";
    EXPECT_TRUE(player.IsPlaying("right"));
    EXPECT_NEAR(arm->transform().localPosition().x, 10.0f, 1e-3f);

    // A higher layer takes its weight first; what it leaves goes below.
    player.Play("left");
    player.State("right")->layer = 1;
    // A fade length of 0 sets the weight at once. Layer 1 takes 0.5 × 10 and left, below it, gets
    // the remaining half of 0, so x is 5.
    player.Blend("right", 0.5f, 0);
    Frames(1);
    EXPECT_NEAR(arm->transform().localPosition().x, 5.0f, 1e-3f);
}

TEST_F(AnimationTest, WrapModesDecideWhatHappensAtTheEnd) {
    // A clip of 1 s moving x from 0 to 1, played for 1.3 s.
    const struct {
        // At 1.3 s Loop has started over and stands at 0.3, while PingPong is on its way back at 2
        // - 1.3 = 0.7. Once and ClampForever both show the end pose, but only the latter still
        // counts as playing.
        WrapMode mode;
        bool playing;
        float x;
    } cases[] = {{WrapMode::Once, false, 1.0f},
                 {WrapMode::Loop, true, 0.3f},
                 {WrapMode::PingPong, true, 0.7f},
                 {WrapMode::ClampForever, true, 1.0f}};
    for (const auto& c : cases) {
        kiln::Animation& player = Rig();
        auto clip = Clip(
            R"({ "curves": [ { "path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 1]] } ] })");
        // The mode is set on the state that AddClip returns, and it decides how this player runs
        // the clip.
        player.AddClip(*clip, "move").wrapMode = c.mode;
        player.Play("move");
        Frames(13);
        EXPECT_EQ(player.IsPlaying("move"), c.playing) << static_cast<int>(c.mode);
        EXPECT_NEAR(arm->transform().localPosition().x, c.x, 1e-3f) << static_cast<int>(c.mode);
        if (c.mode == WrapMode::ClampForever) {
            // Only the pose is clamped: the state's time runs on past the end.
            EXPECT_GT(player.State("move")->normalizedTime(), 1.0f);
        }
        if (c.mode == WrapMode::Once) {
            // The time goes back to 0 while the transform keeps the end pose, as the check of x
            // above shows.
            EXPECT_EQ(player.State("move")->time(), 0.0f) << "a stopped clip rewinds";
        }
        // Has to come before the next Rig() overwrites root, or this rig would stay in the scene
        // with nothing pointing to it.
        kiln::Destroy(root);
        Frames(1);
    }
}

TEST_F(AnimationTest, AnEventCrossedByALargeStepIsRaisedOnce) {
    kiln::Animation& player = Rig();
    EventLog* events = root->AddComponent<EventLog>();
    // Nothing on the object handles "Nobody". Its event is crossed in the first frame and must
    // neither throw nor keep the other events from arriving.
    auto clip = Clip(R"({ "wrapMode": "loop", "length": 1,
        "curves": [ { "property": "localPosition.x", "keys": [[0, 0], [1, 1]] } ],
        "events": [ { "time": 0.25, "function": "OnStep", "parameter": "left" },
                    { "time": 0.75, "function": "OnStep", "parameter": "right" },
                    { "time": 0.5, "function": "Nobody" } ] })");
    player.AddClip(*clip, "walk");
    player.Play("walk");
    // Raises the cap on a frame's time so that the steps of 0.6 and 5 s below are not cut short.
    kiln::Time::SetMaximumDeltaTime(10);
    kiln::Time::SetFixedFrameTime(0.6f);  // Past "left" in one frame.
    Frames(1);
    EXPECT_EQ(events->log, (std::vector<std::string>{"step left"}));
    Frames(1);  // 0.6 to 1.2: "right" once, wrapping before "left".
    EXPECT_EQ(events->log, (std::vector<std::string>{"step left", "step right"}));
    kiln::Time::SetFixedFrameTime(5);  // Many loops in one frame: each event once.
    // Runs from 1.2 to 6.2 s, which is 0.2 into a loop and five loops on. Starting from 0.2,
    // "left" at 0.25 comes before "right" at 0.75, and the log gains one of each, not five.
    Frames(1);
    EXPECT_EQ(events->log, (std::vector<std::string>{"step left", "step right", "step left", "step right"}));

    // Clamped, an event at the very end is raised once and never again.
    events->log.clear();
    // A clip may have events and no curves; its length is then the one stated.
    auto once = Clip(R"({ "length": 1, "wrapMode": "clampforever",
        "events": [ { "time": 1, "function": "OnEnd" } ] })");
    player.AddClip(*once, "once");
    // StopAll ends "walk" as well, so its steps cannot get into the log.
    player.Play("once", kiln::PlayMode::StopAll);
    kiln::Time::SetFixedFrameTime(0.4f);
    // The frames end at 0.4, 0.8, 1.2, 1.6 and 2 s. The third crosses the event at 1 s, and the
    // last two show that it does not come again.
    Frames(5);
    EXPECT_EQ(events->log, (std::vector<std::string>{"end"}));
}

TEST_F(AnimationTest, DestroyedOrRemovedStatesTestFalse) {
    kiln::Animation& player = Rig();
    auto clip = Clip(R"({ "curves": [ { "property": "localPosition.x", "keys": [[0, 0], [1, 1]] } ] })");
    // The Ref is taken while the state is alive, to see that it notices the state's end.
    kiln::Ref<kiln::AnimationState> state(&player.AddClip(*clip, "a"));
    // An unknown name makes Play return false, but CrossFade throws.
    EXPECT_FALSE(player.Play("missing"));
    EXPECT_THROW(player.CrossFade("missing"), std::invalid_argument);
    player.RemoveClip("a");
    // The state is checked only after a frame has passed since the removal.
    Frames(1);
    EXPECT_FALSE(state);
    EXPECT_EQ(player.GetClipCount(), 0);
}

TEST_F(AnimationTest, BrokenClipFilesNameTheFile) {
    // Each text breaks one thing: the JSON syntax, the axis name, the time order of the keys, the
    // type of a key's time, the type of the wrap mode, and an event with no function.
    const char* broken[] = {
        "{ not json",
        R"({ "curves": [ { "property": "localPosition.q", "keys": [[0, 0]] } ] })",
        R"({ "curves": [ { "property": "localPosition.x", "keys": [[1, 0], [0, 1]] } ] })",
        R"({ "curves": [ { "property": "localPosition.x", "keys": [["a", 0]] } ] })",
        R"({ "wrapMode": 3 })",
        R"({ "events": [ { "time": 1 } ] })",
    };
    for (const char* text : broken) {
        try {
            AnimationClip::FromJson(text, "clips/bad.anim.json");
            // Reached only if the text was accepted. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << text;
        } catch (const kiln::ClipFormatError& error) {
            EXPECT_NE(std::string(error.what()).find("clips/bad.anim.json"), std::string::npos)
                << error.what();
        }
    }
    // Stands in for the file system: the first path holds valid JSON with an "asset" of the wrong
    // type, and returning nullopt means there is no such file. Both must end in an error that
    // names the path.
    kiln::ClipAssets::SetReader([](std::string_view path) -> std::optional<std::string> {
        if (path == "clips/broken.gltf") return std::string("{\"asset\": 5}");
        return std::nullopt;
    });
    for (const char* path : {"clips/broken.gltf", "clips/missing.anim.json"}) {
        try {
            kiln::ClipAssets::Load(path);
            ADD_FAILURE() << path;
        } catch (const kiln::ClipFormatError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

/// Little-endian floats as base64, for a buffer embedded in a glTF document.
std::string Base64(const std::vector<float>& values) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Takes the bytes as they lie in memory, so the result is little-endian, as glTF buffers
    // require, on a little-endian machine.
    std::string bytes(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, with zeros for bytes past the end, and cuts them into
        // four digits of 6 bits.
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        // A digit made up only of missing bytes becomes '='. The 64 bytes used below are 21 groups
        // of three and one byte over, so the text ends in two digits and "==".
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

TEST_F(AnimationTest, AGltfNodeAnimationBecomesAClip) {
    // Node "Arm" under node "Body": translation from (0,0,0) to (2,0,0) and a quarter turn about y, in 1 s.
    const float s = std::sqrt(0.5f);
    // 16 floats, 64 bytes. The buffer views below cut them in this order into 8, 24 and 32 bytes,
    // so a change here needs new offsets and lengths there. A quarter turn about y is (0, sin 45°,
    // 0, cos 45°), hence s twice.
    const std::vector<float> data = {0, 1,                     // times
                                     0, 0, 0, 2, 0, 0,         // translations
                                     0, 0, 0, 1, 0, s, 0, s};  // rotations (x, y, z, w)
    const std::string gltf = R"({ "asset": { "version": "2.0" },
        "scene": 0, "scenes": [ { "nodes": [0] } ],
        "nodes": [ { "name": "Body", "children": [1] }, { "name": "Arm" } ],
        "buffers": [ { "byteLength": 64, "uri": "data:application/octet-stream;base64,)" +
                             Base64(data) + R"(" } ],
        "bufferViews": [ { "buffer": 0, "byteOffset": 0, "byteLength": 8 },
                         { "buffer": 0, "byteOffset": 8, "byteLength": 24 },
                         { "buffer": 0, "byteOffset": 32, "byteLength": 32 } ],
        "accessors": [ { "bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1] },
                       { "bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC3" },
                       { "bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC4" } ],
        "animations": [ { "name": "reach",
            "samplers": [ { "input": 0, "output": 1 }, { "input": 0, "output": 2 } ],
            "channels": [ { "sampler": 0, "target": { "node": 1, "path": "translation" } },
                          { "sampler": 1, "target": { "node": 1, "path": "rotation" } } ] } ] })";
    // Holds gltf by reference, so gltf has to outlive the Load calls below.
    kiln::ClipAssets::SetReader([&](std::string_view path) -> std::optional<std::string> {
        if (path == "models/arm.gltf") return gltf;
        return std::nullopt;
    });
    kiln::Ref<AnimationClip> clip = kiln::ClipAssets::Load("models/arm.gltf");
    EXPECT_EQ(clip->Name(), "reach");
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    // A second Load of the same path gives the same clip object, not an equal copy.
    EXPECT_EQ(kiln::ClipAssets::Load("models/arm.gltf"), clip) << "loaded once";

    kiln::Animation& player = Rig();  // Rig/Arm; the clip wants Body/Arm below the player.
    auto* body = new kiln::Sceno("Body");
    body->transform().SetParent(&root->transform(), false);
    // Curve paths start below the player's object, so arm has to move from Rig/Arm to Rig/Body/Arm
    // to be found.
    arm->transform().SetParent(&body->transform(), false);
    player.AddClip(*clip, "reach").SetTime(0.5f);
    player.State("reach")->SetEnabled(true);
    player.Sample();
    // Mirrored into left-handed space: x negated, the turn about y reversed.
    EXPECT_NEAR(arm->transform().localPosition().x, -1.0f, 1e-4f);
    // Halfway through the quarter turn is 45 degrees, mirrored to -45, which the transform reports
    // as 315.
    EXPECT_NEAR(arm->transform().localEulerAngles().y, 360 - 45.0f, 0.05f);
}

TEST_F(AnimationTest, NothingPlayingStepsNothing) {
    kiln::Animation& player = Rig();
    auto clip = Clip(
        R"({ "curves": [ { "path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 1]] } ] })");
    player.AddClip(*clip, "idle");
    // 7 lies outside the clip's range of 0 to 1, so any write by the clip would show.
    arm->transform().SetLocalPosition({7, 0, 0});
    Frames(3);
    EXPECT_FLOAT_EQ(arm->transform().localPosition().x, 7.0f) << "a stopped clip leaves the pose alone";
}

TEST_F(AnimationTest, AnAnimatorFollowsItsTransitions) {
    root = new kiln::Sceno("Hero");
    // Kept inactive while the parameters, states and transitions are filled in, so the animator
    // first runs with complete tables.
    root->SetActive(false);
    auto* animator = root->AddComponent<kiln::Animator>();
    // The clips hold x at 0 and at 5, so the position tells which state is posing the object.
    auto idle = Clip(
        R"({ "name": "idle", "curves": [ { "property": "localPosition.x", "keys": [[0, 0], [1, 0]] } ] })");
    auto run = Clip(
        R"({ "name": "run", "curves": [ { "property": "localPosition.x", "keys": [[0, 5], [1, 5]] } ] })");
    animator->parameters = {{"speed", kiln::AnimatorParameterType::Float},
                            {"jump", kiln::AnimatorParameterType::Trigger}};
    animator->states = {{"Idle", idle, 1}, {"Run", run, 1}};
    kiln::AnimatorTransition toRun{
        "Idle", "Run", 0, 0, {{kiln::AnimatorConditionMode::Greater, "speed", 0.5f}}};
    animator->transitions = {toRun};
    root->SetActive(true);
    EXPECT_TRUE(animator->HasParam("speed"));
    EXPECT_FALSE(animator->HasParam("Speed"));
    EXPECT_TRUE(animator->HasAnim("run"));
    // HasAnim looks for the clip's name, "run", whereas CurrentState and Play use the state's
    // name, "Run". Case matters in both.
    EXPECT_FALSE(animator->HasAnim("Run"));
    Frames(2);
    // Speed has not been set and does not exceed 0.5, so the animator stays in the first state
    // listed.
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetFloat("speed", 1);
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Run");
    EXPECT_NEAR(root->transform().localPosition().x, 5.0f, 1e-4f);
    // Play switches by state name even though no transition leads from Run to Idle; an unknown
    // state returns false.
    EXPECT_TRUE(animator->Play("Idle"));
    EXPECT_FALSE(animator->Play("Fly"));
}

}  // namespace
