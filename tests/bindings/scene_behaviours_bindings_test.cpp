// The scene behaviours' script tables over a real VM: colours from 32-bit integers, the cut-scene
// tool's vectors, billboards, followers, the audio listener, spinning props, the scene image shown in a
// UI image, the state machines' tables, and the overlay switch of hbr.Utils.

#include <gtest/gtest.h>

#include "bindings/scene/registrations.h"
#include "kiln/anim/animation.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/render/shader.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "res/register_types.h"
#include "res/res_mgr.h"
#include "scene/behaviours/audio_listener_ctrl.h"
#include "scene/behaviours/billboard.h"
#include "scene/behaviours/camera_outputs.h"
#include "scene/behaviours/follow_sth.h"
#include "scene/behaviours/rotators.h"
#include "scene/behaviours/script_helpers.h"
#include "scene/devtools/show_debug_info.h"
#include "scene/register_types.h"
#include "script_fixture.h"

namespace hbr::test {
namespace {

// Fixture in which a test builds objects in C++, names them to the VM with Global, then compares
// what a script returns with a string. Run joins the returned values with spaces, and a float
// prints with its decimal part, so "1.0" and "1" tell a float from an integer.
class SceneBehaviourBindings : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterAnimationTypes();
        kiln::RegisterPhysicsTypes();
        kiln::ui::RegisterUiTypes();
        RegisterResTypes();
        RegisterSceneTypes();
        res::ResMgr::Init();
        bindings::Lua_hbr_SceneImage::reg(L);
        bindings::BindKiln(L);
        // The braced list compiles because these reg functions share one signature; a function of
        // another type in it would leave the loop variable without a single deduced type.
        for (auto reg : {&bindings::Lua_hbr_AudioListenerCtrl::reg, &bindings::Lua_hbr_Misc_FollowSth::reg,
                         &bindings::Lua_CinemaPlayTool::reg, &bindings::Lua_StateMachineAssist::reg,
                         &bindings::Lua_ExploreOutput::reg, &bindings::Lua_hbr_CommonHelper::reg,
                         &bindings::Lua_hbr_Billboard::reg, &bindings::Lua_RotateThis::reg})
            reg(L);
        // An eighth of a second is exact in binary, so expected values built from the frame time
        // pick up no rounding from the step itself.
        kiln::Time::SetFixedFrameTime(0.125f);
    }
};

TEST_F(SceneBehaviourBindings, ColoursComeFromTheFourBytesOfAnIntegerAndVectorsFromJson) {
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>();
    Global("material", material.Get());
    // The bytes are read as red, green, blue, alpha from the highest down: FF gives 1.0, the two
    // 00 give 0.0, and 80 is 128. Alpha is scaled back by 255 and rounded because 128/255 has no
    // short printed form.
    EXPECT_EQ(Run("hbr.CommonHelper.SetMaterialColor(material, '_Color', 0xFF000080) "
                  "local c = material:GetColor('_Color') return c.r, c.g, c.b, math.floor(c.a * 255 + 0.5), "
                  "hbr.CommonHelper.IsSupportedArKit()"),
              "1.0 0.0 0.0 128 false");

    auto* holder = new kiln::Sceno("cinema");
    holder->AddComponent<CinemaPlayTool>()->cinemaName = "intro";
    Global("tool", holder->GetComponent<CinemaPlayTool>());
    // The scripts hold no JSON objects of the host: the call without one is refused and logged.
    EXPECT_EQ(Run("return tool.cinemaName, tool:GetVector3(nil), tool:LoadResource('nothing/here')"),
              "intro nil nil");
    // With the colon call the tool itself is argument 1, so the nil is reported at 2.
    EXPECT_GE(Logged("GetVector3 needs a JSON object at 2"), 1);

    auto* assist = (new kiln::Sceno("machines"))->AddComponent<StateMachineAssist>();
    Global("assist", assist);
    // Assigning a Lua table to the field fills the C++ vector with its strings in the same order.
    Run("assist.soundResourceKeys = {'hit', 'miss'}");
    EXPECT_EQ(assist->soundResourceKeys, (std::vector<std::string>{"hit", "miss"}));
}

