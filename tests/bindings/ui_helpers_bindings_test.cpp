// The UI followers, the layout and measuring helpers, the scroll grids, the clip mask and the chat
// button's positions from the scripts, on a screen of 200 x 100 pixels without a graphics device.

#include <string>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "bindings/ui/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/graphics.h"
#include "kiln/render/shader.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "script_fixture.h"
#include "ui/follow/ui_follow_mgr.h"
#include "ui/layout/scroll_ctrl.h"
#include "ui/register_types.h"
#include "ui/screen/clip_mask.h"
#include "ui/screen/screen_adaptors.h"

namespace {

using kiln::Vector2;
using kiln::Vector3;

// Adds the engine's UI and the game's UI helpers to the script fixture. Tests pass rectangles to
// scripts as globals and then check the native objects.
class UiHelpersBindingsTest : public hbr::test::ScriptTest {
protected:
    void SetUp() override {
        // Has to come first: it prepares the VM state L that the bindings below are registered
        // into.
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterPhysicsTypes();
        kiln::ui::RegisterUiTypes();
        // A different function from the one above despite the shared name, so both calls are
        // qualified.
        hbr::RegisterUiTypes();
        // Fixes the screen at 200 x 100, so projections do not depend on the machine.
        kiln::Graphics::Open(kiln::DeviceMode::None, 200, 100);
        hbr::bindings::BindKiln(L);
        using namespace hbr::bindings;
        // These types are registered one by one, as ScriptTest does not bind them. Scripts reach
        // some under hbr or hbr.ui, but ClipMask by its bare name.
        for (auto reg : {&Lua_hbr_UIFollowMgr::reg, &Lua_ChatBtnPos::reg, &Lua_hbr_ui_CalTextWidth::reg,
                         &Lua_hbr_ui_VerScrollCtrl::reg, &Lua_hbr_ui_HorScrollCtrl::reg,
                         &Lua_hbr_ui_RectTransformHelper::reg, &Lua_ClipMask::reg})
            reg(L);
        // Short names that the scripts in the tests below rely on.
        Run("V2 = KilnEngine.Vector2 H = hbr.ui.RectTransformHelper");
    }
    /// A UI rectangle of `size` at `position` in its parent, as a script global.
    kiln::RectTransform& Rect(const char* name, Vector2 position, Vector2 size,
                              kiln::Sceno* parent = nullptr) {
        // Without a parent the object stays at the top level. The global is the scene object, not
        // its rectangle, so the bound calls are also tested on finding the rectangle themselves.
        auto* object = new kiln::Sceno(name, true);
        if (parent) object->transform().SetParent(&parent->transform(), false);
        object->rectTransform()->SetSizeDelta(size);
        object->rectTransform()->SetAnchoredPosition(position);
        Global(name, object);
        return *object->rectTransform();
    }
};

TEST_F(UiHelpersBindingsTest, ScriptsLinkFollowersPinObjectsAndTrailBarsOnTheCamerasManager) {
    auto* eye = new kiln::Sceno("Eye");
    // Ten units behind the origin, which makes the depth of a target at the origin exactly 10.
    eye->transform().SetPosition({0, 0, -10});
    eye->AddComponent<kiln::Camera>();
    auto* manager = eye->AddComponent<hbr::UIFollowMgr>();
    Global("follow", manager);
    kiln::RectTransform& plate = Rect("plate", {0, 0}, {10, 10});
    auto* target = new kiln::Sceno("target");
    Global("target", target);
    // DoUpdate is called by hand because the test runs no frames; it is what places the plate.
    Run("follow:SetFollowLink(plate, target, 1.5) follow:AddAOIEvent(plate, 3) follow:DoUpdate()");
    ASSERT_NE(manager->Follower(plate), nullptr);
    EXPECT_EQ(manager->Follower(plate)->t.Raw(), &target->transform());
    EXPECT_EQ(manager->Follower(plate)->h, 1.5f);
    // (0, 1.5, 0) seen from 10 units away is above the screen's centre; z is the depth.
    EXPECT_EQ(plate.anchoredPosition3D().x, 0);
    EXPECT_GT(plate.anchoredPosition3D().y, 0);
    EXPECT_FLOAT_EQ(plate.anchoredPosition3D().z, 10);
    // Both calls address the plate's one follower, and the second replaces the point set by the
    // first.
    Run("follow:SetPos(plate, 1, 2, 3) follow:SetPos2(plate, 4, 5, 6, 0.5)");
    EXPECT_EQ(manager->Follower(plate)->wPos, Vector3(4, 5, 6));
    EXPECT_EQ(manager->Follower(plate)->time, 0.5f);
    Run("follow:DeleteUI(plate)");
    // One deletion empties the manager, so linking and setting positions had not piled up several
    // entries for the plate.
    EXPECT_EQ(manager->FollowerCount(), 0);

    auto* pinned = new kiln::Sceno("pinned");
    Global("pinned", pinned);
    // Away from the origin, so the offset is seen to be added: (1, 1, 1) + (0, 2, 0) = (1, 3, 1).
    // SetAttach places the object at once, without DoUpdate.
    target->transform().SetLocalPosition({1, 1, 1});
    Run("follow:SetAttach(pinned, target, 0, 2, 0)");
    EXPECT_EQ(pinned->transform().localPosition(), Vector3(1, 3, 1));
    Run("follow:DeleteAttach(pinned)");
    EXPECT_EQ(manager->AttachCount(), 0);

    auto* bar = (new kiln::Sceno("bar", true))->AddComponent<kiln::ui::Image>();
    auto* buffer = (new kiln::Sceno("buffer", true))->AddComponent<kiln::ui::Image>();
    Global("bar", bar);
    Global("buffer", buffer);
    // The buffer is the key for later calls, yet SetImageFill sets the fill of the bar linked to
    // it: the bar is at 0.3 straight away.
    Run("follow:SetImageBuf(buffer, bar) follow:SetImageFill(buffer, 0.3, 2)");
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.3f);
    Run("follow:DeleteBuf(buffer)");
    EXPECT_EQ(manager->BufferCount(), 0);

