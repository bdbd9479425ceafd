// The UI and effect members of the scene-object handle: canvas groups, texts, canvases, masks and
// graphics of an object and its children.

#include <string>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "kiln/ui/mask.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "vm_fixture.h"

namespace {

// Fixture for the UI members of the scene-object handle. Scripts act on the handle and the tests
// read the components back in C++; where a call should return nothing at all, select('#', ...)
// counts the results, which tells no value from a returned nil.
class ScenoUiMembersTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterPhysicsTypes();
        kiln::ui::RegisterUiTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
    }
    // Returns the new object, so calls can be nested to build a path such as top/title.
    static kiln::Sceno* Child(kiln::Sceno& parent, const char* name) {
        auto* object = new kiln::Sceno(name);
        object->transform().SetParent(&parent.transform());
        return object;
    }
};

TEST_F(ScenoUiMembersTest, TheCanvasGroupIsAddedWhenMissingAndSwitchesAllThreeTogether) {
    auto* panel = new kiln::Sceno("panel");
    Global("panel", panel);
    // Even reading the alpha adds the missing group, whose alpha starts at 1.
    EXPECT_EQ(Run("return panel:GetAlpha()"), "1.0");
    ASSERT_NE(panel->GetComponent<kiln::ui::CanvasGroup>(), nullptr);
    Run("panel:SetAlpha(0.25)");
    EXPECT_EQ(Run("return panel:GetAlpha()"), "0.25");

    const auto& group = *panel->GetComponent<kiln::ui::CanvasGroup>();
    Run("panel:SetActiveByCanvasGroup(false)");
    EXPECT_EQ(std::tuple(group.interactable, group.alpha(), group.blocksRaycasts),
              std::tuple(false, 0.0f, false));
    // Switching on sets the alpha to 1; the 0.25 from before is not restored.
    Run("panel:SetActiveByCanvasGroup(true)");
    EXPECT_EQ(std::tuple(group.interactable, group.alpha(), group.blocksRaycasts),
              std::tuple(true, 1.0f, true));
    EXPECT_EQ(panel->GetComponents<kiln::ui::CanvasGroup>().size(), 1u) << "one group, found again";
}

TEST_F(ScenoUiMembersTest, AChildsTextTakesItsColourAsBytesOf256ths) {
    auto* panel = new kiln::Sceno("panel");
    auto* title = Child(*Child(*panel, "top"), "title")->AddComponent<kiln::ui::Text>();
    Global("panel", panel);
    Run("panel:SetChildText('top/title', 'Bag')");
    EXPECT_EQ(title->text(), "Bag");
    // The bytes are divided by 256 and not by 255: FF gives 255/256, just under 1, and 80 gives
    // exactly 0.5. A check against 1 would fail here.
    Run("panel:SetChildText('top/title', 'Hero', 0xFF8000FF)");
    EXPECT_EQ(title->text(), "Hero");
    const kiln::Color colour = title->color();
    EXPECT_FLOAT_EQ(colour.r, 255.0f / 256);
    EXPECT_FLOAT_EQ(colour.g, 128.0f / 256);
    EXPECT_FLOAT_EQ(colour.b, 0);
    EXPECT_FLOAT_EQ(colour.a, 255.0f / 256);
    // The panel has no text of its own, and the one further down is not searched for.
    EXPECT_EQ(Run("return panel:GetTextComponent()"), "nil");
    EXPECT_EQ(Run("return select('#', panel:SetChildText('top/none', 'x'))"), "0");
    EXPECT_EQ(Logged("no child at top/none"), 1);
}

TEST_F(ScenoUiMembersTest, CanvasSortingComesFromTheNearestCanvasAbove) {
    auto* root = new kiln::Sceno("root");
    auto* item = Child(*Child(*root, "list"), "item");
    Global("item", item);
    // Without a canvas the first value is the number 1, where otherwise the layer's name stands.
    EXPECT_EQ(Run("return item:GetCanvasSortingInfo()"), "1 0") << "no canvas above";
    // The canvas sits two levels above the item, so the search has to climb past "list".
    root->AddComponent<kiln::ui::Canvas>()->SetSortingOrder(7);
    EXPECT_EQ(Run("return item:GetCanvasSortingInfo()"), "Default 7");

    Run("item:SetCanvasPlaneDistance(30)");  // No canvas on the item itself: nothing happens.
    Global("root", root);
    Run("root:SetCanvasPlaneDistance(30)");
    EXPECT_EQ(root->GetComponent<kiln::ui::Canvas>()->planeDistance(), 30);
    EXPECT_EQ(Run("return select('#', item:ApplyUICamera())"), "0");
    // Setting the plane distance on the item was silent, so the single line comes from
    // ApplyUICamera.
    EXPECT_EQ(Logged("item has no canvas"), 1);
}

TEST_F(ScenoUiMembersTest, RecursiveSwitchesReachInactiveChildrenAndMissingGraphicsAreReported) {
    auto* root = new kiln::Sceno("root");
    kiln::Sceno* hidden = Child(*root, "hidden");
    // Switching this object off makes the icon on it and the mask below it inactive too, so the
    // recursive calls have to look past activity.
    hidden->SetActive(false);
    auto* icon = hidden->AddComponent<kiln::ui::Image>();
    icon->raycastTarget = false;
    auto* mask = Child(*hidden, "clip")->AddComponent<kiln::ui::Mask>();
    Child(*root, "shown")->AddComponent<kiln::ui::Image>();
    Global("root", root);

    // The inactive object's image is counted along with the shown one.
    EXPECT_EQ(Run("return #root:GetImagesInChildren()"), "2");
    Run("root:EnableRaycastInChildren()");
    EXPECT_TRUE(icon->raycastTarget);
    Run("root:SetMaskEnableRecursive(false)");
    // The component's own flag is what changes; the mask was already inactive through its parent.
    EXPECT_FALSE(mask->enabled());

    // Find returns a transform, so Owner leads back to the scene object that Global takes.
    Global("shown", root->transform().Find("shown")->Owner());
    Run("shown:SetColor(0, 1, 0, 0.5)");
    EXPECT_EQ(root->transform().Find("shown")->Owner()->GetComponent<kiln::ui::Image>()->color().a, 0.5f);

    // The root has no graphic itself. The images on its children do not stand in for it, so the
    // call returns nothing and logs a line.
    EXPECT_EQ(Run("return select('#', root:SetColor(1, 0, 0, 1))"), "0");
    EXPECT_EQ(Run("return select('#', root:PlayParticle())"), "0");
    EXPECT_EQ(Logged("root has no graphic"), 1);
    EXPECT_EQ(Logged("root has no particle system"), 1);
}

}  // namespace
