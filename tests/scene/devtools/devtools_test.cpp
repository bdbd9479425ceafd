// The developers' tools in a running scene: editor aids that leave, the read-outs, the keyboard test
// driver with real clips, and the debug overlay drawn by the immediate-mode GUI and read back.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../effects/effects_fixture.h"
#include "kiln/android/java_bridge.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/input/input.h"
#include "kiln/io/file_writer.h"
#include "kiln/physics/physics.h"
#include "scene/devtools/editor_aids.h"
#include "scene/devtools/inspectors.h"
#include "scene/devtools/player_controller.h"
#include "scene/devtools/show_debug_info.h"
#include "services/global/hbr_global.h"

namespace test {
namespace {

using hbr::Misc::ShowDebugInfo;
using kiln::Vector3;

// Collects the plain log messages in lines, so a test can compare what a component printed by text
// and by count. The list grows through the whole test and is not cleared between steps.
class DevtoolsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        kiln::RegisterAnimationTypes();
        kiln::RegisterPhysicsTypes();
        // The handler captures this fixture, so the key is kept for TearDown to remove it; a
        // handler left behind would write into a destroyed object.
        infoKey =
            kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType type) {
                // Warnings and errors are dropped here, so the counts checked against lines.size()
                // cover ordinary messages only.
                if (type == kiln::LogType::Log) lines.emplace_back(message);
            });
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(infoKey);
        EffectsTest::TearDown();
    }
    // Feeds one key event straight to the input. A key counts as held from its down event until
    // the matching up event, so a test that presses must also release.
    static void Key(kiln::KeyCode key, bool down) {
        kiln::Input::Apply(
            {down ? kiln::InputEvent::Kind::KeyDown : kiln::InputEvent::Kind::KeyUp, key, 0, {}});
    }
    /// An inactive object whose animation holds second-long clips of these names (which keep its scale).
    static kiln::Animation* Animated(const char* objectName, std::initializer_list<const char*> names) {
        // The object stays inactive so that callers can add components and set their fields before
        // anything wakes; they activate it themselves. With playAutomatically off, a clip that
        // plays was started by the code under test.
        auto* object = new kiln::Sceno(objectName);
        object->SetActive(false);
        auto* animation = object->AddComponent<kiln::Animation>();
        animation->playAutomatically = false;
        for (const char* name : names)
            animation->clips.push_back(kiln::AnimationClip::FromJson(
                std::string(R"({"name": ")") + name +
                    R"(", "curves": [{"path": "", "property": "localScale.y", "keys": [[0, 1], [1, 1]]}]})",
                "test.anim.json"));
        return animation;
    }

    std::vector<std::string> lines;
    int infoKey = 0;
};

TEST_F(DevtoolsTest, EditorAidsLeaveWhenTheyWakeAndTheSwitchedOffOnesStay) {
    auto* holder = new kiln::Sceno("aids");
    auto* gizmo = holder->AddComponent<hbr::BoxColliderGizmos>();
    EXPECT_EQ(gizmo->Color, hbr::GizmosVisualization::VolumetricColor);
    holder->AddComponent<hbr::SphereColliderGizmos>();
    holder->AddComponent<hbr::SceneActiveZoneGizmos>();
    holder->AddComponent<ActEditorData::HitScopeViewer>();
    auto* colours = holder->AddComponent<hbr::GizmosVisualization>();
    auto* kept = holder->AddComponent<hbr::IncrementRenderQueue>();
    auto* doomed = new kiln::Sceno("doomed");
    doomed->AddComponent<hbr::DestoryOnLoad>();
    // A reference that turns false once its object is destroyed; the raw pointer could not be
    // asked about that after the frame.
    kiln::Ref<kiln::Sceno> doomedRef(doomed);
    Frames(1);
    EXPECT_EQ(holder->GetComponent<hbr::ColliderGizmos>(), nullptr);
    EXPECT_EQ(holder->GetComponent<hbr::SceneActiveZoneGizmos>(), nullptr);
    EXPECT_EQ(holder->GetComponent<ActEditorData::HitScopeViewer>(), nullptr);
    EXPECT_EQ(holder->GetComponent<hbr::GizmosVisualization>(), colours);
    // This one stays on the object but is switched off, unlike the aids above, which are gone
    // after a single frame.
    EXPECT_FALSE(colours->enabled());
    EXPECT_EQ(holder->GetComponent<hbr::IncrementRenderQueue>(), kept);
    EXPECT_FALSE(doomedRef);
}