    // A component type without a constructor, and an element that is none.
    EXPECT_EQ(Run("return hbr.UIFollowMgr()"), "nil");
    EXPECT_EQ(Logged("Can't new this object"), 1);
    EXPECT_EQ(Run("follow:SetPos(nil, 1, 2, 3) return 'went on'"), "went on");
    // A nil element is turned down without leaving an entry behind.
    EXPECT_EQ(manager->FollowerCount(), 0);
}

TEST_F(UiHelpersBindingsTest, TheMeasuringTableTakesNoTextAsNothingAndNeedsAnElementForEachCharacter) {
    auto* label = (new kiln::Sceno("label", true))->AddComponent<kiln::ui::Text>();
    Global("label", label);
    // CalBatch gives an empty table, not nil, for a nil text, so its length can be taken. Unlike
    // the component types, this one can be constructed from a script.
    EXPECT_EQ(Run("local M = hbr.ui.CalTextWidth return M.Cal(nil, label), M.CalLineNum('', label, 100), "
                  "#M.CalBatch(nil, label), type(M())"),
              "0.0 0.0 0 userdata");
    // With a character to measure the element is needed, so nil comes back and the lack is
    // reported.
    EXPECT_EQ(Run("return hbr.ui.CalTextWidth.CalBatch('a', nil)"), "nil");
    EXPECT_EQ(Logged("CalBatch measures for a text element"), 1);
}

