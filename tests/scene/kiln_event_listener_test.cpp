// An object's start, its trigger contacts and its controller hits reach the scripts' message list
// through real physics; protected roots are guarded.

#include "scene/anim/kiln_event_listener.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "scene/anim/tag_define.h"
#include "scene_fixture.h"

namespace hbr::test {
namespace {

using kiln::Vector3;

// Tests build a trigger zone, walk a character controller through it and read the numbers that the
// listener appended to the event lists. The contacts come from the physics step, so frames have to
// be run between moves.
class KilnEventListenerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // With the frame time equal to the physics step, each frame advances physics by one step,
        // and every short move of the walker is seen by it.
        kiln::Time::SetFixedFrameTime(kiln::Time::fixedDeltaTime());
    }
    /// A trigger box of 4 units at the origin with a listener.
    KilnEventListener& Zone(std::int32_t inst) {
        zone = new kiln::Sceno("zone");
        zone->AddComponent<kiln::BoxCollider>()->SetSize({4, 4, 4});
        zone->GetComponent<kiln::BoxCollider>()->SetIsTrigger(true);
        auto* listener = zone->AddComponent<KilnEventListener>();
        listener->Init(inst, false);
        return *listener;
    }
    /// Walks a character controller tagged `tag` through the zone along x.
    kiln::Sceno* WalkThrough(const std::string& tag) {
        auto* walker = new kiln::Sceno("walker");
        walker->SetTag(tag);
        walker->transform().SetPosition({-10, 0, 0});
        auto* controller = walker->AddComponent<kiln::CharacterController>();
        // Forty moves of 0.5 carry the walker from x = -10 to x = 10. The zone reaches from -2 to
        // 2, so the walker enters once, leaves once and ends well outside.
        for (int i = 0; i < 40; ++i) {
            controller->Move({0.5f, 0, 0});
            Frames(1);
        }
        return walker;
    }
    kiln::Sceno* zone = nullptr;
};

TEST_F(KilnEventListenerTest, TriggerContactsCarryTheOtherObjectItsTagIdAndTheOwnObject) {
    // The last three tags have no id of their own and are reported as 0.
    const struct {
        const char* tag;
        std::int32_t id;
    } cases[] = {{"water", 32}, {"Player", 2}, {"Breakable", 4}, {"Untagged", 0}, {"Boss", 0}, {"Lava", 0}};
    for (const auto& c : cases) {
        // Emptied for each tag, since the whole list is compared and messages of the case before
        // would stand in front.
        EventCenter::Clear();
        Zone(11);
        const std::int32_t walker = WalkThrough(c.tag)->GetInstanceID();
        const std::int32_t own = zone->GetInstanceID();
        // A message is the listener's id, the kind of event, the number of values that follow, and
        // those values. Here kind 1 is the entry and kind 2 the exit, each with 3 values: the
        // walker, its tag id and the zone itself.
        const std::vector<std::int32_t> expected{11, 1, 3, walker, c.id, own, 11, 2, 3, walker, c.id, own};
        EXPECT_EQ(Events().UMsg, expected) << c.tag;
        // Otherwise the old zone would overlap the next one and report the next walker as well.
        // The old walkers may stay, as they stand at x = 10.
        kiln::Destroy(zone);
        Frames(1);
    }
    EXPECT_EQ(TagDefine::GetTagID(TagDefine::ItemGenerator), 0);
    EXPECT_EQ(TagDefine::ItemGenerator, "ItemGenTag");
}

TEST_F(KilnEventListenerTest, AStartedListenerReportsItsObjectAndAnIdOfZeroSendsNoMessage) {
    Zone(0);
    EXPECT_TRUE(Events().StartEvents.empty()) << "starts come with the first frame";
    WalkThrough("Player");
    // The start is reported by instance id in a list of its own, so a listener id of 0 silences
    // the contact messages but not this.
    EXPECT_EQ(Events().StartEvents, std::vector<std::int32_t>{zone->GetInstanceID()});
    // The bit of value 4 is set along with the start list.
    EXPECT_EQ(Events().EventDirty & 4u, 4u);
    EXPECT_TRUE(Events().UMsg.empty());
}

TEST_F(KilnEventListenerTest, AControllerHitCarriesTheTouchedObjectAndItsLayer) {
    auto* wall = new kiln::Sceno("wall");
    wall->SetLayer(9);
    wall->transform().SetPosition({0, 0, 3});
    wall->AddComponent<kiln::BoxCollider>()->SetSize({10, 10, 1});
    auto* walker = new kiln::Sceno("walker");
    auto* controller = walker->AddComponent<kiln::CharacterController>();
    walker->AddComponent<KilnEventListener>()->Init(21, false);
    Frames(1);
    // The wall's near face is at z = 2.5 and the moves add up to 5, so the walker is sure to run
    // into it.
    for (int i = 0; i < 10; ++i) controller->Move({0, 0, 0.5f});
    ASSERT_GE(Events().UMsg.size(), 5u);
    // Moves against the wall can repeat the message, so just the first is compared: id 21, kind 3,
    // then 2 values, the wall and its layer 9.
    const std::vector<std::int32_t> first(Events().UMsg.begin(), Events().UMsg.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::int32_t>{21, 3, 2, wall->GetInstanceID(), 9}));
}

TEST_F(KilnEventListenerTest, DestroyingAProtectedRootIsAnErrorExceptAtQuit) {
    LogCapture log;
    auto* root = new kiln::Sceno("World");
    auto* child = new kiln::Sceno("Hero");
    // The parent matters for the text: the error names the path from the root with the id behind
    // it, World.Hero and 42.
    child->transform().SetParent(&root->transform(), false);
    child->AddComponent<KilnEventListener>()->Init(42, true);
    auto* plain = new kiln::Sceno("Prop");
    plain->AddComponent<KilnEventListener>()->Init(43, false);
    auto* quitting = new kiln::Sceno("Camp");
    quitting->AddComponent<KilnEventListener>()->Init(44, true);
    Frames(1);
    kiln::Destroy(child);
    kiln::Destroy(plain);
    Frames(1);
    // Camp is protected like Hero, but it is destroyed after the quit was announced and must
    // therefore stay silent.
    kiln::Lifecycle::BroadcastQuit();
    kiln::Destroy(quitting);
    Frames(1);
    EXPECT_EQ(log.Count("ERROR Destroy World.Hero42"), 1);
    // The shorter text matches any such error, so a count of 1 shows that neither Prop nor Camp
    // added one.
    EXPECT_EQ(log.Count("ERROR Destroy"), 1);
}

}  // namespace
}  // namespace hbr::test
