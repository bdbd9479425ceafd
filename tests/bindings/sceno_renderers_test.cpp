/*
 * Checks how calls on a scene-object handle reach the renderers and colliders below it. Tests hang
 * small children with known sorting orders under a root, call the handle from a script and read
 * the renderers back in C++. The calls differ in reach: effect layers and the collider search
 * include inactive children, while render order, sorting order and material colour skip them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "vm_fixture.h"

namespace {

using kiln::MeshRenderer;

/// A scene object's renderers and colliders, reached from the scene-object handle.
class ScenoRenderersTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterPhysicsTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindPhysics(L);
        // The layer has to exist before scripts name it; "Default" is used below without being
        // added.
        kiln::SortingLayers::Add("UI");
    }
    /// A renderer on a new child of `parent` (of the root when null) with the sorting order given.
    MeshRenderer* Child(kiln::Sceno* parent, const char* name, int order) {
        auto* object = new kiln::Sceno(name);
        if (parent) object->transform().SetParent(&parent->transform());
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSortingOrder(order);
        return renderer;
    }
    // Gathers the orders in the order of the list, so one comparison covers the whole set.
    static std::vector<int> Orders(const std::vector<MeshRenderer*>& renderers) {
        std::vector<int> orders;
        for (const MeshRenderer* renderer : renderers) orders.push_back(renderer->sortingOrder());
        return orders;
    }
};

TEST_F(ScenoRenderersTest, EffectLayersShiftOrWrapTheOrdersOfEveryRenderer) {
    auto* root = new kiln::Sceno("fx");
    Global("fx", root);
    const std::vector<MeshRenderer*> renderers{Child(root, "a", 3), Child(root, "b", 5), Child(root, "c", 7)};
    renderers[2]->sceno().SetActive(false);

    // With the third argument true the orders are shifted so that the lowest becomes 10 and the
    // gaps stay: 3, 5, 7 turn into 10, 12, 14.
    Run("fx:SetUIEffectLayer('UI', 10, true)");
    EXPECT_EQ(Orders(renderers), (std::vector<int>{10, 12, 14})) << "inactive ones too";
    EXPECT_EQ(renderers[2]->sortingLayerName(), "UI");

    // Puts back 3, 5 and 7, which the first call overwrote.
    for (int i = 0; i < 3; ++i) renderers[static_cast<std::size_t>(i)]->SetSortingOrder(3 + 2 * i);
    // With a limit of 4 the offsets run from 0 to 4, so orders wrap modulo 5: 3 stays 3, 5 becomes
    // 0, 7 becomes 2, and 10 is added to each. The lowest order is not subtracted first, or 3
    // would give 10.
    Run("fx:SetUIEffectLayer('UI', 10, true, 4)");
    EXPECT_EQ(Orders(renderers), (std::vector<int>{13, 10, 12})) << "5 and 7 wrap round 4 to 0 and 2";

    // Without the third argument each renderer gets the same order and the gaps are lost.
    Run("fx:SetUIEffectLayer('Default', 2)");
    EXPECT_EQ(Orders(renderers), (std::vector<int>{2, 2, 2}));
    Run("fx:SetUIEffectLayer('UI')");
    EXPECT_EQ(Orders(renderers), (std::vector<int>{2, 2, 2})) << "order -1 keeps the orders";
    EXPECT_EQ(renderers[0]->sortingLayerName(), "UI");
    // Five arguments fit no form of the call, so it logs a line and returns nil.
    EXPECT_EQ(Run("return fx:SetUIEffectLayer('UI', 1, true, 0, 9)"), "nil");
    EXPECT_EQ(Logged("No matched override function to call"), 1);
}

TEST_F(ScenoRenderersTest, SortingAndColoursReachOnlyTheActiveRenderers) {
    auto* root = new kiln::Sceno("root");
    Global("root", root);
    MeshRenderer* shown = Child(root, "shown", 0);
    MeshRenderer* hidden = Child(root, "hidden", 0);
    hidden->sceno().SetActive(false);
    auto shared = kiln::New<kiln::Material>();
    // Both renderers share one material, so a colour written to it directly would show on the
    // hidden one as well.
    shown->SetSharedMaterial(shared.Raw());
    hidden->SetSharedMaterial(shared.Raw());

    Run("root:ApplyRenderOrder('UI', 4)");
    EXPECT_EQ(shown->sortingLayerName(), "UI");
    EXPECT_EQ(shown->sortingOrder(), 4);
    EXPECT_EQ(hidden->sortingOrder(), 0);
    // The layer is given by number here, and 0 is "Default".
    Run("root:SetSortingOrder(0, 6)");
    EXPECT_EQ(shown->sortingLayerName(), "Default");
    EXPECT_EQ(shown->sortingOrder(), 6);

    Run("root:SetMaterialColor('_Color', 0xFF000080)");
    // An assertion, because the colour checks that follow make sense only on the renderer's own
    // instance.
    ASSERT_NE(shown->sharedMaterial(), shared.Raw()) << "the renderer got an instance of its own";
    const kiln::Color colour = shown->sharedMaterial()->GetColor("_Color");
    EXPECT_FLOAT_EQ(colour.r, 1);
    EXPECT_NEAR(colour.a, 128 / 255.0f, 1e-3f);
    EXPECT_EQ(shared->GetColor("_Color").r, 0) << "the shared material stays as it was";
    EXPECT_EQ(hidden->sharedMaterial(), shared.Raw());

    // The child is found by its path although it is inactive.
    Run("root:SetChildMaterialParam('hidden', '_Cutoff', 0.25)");
    EXPECT_FLOAT_EQ(shared->GetFloat("_Cutoff"), 0.25f) << "the shared material, which every user sees";
    EXPECT_EQ(Run("return root:SetChildMaterialParam('none', '_Cutoff', 1)"), "nil");
    EXPECT_EQ(Logged("no child at none"), 1);
}

TEST_F(ScenoRenderersTest, CollidersOfTheWholeTreeInactiveOnesIncluded) {
    auto* root = new kiln::Sceno("root");
    auto* child = new kiln::Sceno("child");
    child->transform().SetParent(&root->transform());
    child->SetActive(false);
    root->AddComponent<kiln::BoxCollider>();
    auto* inner = child->AddComponent<kiln::BoxCollider>();
    Global("root", root);
    // The collider is pushed through the object cache, so the script can compare it with the
    // handle returned by the search. lua_setglobal pops the pushed value and leaves the stack
    // balanced.
    hbr::ObjectCache::get(L)->push(L, inner);
    lua_setglobal(L, "inner");
    // The root's own collider comes first and the inactive child's second.
    EXPECT_EQ(
        Run("local all = root:GetAllCollidersInChildren() return #all, all[2] == inner, all[2].sceno.name"),
        "2 true child");
}

}  // namespace
