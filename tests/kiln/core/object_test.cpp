/*
 * Covers the life of objects and the transform tree: references, destruction, parent links, world
 * and rectangle placement, lookup by path, and layers. Most tests run on CoreTest and use Frames()
 * to let pending destruction happen. The two ObjectStore tests do without that fixture: they
 * register the types, shut the engine down in the test body, read the result from ChildCounter's
 * static fields and then drop the process states.
 */
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"

namespace {

using test::CoreTest;

TEST_F(CoreTest, ARefTestsFalseOnceItsObjectIsDeletedAndThrowsWhenFollowed) {
    kiln::Ref<kiln::Sceno> held(new kiln::Sceno("a"));
    kiln::Ref<kiln::Sceno> none;
    // The map keeps a copy of the Ref. Its hash and equality must not depend on the object being
    // alive, or the entry could not be found after the deletion.
    std::unordered_map<kiln::Ref<kiln::Sceno>, int> keyed{{held, 1}};
    EXPECT_THROW(none->Name(), kiln::NullReference);

    kiln::Destroy(held);
    EXPECT_TRUE(held) << "destruction waits for the end of the frame";
    Frames();
    EXPECT_FALSE(held);
    EXPECT_THROW(held->Name(), kiln::NullReference);
    EXPECT_EQ(keyed.count(held), 1u) << "a dead Ref stays usable as a key";
    // Raw hands back null for a dead object, where the arrow operator throws.
    EXPECT_EQ(held.Raw(), nullptr);
}

TEST_F(CoreTest, DestroyingAnObjectTakesItsChildrenAndComponentsAndRefusesALoneTransform) {
    auto* parent = new kiln::Sceno("parent");
    auto* child = new kiln::Sceno("child");
    child->transform().SetParent(&parent->transform());
    kiln::Ref<kiln::Sceno> childRef(child);
    kiln::Ref<kiln::Transform> transform(&parent->transform());

    kiln::Destroy(transform);  // Refused: logged, nothing happens.
    Frames();
    EXPECT_TRUE(transform);

    // Takes effect without a frame: the child and the transform are gone by the next line.
    kiln::DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(transform);
    EXPECT_EQ(kiln::Sceno::Find("parent"), nullptr);
}

/// Counts its object's children when it is switched off.
class ChildCounter : public kiln::Behaviour {
public:
    void OnDisable() override {
        seen = transform().childCount();
        // Follows each listed child to its object, so a child still listed after its deletion
        // would be a dangling pointer here.
        for (const kiln::Transform* child : transform().Children()) names += child->Owner()->Name();
    }
    // Static because the component is gone when the test reads the result. The starting -1 tells
    // "never called" from "called and saw no children".
    inline static int seen = -1;
    inline static std::string names;
};

TEST(ObjectStore, AtShutdownATreeComesApartWithoutLeavingAParentPointingAtADeletedChild) {
    kiln::RegisterCoreTypes();
    kiln::Types::Register<ChildCounter, kiln::Behaviour>();
    auto* parent = new kiln::Sceno("parent");
    parent->AddComponent<ChildCounter>();
    (new kiln::Sceno("child"))->transform().SetParent(&parent->transform());
    // Newest first: the child (and its transform with it) goes before the parent's components.
    kiln::Engine::Shutdown();
    // A 0 shows both that OnDisable ran and that the deleted child had already left its parent's
    // list.
    EXPECT_EQ(ChildCounter::seen, 0);
    EXPECT_EQ(ChildCounter::names, "");
    kiln::ProcessStates::DropAll();
}

TEST(ObjectStore, AChildWaitingForTheEndOfTheFrameKeepsItsTransformUntilItGoesWithIt) {
    kiln::RegisterCoreTypes();
    kiln::Types::Register<ChildCounter, kiln::Behaviour>();
    // The statics keep the previous test's 0, which would let the final check pass even if
    // OnDisable never ran.
    ChildCounter::seen = -1;
    ChildCounter::names.clear();
    auto* parent = new kiln::Sceno("parent");
    parent->AddComponent<ChildCounter>();
    auto* child = new kiln::Sceno("child");
    child->transform().SetParent(&parent->transform());
    kiln::Destroy(child);                // Still due when the engine shuts down.
    kiln::Destroy(&child->transform());  // Refused: a transform goes only with its object.
    // Neither call has changed the tree yet: the first is waiting for the end of a frame and the
    // second was refused.
    EXPECT_EQ(parent->transform().childCount(), 1);
    kiln::Engine::Shutdown();
    EXPECT_EQ(ChildCounter::seen, 0);
    kiln::ProcessStates::DropAll();
}

TEST_F(CoreTest, AParentLoopIsRefused) {
    auto* a = new kiln::Sceno("a");
    auto* b = new kiln::Sceno("b");
    ASSERT_TRUE(b->transform().SetParent(&a->transform()));
    // b already hangs below a, so this would close a loop. SetParent returns false and leaves both
    // parent links as they were, which the last two checks confirm.
    EXPECT_FALSE(a->transform().SetParent(&b->transform()));
    EXPECT_FALSE(a->transform().SetParent(&a->transform()));
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
}

TEST_F(CoreTest, WorldMatricesFollowChangesAbove) {
    auto* root = new kiln::Sceno("root");
    auto* child = new kiln::Sceno("child");
    child->transform().SetParent(&root->transform(), false);
    child->transform().SetLocalPosition({1, 0, 0});
    // Reading the position before the root moves means that a world matrix kept from here and not
    // renewed would fail the checks below.
    EXPECT_NEAR(child->transform().position().x, 1, 1e-5);

    root->transform().SetLocalPosition({0, 0, 5});
    root->transform().SetLocalEulerAngles({0, 90, 0});  // Left-handed: +x turns to -z.
    root->transform().SetLocalScale({2, 2, 2});
    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by the root's
    // (0, 0, 5), which gives z = 3.
    const kiln::Vector3 world = child->transform().position();
    EXPECT_NEAR(world.x, 0, 1e-4);
    EXPECT_NEAR(world.z, 3, 1e-4);
    EXPECT_NEAR(child->transform().InverseTransformPoint(world).x, 0, 1e-4) << "child's own origin";

    // Keeping the world place while changing parents.
    child->transform().SetParent(nullptr, true);
    // With no parent, local values are world values, so the root's offset and scale have been
    // folded into the child.
    EXPECT_NEAR(child->transform().localPosition().z, 3, 1e-4);
    EXPECT_NEAR(child->transform().localScale().x, 2, 1e-4);
}

TEST_F(CoreTest, EulerAnglesAreAppliedZThenXThenY) {
    const kiln::Quaternion q = kiln::math::Euler({90, 90, 0});
    // x first tips forward (z) down to -y... then y turns it: forward ends on -y.
    const kiln::Vector3 forward = q * kiln::Vector3(0, 0, 1);
    // The order matters: turning about y first would put forward on +x, where the turn about x
    // leaves it, and y would be 0.
    EXPECT_NEAR(forward.y, -1, 1e-5);
    // The round trip stays away from 90 degrees about x, where the y and z angles can no longer be
    // told apart.
    const kiln::Vector3 back = kiln::math::EulerAngles(kiln::math::Euler({10, 20, 30}));
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 20, 1e-3);
    EXPECT_NEAR(back.z, 30, 1e-3);
}