TEST_F(SceneBehaviourBindings, ScriptsTurnFollowAndSpinSceneObjects) {
    auto* eye = new kiln::Sceno("eye");
    auto* camera = eye->AddComponent<kiln::Camera>();
    // The camera is pitched by 45 degrees so that a sign which turned about one upright axis alone
    // would miss the direction checked below.
    eye->transform().SetRotation(kiln::math::Euler({45, 0, 0}));
    auto* sign = new kiln::Sceno("sign");
    sign->AddComponent<Billboard>();
    Global("camera", camera);
    Global("board", sign->GetComponent<Billboard>());
    // Axis 0 gives (0, 0, -1) despite the camera's pitch. The script compares x and y with 0
    // instead of printing them, since a negative zero equals 0 but prints as -0.0.
    EXPECT_EQ(Run("local v = board:GetAxis(0, camera) board.axis = 1 board.cam = camera "
                  "return v.x == 0 and v.y == 0, v.z, board.axis"),
              "true -1.0 1");
    Frames(1);
    // After a frame the sign looks straight against the camera's view direction, pitch included.
    EXPECT_NEAR(glm::distance(sign->transform().forward(), -eye->transform().forward()), 0, 1e-4f);

    auto* host = new kiln::Sceno("host");
    auto* hand = new kiln::Sceno("hand");
    hand->transform().SetParent(&host->transform(), false);
    // The host stays at the origin without rotation, so this local position is also the hand's
    // world position, which the ring has to reach.
    hand->transform().SetLocalPosition({1, 0, 0});
    auto* ring = new kiln::Sceno("ring");
    ring->AddComponent<Misc::FollowSth>();
    auto* ear = (new kiln::Sceno("ear"))->AddComponent<AudioListenerCtrl>();
    Global("host", host);
    Global("ring", ring->GetComponent<Misc::FollowSth>());
    Global("eyeObject", eye);
    // The ring gets the host and the name of a child, and follows that child. The listener has no
    // global of its own here: the script finds it through the static Inst.
    EXPECT_EQ(Run("ring:Init(host, 'hand') hbr.AudioListenerCtrl.Inst:SetRefHost(host, eyeObject) "
                  "return hbr.AudioListenerCtrl.Inst.enabled"),
              "true");
    Frames(1);
    EXPECT_EQ(ring->transform().position(), kiln::Vector3(1, 0, 0));
    // The host is at the origin, so the height of 2 comes from the listener.
    EXPECT_EQ(ear->transform().position(), kiln::Vector3(0, 2, 0));

    auto* fan = new kiln::Sceno("fan");
    // The object stays off while the script sets both speeds, so its first active frame already
    // runs with them.
    fan->SetActive(false);
    auto* spin = fan->AddComponent<RotateThis>();
    Global("spin", spin);
    EXPECT_EQ(Run("spin.rotationSpeedX = 0 spin.rotationSpeedZ = 16 return spin.rotationSpeedX, "
                  "spin.rotationSpeedZ"),
              "0.0 16.0");
    fan->SetActive(true);
    Frames(2);
    // 16 degrees a second over two frames of 0.125 s make 4 degrees. With the X speed at 0 the
    // turn is about z alone, so the angle can be read straight from the Euler z.
    EXPECT_NEAR(fan->transform().eulerAngles().z, 16 * 2 * 0.125f, 1e-3f);
}

TEST_F(SceneBehaviourBindings, AScriptShowsTheSceneImageInAUiImage) {
    auto* eye = new kiln::Sceno("eye");
    eye->AddComponent<kiln::Camera>();
    auto* picture = eye->AddComponent<Misc::SceneImage>();
    picture->width = 16;
    picture->height = 8;
    auto* panel = new kiln::Sceno("panel", true);
    auto* image = panel->AddComponent<kiln::ui::Image>();
    Frames(1);
    Global("picture", picture);
    Global("panel", panel);
    EXPECT_EQ(Run("picture:ApplySceneImage(panel)"), "nil");
    // A failed lookup comes back from Run as the error text, which is why the result is searched
    // for the message.
    EXPECT_NE(Run("return picture.enabled").find("Can not find enabled"), std::string::npos)
        << "the table reaches its own member alone";
    // Comparing pointers shows that the UI image displays the picture's own target, not a copy.
    EXPECT_EQ(image->mainTexture(), picture->target.Raw());
    // Passing nil is logged and not raised, so the script goes on and the call still gives nil.
    EXPECT_EQ(Run("picture:ApplySceneImage(nil)"), "nil");
    EXPECT_GE(Logged("ApplySceneImage needs a scene object at 2"), 1);
}

TEST_F(SceneBehaviourBindings, TheUtilitiesSwitchTheOverlayOnAndOff) {
    EXPECT_EQ(Run("hbr.Utils.ToggleDebugInfo()"), "nil") << "no overlay: nothing";
    auto* overlay = (new kiln::Sceno("overlay"))->AddComponent<Misc::ShowDebugInfo>();
    // The overlay begins disabled, so the switch has to enable the component as well as set the
    // static flag.
    overlay->SetEnabled(false);
    Run("hbr.Utils.ToggleDebugInfo()");
    EXPECT_TRUE(Misc::ShowDebugInfo::showDebugInfo());
    EXPECT_TRUE(overlay->enabled());
    Frames(1);
    EXPECT_EQ(Misc::ShowDebugInfo::inst(), overlay) << "switched on before it started, so it stays";
    // The second call reverses both: the static flag is cleared and the component is disabled
    // again.
    Run("hbr.Utils.ToggleDebugInfo()");
    EXPECT_FALSE(Misc::ShowDebugInfo::showDebugInfo());
    EXPECT_FALSE(overlay->enabled());
}

}  // namespace
}  // namespace hbr::test