TEST_F(DevtoolsTest, TheReadOutsMirrorTheRendererAndLogTheAnimationWhenAsked) {
    kiln::SortingLayers::Add("Effects");
    kiln::MeshRenderer* renderer = MakeCube({0, 0, 0}, {1, 1, 1, 1});
    auto* inspector = renderer->sceno().AddComponent<hbr::RendererLayerInspector>();
    // The placeholder text stands until the first frame; the real layer and order are read from
    // the renderer as frames run.
    EXPECT_EQ(inspector->SortingLayer, "NotDetected");
    renderer->SetSortingLayerName("Effects");
    renderer->SetSortingOrder(7);
    Frames(1);
    EXPECT_EQ(inspector->SortingLayer, "Effects");
    EXPECT_EQ(inspector->SortingOrder, 7);

    kiln::Animation* animation = Animated("actor", {"_idle"});
    auto* printer = animation->sceno().AddComponent<hbr::PrintAnimState>();
    printer->clipName = "_idle";
    animation->sceno().SetActive(true);
    Frames(1);
    EXPECT_TRUE(lines.empty()) << "only when asked";
    animation->Play("_idle");
    printer->output = true;
    Frames(1);
    // One request gives two messages: whether the animation plays, then the state of the named
    // clip.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "isPlaying:True");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with this text. The time value itself is left out of both checks, because it
    // depends on the frame.
    EXPECT_EQ(lines[1].rfind("anim_state:_idle, enabled:True, time:", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(", weight:1,speed:1"), std::string::npos) << lines[1];
    // The request clears itself, so it must be set again for each print.
    EXPECT_FALSE(printer->output);
    printer->clipName = "none";
    printer->output = true;
    Frames(1);
    // The two earlier messages are still in the list, so 3 means that just one was added.
    EXPECT_EQ(lines.size(), 3u) << "no such clip: the playing line alone";
}

TEST_F(DevtoolsTest, TheKeyboardDriverRunsTheWayOfTheFirstHeldKeyAndIdlesOtherwise) {
    kiln::Animation* animation = Animated("hero", {"_idle", "_run"});
    kiln::Sceno* hero = &animation->sceno();
    auto* driver = hero->AddComponent<hbr::PlayerController>();
    auto* events = hero->AddComponent<hbr::ActEventInterface>();
    events->mController = kiln::Ref<hbr::PlayerController>(driver);
    hero->SetActive(true);
    Frames(1);
    EXPECT_EQ(driver->curAnim, "_idle");
    EXPECT_TRUE(animation->IsPlaying("_idle"));

    // The offset is 8 units a second, which over a 17 ms step comes to 0.136 units. Speed and
    // facing are listed separately because they do not always agree in sign: A has speed -8 along
    // x but faces +x.
    const struct {
        kiln::KeyCode key;
        Vector3 speed, forward;
    } cases[] = {{kiln::KeyCode::W, {0, 0, -8}, {0, 0, -1}},
                 {kiln::KeyCode::S, {0, 0, 8}, {0, 0, 1}},
                 {kiln::KeyCode::A, {-8, 0, 0}, {1, 0, 0}},
                 {kiln::KeyCode::D, {8, 0, 0}, {-1, 0, 0}}};
    for (const auto& c : cases) {
        // Taken afresh for each key, since the hero keeps the ground covered in the earlier cases.
        const Vector3 before = hero->transform().position();
        Key(c.key, true);
        Frames(1);
        EXPECT_EQ(driver->speed, c.speed);
        EXPECT_NEAR(glm::distance(hero->transform().forward(), c.forward), 0, 1e-4f);
        EXPECT_EQ(driver->curAnim, "_run");
        // No controller: the offset of a 17 ms step, turned by the object's own orientation.
        const Vector3 moved = hero->transform().position() - before;
        // The orientation is read after the frame, so the expected move uses the facing that this
        // key has just set.
        EXPECT_NEAR(glm::distance(moved, hero->transform().TransformDirection(c.speed * 0.017f)), 0, 1e-4f);
        // Released before the next case; a W still held would win over the S pressed next.
        Key(c.key, false);
    }
    Key(kiln::KeyCode::D, true);
    Key(kiln::KeyCode::W, true);  // W comes first in the order
    Frames(1);
    EXPECT_EQ(driver->speed, Vector3(0, 0, -8));
    Key(kiln::KeyCode::D, false);
    Key(kiln::KeyCode::W, false);
    Frames(1);
    EXPECT_EQ(driver->speed, Vector3(0));
    EXPECT_EQ(driver->curAnim, "_idle");

    // A clip-end event restarts the clip.
    animation->Stop();
    // No frame runs between the message and the check, so it is the message itself that starts the
    // clip again after Stop.
    hero->SendMessage("OnClipEnd");
    EXPECT_TRUE(animation->IsPlaying("_idle"));
}

TEST_F(DevtoolsTest, TheOverlayDrawsItsLinesAtTheBottomLeftWhileSwitchedOn) {
    // The device is reopened at a known size because the pixel rows below are worked out for a
    // height of 270.
    kiln::Graphics::Close();
    kiln::Graphics::Open(kiln::DeviceMode::Headless, 480, 270);
    // Black behind the text lets a simple threshold on red tell ink from background.
    camera->backgroundColor = {0, 0, 0, 1};
    auto memory = std::make_shared<kiln::android::JavaMethodTable>("MemoryInfoUtil");
    // Stands in for the Java side. The fields come in the order available, used, total, low,
    // threshold; the overlay line prints low before total.
    memory->Method("GetMemoryInfo", [](std::vector<kiln::android::JavaValue>&) -> kiln::android::JavaValue {
        return std::string("1843|512|3900|false|216");
    });
    kiln::android::JavaBridge::RegisterClass(std::string(ShowDebugInfo::MemoryInfoClass), memory);

    // Off when it starts: it leaves.
    auto* early = (new kiln::Sceno("overlay"))->AddComponent<ShowDebugInfo>();
    EXPECT_EQ(ShowDebugInfo::inst(), early);
    Frames(1);
    EXPECT_EQ(ShowDebugInfo::inst(), nullptr);

    auto* overlay = (new kiln::Sceno("overlay"))->AddComponent<ShowDebugInfo>();
    ShowDebugInfo::SetEnterSceneTime(2.3f);
    hbr::HbrGlobal::SetTargetServer("dev-7");
    // Must come before the first frame, or this overlay would leave just as the first one did. The
    // scene time is set earlier still, because switching on fills the lines at once.
    overlay->ShowDebug(true);
    EXPECT_EQ(overlay->contents[2], "Enter scene time: 2.3 sec") << "refreshed when it is switched on";
    Frames(1);
    ASSERT_EQ(ShowDebugInfo::inst(), overlay);
    EXPECT_EQ(overlay->contents[0], "16 B:100 War:0");
    EXPECT_EQ(overlay->contents[1], "Mem: 0 MaxMem: 0");
    ShowDebugInfo::SetEnterSceneTime(3.5f);
    // With the frame above this makes 9 frames since switching on, still within the second; the
    // next 8 make 17 and pass it. Both counts depend on the fixture's frame length.
    Frames(8);
    EXPECT_EQ(overlay->contents[2], "Enter scene time: 2.3 sec") << "until a second has gone";
    Frames(8);
    EXPECT_EQ(overlay->contents[2], "Enter scene time: 3.5 sec");
    EXPECT_EQ(overlay->contents[3], "cli data src: dev-7");
    EXPECT_EQ(overlay->contents[4], "AppMemInfo-- Ava:1843 Use:512 Low:false Total:3900 Thres:216");

    // What the lines cover, from the top-left: rows of 20 pixels from 100 above the bottom.
    const auto inked = [](int top) {
        const kiln::Ref<kiln::Texture2D> shot = kiln::Graphics::ReadBack();
        int count = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = 20; x < 220; ++x)
                if (shot->GetPixel(x, 269 - y).r > 0.3f) ++count;
        return count;
    };
    // The first row is 270 - 100 = 170, and entry i is where contents[i] is drawn. Row 3 stays
    // blank at first although its text is already filled in.
    const int rows[] = {170, 190, 210, 230, 250};
    EXPECT_GT(inked(rows[0]), 20);
    EXPECT_GT(inked(rows[4]), 20);
    EXPECT_EQ(inked(rows[3]), 0) << "the data-server line waits for a data server";
    EXPECT_EQ(inked(20), 0);
    // This is global state, so it is set back at the end of the test to keep later tests from
    // seeing it.
    hbr::HbrGlobal::State().CheckForDataServer = true;
    Frames(1);
    EXPECT_GT(inked(rows[3]), 20);
    // Writes the picture for a person to look at, only when the environment names a directory.
    if (const char* shot = std::getenv("HBR_SCREENSHOT_DIR"))
        kiln::io::WriteFileAtomically(std::filesystem::path(shot) / "debug_overlay.png",
                                      kiln::Graphics::ReadBack()->EncodeToPNG());

    overlay->ShowDebug(false);
    Frames(1);
    EXPECT_EQ(inked(rows[0]), 0);
    hbr::HbrGlobal::State().CheckForDataServer = false;
}

// The five fields are found even with other text around them, and the low flag keeps its spelling.
// Too few fields, letters in place of numbers or another separator give an empty line rather than
// a partial one.
TEST_F(DevtoolsTest, TheMemoryLineNeedsTheWholeAnswer) {
    EXPECT_EQ(ShowDebugInfo::AppMemoryLine("x 10|20|30|TRUE|40 y"),
              "AppMemInfo-- Ava:10 Use:20 Low:TRUE Total:30 Thres:40");
    for (const char* broken : {"", "10|20|30|true", "a|b|c|d|e", "10,20,30,true,40"})
        EXPECT_EQ(ShowDebugInfo::AppMemoryLine(broken), "") << broken;
}

}  // namespace
}  // namespace test