TEST_F(CoreTest, ARectIsPlacedByAnchorsPivotAndOffsets) {
    auto* canvas = new kiln::Sceno("canvas", true);
    canvas->rectTransform()->SetSizeDelta({800, 600});
    auto* panel = new kiln::Sceno("panel", true);
    kiln::RectTransform& rect = *panel->rectTransform();
    rect.SetParent(&canvas->transform(), false);
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    // The anchors stretch the panel over the whole canvas, so offsets count from the lower left
    // and upper right corners and a negative maximum points inward. The size becomes 760 by 540.
    rect.SetOffsetMin({10, 20});
    rect.SetOffsetMax({-30, -40});
    EXPECT_EQ(rect.rect().width, 800 - 10 - 30);
    EXPECT_EQ(rect.rect().height, 600 - 20 - 40);

    // Filled from the lower left corner clockwise: 0 is lower left, 1 upper left, 2 upper right.
    kiln::Vector3 corners[4];
    rect.GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, -400 + 10, 1e-3);  // The canvas's pivot is its centre.
    EXPECT_NEAR(corners[0].y, -300 + 20, 1e-3);
    EXPECT_NEAR(corners[2].x, 400 - 30, 1e-3);
    EXPECT_NEAR(corners[2].y, 300 - 40, 1e-3);

    canvas->rectTransform()->SetSizeDelta({400, 600});  // The child follows its parent's size.
    rect.GetWorldCorners(corners);
    // The canvas now reaches from -200 to 200, so the right edge moves to 170 without the panel
    // being touched.
    EXPECT_NEAR(corners[2].x, 200 - 30, 1e-3);

    // The top edge goes 5 below the canvas's top at 300, to 295, and a height of 50 puts the
    // bottom at 245.
    rect.SetInsetAndSizeFromParentEdge(kiln::RectTransform::Edge::Top, 5, 50);
    rect.GetWorldCorners(corners);
    EXPECT_NEAR(corners[1].y, 300 - 5, 1e-3);
    EXPECT_NEAR(corners[0].y, 300 - 55, 1e-3);
}