TEST_F(UiHelpersBindingsTest, RectangleHelpersMoveEdgesAnchorsAndPivotsAndFitChildren) {
    kiln::RectTransform& parent = Rect("parent", {0, 0}, {200, 100});
    // Centred in a parent of 200 x 100, so its edges start at -20 and 20 across, and at -10 and 10
    // upwards.
    kiln::RectTransform& box = Rect("box", {0, 0}, {40, 20}, &parent.sceno());
    Run("H.SetMargin(box, 0, 5)");
    // The top edge has come down from 10 to -5, and the right edge is still at 20.
    EXPECT_EQ(box.offsetMax(), Vector2(20, -5));
    Run("H.SetPivotSmart(box, 0, 1)");
    EXPECT_EQ(box.pivot(), Vector2(0, 1));
    // The pivot has moved to the top left corner while the lower left edges are where they began.
    EXPECT_EQ(box.offsetMin(), Vector2(-20, -10));

    // The smart forms move the anchors and keep the rectangle where it is.
    Run("H.SetAnchorMaxSmart(box, 0.75, 0.5)");
    EXPECT_EQ(box.anchorMax(), Vector2(0.75f, 0.5f));
    // The upper anchor went right by a quarter of 200, so the offset drops by 50, from 20 to -30;
    // its height did not change, so -5 stays.
    EXPECT_EQ(box.offsetMax(), Vector2(-30, -5));
    Run("H.SetAnchorMinSmart(box, 0.25, 0.25)");
    EXPECT_EQ(box.anchorMin(), Vector2(0.25f, 0.25f));
    // The lower anchor went 50 left and 25 down, and the offsets make up for it: -20 + 50 = 30 and
    // -10 + 25 = 15.
    EXPECT_EQ(box.offsetMin(), Vector2(30, 15));
    // Two vectors, or two numbers with the flags; a whole number as the second picks the same form.
    Run("H.SetAnchorSmart(box, V2(0, 0), V2(1, 1))");
    EXPECT_EQ(box.anchorMin(), Vector2(0, 0));
    EXPECT_EQ(box.anchorMax(), Vector2(1, 1));
    Run("H.SetAnchorSmart(box, 0.5, 1, true, false)");
    EXPECT_EQ(box.anchorMax(), Vector2(0.5f, 1));

    // The box has no content that asks for a size, so the result is an empty rectangle at zero.
    EXPECT_EQ(Run("local r = H.GetPreferredSize(box) return r.x, r.y, r.width, r.height"), "0.0 0.0 0.0 0.0");
    kiln::RectTransform& list = Rect("list", {0, 0}, {1, 1});
    Run("H.RecalculateSize(list)");
    // With no children the list shrinks to nothing from its 1 x 1.
    EXPECT_EQ(list.sizeDelta(), Vector2(0, 0));
    Rect("item", {10, -20}, {100, 30}, &list.sceno());
    Run("H.RecalculateSize(list)");
    // The item's distance from the origin counts along with its size: 10 + 100 = 110 across and 20
    // + 30 = 50 down.
    EXPECT_EQ(list.sizeDelta(), Vector2(110, 50));

    // A missing rectangle fails inside the call, which is logged, and the script goes on.
    EXPECT_EQ(Run("H.SetPivotSmart(nil, 0, 1) H.RecalculateSize(nil) return 'went on'"), "went on");
    EXPECT_EQ(Logged("is none"), 2);
}

TEST_F(UiHelpersBindingsTest, ScrollGridsClipMasksAndChatButtonsShowTheirFields) {
    kiln::RectTransform& content = Rect("content", {0, 0}, {100, 100});
    // Both grids sit on one scene object, as this test looks at their fields and never lays
    // anything out.
    auto* grid = content.sceno().AddComponent<hbr::HorScrollCtrl>();
    auto* rows = content.sceno().AddComponent<hbr::VerScrollCtrl>();
    Global("grid", grid);
    Global("rows", rows);
    Run("grid.CellSize = V2(20, 50) grid.FirstAtLeft = true grid.NeedRef = true "
        "rows.LastAtBottom = true rows.AutoCleanUnActive = true");
    EXPECT_EQ(grid->CellSize, Vector2(20, 50));
    EXPECT_TRUE(grid->FirstAtLeft);
    EXPECT_TRUE(rows->LastAtBottom);
    // CanvasSize, MidAtCenter and FirstAtTop were not assigned, so these are the defaults;
    // AutoCleanUnActive reads back the script's own value.
    EXPECT_EQ(Run("return grid.CanvasSize.x, grid.MidAtCenter, rows.AutoCleanUnActive, rows.FirstAtTop"),
              "960.0 false true false");

    auto* mask = content.sceno().AddComponent<hbr::ClipMask>();
    Global("mask", mask);
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit"));
    Global("material", material.Get());
    // The range is left, bottom, right and top of the 100 x 100 rectangle around its centre, hence
    // -50 to 50 both ways.
    EXPECT_EQ(Run("mask:AddMaterial(material) local c = mask.clipRange return c.x, c.y, c.z, c.w"),
              "-50.0 -50.0 50.0 50.0");
    Run("mask:RemoveMaterial(material) mask:Clear()");
    // Removal writes the released value back into the material, so it does not stay clipped. The
    // Ref above keeps the material alive for this look.
    EXPECT_EQ(material->GetVector("_Clip"), hbr::ClipMask::Released);
    EXPECT_EQ(Run("return ClipMask()"), "nil");

    auto* chat = content.sceno().AddComponent<hbr::ChatBtnPos>();
    Global("chat", chat);
    Run("chat.obj = content chat.CityPos = KilnEngine.Vector3(1, 2, 3)");
    EXPECT_EQ(chat->obj.Raw(), &content.sceno());
    // BattlePos was left alone and reads zero, which shows that setting CityPos touched no other
    // position.
    EXPECT_EQ(Run("return chat.CityPos.y, chat.BattlePos.z, chat.obj.name"), "2.0 0.0 content");
}

}  // namespace