TEST_F(CoreTest, FindFollowsPathsAndSkipsInactiveObjects) {
    auto* canvas = new kiln::Sceno("Canvas");
    auto* panel = new kiln::Sceno("Panel");
    auto* text = new kiln::Sceno("Text");
    panel->transform().SetParent(&canvas->transform());
    text->transform().SetParent(&panel->transform());
    text->SetTag("Label");
    EXPECT_EQ(kiln::Sceno::Find("/Canvas/Panel/Text"), text);
    // Without a leading slash the path may start at any depth; Panel is not a root here.
    EXPECT_EQ(kiln::Sceno::Find("Panel/Text"), text);
    EXPECT_EQ(kiln::Sceno::Find("/Panel"), nullptr) << "a leading slash starts at a root";
    EXPECT_EQ(canvas->transform().Find("Panel/Text"), &text->transform());
    EXPECT_EQ(kiln::Sceno::FindWithTag("Label"), text);
    // Only Panel's own switch changes. Text keeps its own flag but counts as inactive through its
    // parent, so Find passes over it.
    panel->SetActive(false);
    EXPECT_EQ(kiln::Sceno::Find("Text"), nullptr);
    EXPECT_FALSE(text->activeInHierarchy());
    EXPECT_TRUE(text->activeSelf());
}

TEST_F(CoreTest, LayersHaveNamesAndMasks) {
    kiln::Layers::SetName(8, "Ground");
    kiln::Layers::SetName(21, "Wall");
    EXPECT_EQ(kiln::Layers::NameToLayer("Wall"), 21);
    EXPECT_EQ(kiln::Layers::NameToLayer("UI"), 5);
    EXPECT_EQ(kiln::Layers::NameToLayer("nothing"), -1);
    // Each layer is one bit: 256 for layer 8 plus 2097152 for layer 21.
    EXPECT_EQ(kiln::Layers::GetMask({"Ground", "Wall"}), (1u << 8) | (1u << 21));
    auto* object = new kiln::Sceno("x");
    // Layers end at 31, the last bit of a 32-bit mask.
    EXPECT_THROW(object->SetLayer(32), std::out_of_range);
}

}  // namespace
